// Keyboard with DOS semantics: a 15-key type-ahead buffer filled by the host,
// blocking reads without echo, a test for a waiting key. A key without a
// character (arrows, function keys, Home ...) reads as 0 and then its scan code.
#pragma once

#include <cstdint>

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
  static constexpr int capacity = 15;
  bool push(KeyStroke k);  // false when the buffer was full and k was dropped
  bool empty() const;
  KeyStroke pop();
  void clear();
  int size() const { return count_; }

 private:
  KeyStroke keys_[capacity] = {};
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
// 'a'..'z' to 'A'..'Z', everything else unchanged.
int upcase(int c);

// Scan codes of the keys a script or the window host can name.
namespace scan {
constexpr uint8_t Esc = 0x01, Enter = 0x1C, Backspace = 0x0E, Tab = 0x0F, Space = 0x39;
constexpr uint8_t F1 = 0x3B;  // F1..F10 are 0x3B..0x44
constexpr uint8_t F11 = 0x85, F12 = 0x86;
constexpr uint8_t Home = 0x47, Up = 0x48, PgUp = 0x49, Left = 0x4B, Right = 0x4D, End = 0x4F,
                  Down = 0x50, PgDn = 0x51, Insert = 0x52, Delete = 0x53;
}  // namespace scan

}  // namespace platform
