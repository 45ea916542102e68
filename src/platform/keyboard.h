// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard with DOS semantics: a 15-key type-ahead buffer filled by the host,
// blocking reads without echo, a test for a waiting key. A key without a
// character (arrows, function keys, Home ...) reads as 0 and then its scan code.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// One buffered key as the BIOS keeps it: character code and scan code.
struct KeyStroke {
  uint8_t ascii = 0;
  uint8_t scan = 0;
};

// The type-ahead buffer, shared by the hosts (which push) and the program
// (which reads). Holds 15 keys as on a PC; further keys are dropped.
class TypeAhead {
 public:
  static constexpr int kCapacity = 15;
  bool push(KeyStroke k);  // false when the buffer was full and k was dropped
  bool empty() const;
  KeyStroke pop();
  void clear();
  int size() const { return count_; }

 private:
  KeyStroke keys_[kCapacity] = {};
  int head_ = 0;
  int count_ = 0;
};

TypeAhead &typeAhead();

// Blocking read of one key code, no echo. Logs {"ev":"key","code":N}.
int readKey();
// True when a read would not wait (a key, or the pending second code of an extended key).
bool keyWaiting();
// Blocks until a key is waiting, without reading it.
void waitForKeyWaiting();
// Reads and drops every key waiting (and the second code of an extended key).
void discardKeys();
// Drops every key waiting, a half-read extended key and any poll time owed,
// without reading or waiting: the keyboard as a fresh run finds it.
void clearKeyboard();
// 'a'..'z' to 'A'..'Z', everything else unchanged.
int upcase(int c);
// readKey folded by upcase, as the menu and the activities store it.
char readUpcasedKey();

// Taps on the picture. A screen that gives a tap on its picture a meaning
// (the menu's lines, the keyboard banger, a prompt for any key) names areas
// of the framebuffer, each standing for a key. Where the host has a touch
// screen (or a mouse, while the program has no mouse handler), a finger
// going down on an area (or a left click) types that key into the
// type-ahead buffer, as the key itself would; a tap anywhere else does
// nothing. The screen that sets the areas clears them when it goes.
struct TapArea {
  int left = 0, top = 0, right = 0, bottom = 0;  // framebuffer pixels, edges included
  KeyStroke key;                                 // the key a tap types
  bool randomLetter = false;  // instead, a letter key a..z chosen by the program's generator
};
// An area as large as any picture.
TapArea tapAnywhere(KeyStroke key);
TapArea tapAnywhereRandomLetter();
// Replaces the areas (none: taps on the picture do nothing) and tells the host.
void setTapAreas(const std::vector<TapArea> &areas);
const std::vector<TapArea> &tapAreas();

// Scan codes of the keys a script or the window host can name.
namespace scan {
constexpr uint8_t kEsc = 0x01, kEnter = 0x1C, kBackspace = 0x0E, kTab = 0x0F, kSpace = 0x39;
constexpr uint8_t kF1 = 0x3B;  // F1..F10 are 0x3B..0x44
constexpr uint8_t kF11 = 0x85, kF12 = 0x86;
constexpr uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D, kEnd = 0x4F,
                  kDown = 0x50, kPgDn = 0x51, kInsert = 0x52, kDelete = 0x53;
}  // namespace scan

// Scan code of the US-layout key that types c (shifted or not), 0 if none.
uint8_t usScanCode(char c);

}  // namespace platform
