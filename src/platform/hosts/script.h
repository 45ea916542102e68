// SPDX-License-Identifier: GPL-3.0-or-later
// The headless host's input script: key events and waits, parsed from an
// --input file (one event a line) or from --keys (events separated by ';').
//
//   key a | key A | key 5 | key ; | key space | key esc | key enter | key f1
//   key up | key ctrl+y | text hello (one key per character) | wait 500
//   mouse move X Y | mouse down left | mouse up right
//   tap X Y (a finger down and up at framebuffer X Y: the key the program's
//   tap areas give that place, if any)
//
// Named keys: esc, enter, backspace, tab, space, f1..f12, up, down, left,
// right, home, end, pgup, pgdn, insert, delete, ctrl+a..ctrl+z (names ignore
// case), and semicolon, since ';' separates the events of --keys. Blank lines
// and lines starting with '#' are skipped. Each event is given
// the script time (ms) at which it is typed: a `wait N` moves the script clock
// on by N ms, and events without a wait between them share one instant.
// Mouse positions are framebuffer coordinates; each mouse line is one report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace platform {

// What a mouse line does: move to (x, y), or press or release a button
// (mouse_button::kLeft or Right).
struct MouseAction {
  enum Kind : uint8_t { Move, Down, Up } kind = Move;
  uint8_t button = 0;
  int x = 0, y = 0;
};

// Where a tap line taps, in framebuffer pixels.
struct TapAction {
  int x = 0, y = 0;
};

struct ScriptEvent {
  int64_t atMs = 0;  // script time at which the key is typed (or the mouse acts)
  KeyStroke key;
  int line = 0;                      // 1-based line (--input) or event number (--keys)
  std::optional<MouseAction> mouse;  // set: a mouse line, key unused
  // A text line is one event: its characters are Script::text[textAt ..
  // textAt + textLength), each typed as a key at atMs (key unused). Kept
  // together, a long text line costs its characters, not an event each.
  uint32_t textAt = 0, textLength = 0;
  std::optional<TapAction> tap = std::nullopt;  // set: a tap line, key unused
};

struct Script {
  std::vector<ScriptEvent> events;  // in typing order, atMs never decreasing
  std::string text;                 // the characters of the text lines
  int64_t endMs = 0;                // script time after the last event or wait
};

// The keys an event types: its key, or one for each character of its text
// (none for a mouse or tap line).
std::vector<KeyStroke> typedKeys(const Script &script, const ScriptEvent &event);

// The key a script names: one printable character (as typed on a US
// keyboard, with its scan code) or a key name such as esc, f1 or ctrl+y.
std::optional<KeyStroke> keyFromName(std::string_view name);

// A line (or --keys event) may hold this many characters at most, and the
// waits of a script add up to at most kMaxScriptMs (some 31 years), so that
// script times stay far inside the virtual clock's range.
constexpr size_t kMaxScriptLineChars = 4096;
constexpr int64_t kMaxScriptMs = 1'000'000'000'000;

// text with its control bytes shown as escapes ("\\x1b" for ESC, "\\0" for
// NUL), so that a message quoting a script neither acts on the terminal nor
// ends early. Other bytes are kept as they are.
std::string shownText(std::string_view text);

// Parses script text. separator is '\n' for a file and ';' for --keys; origin
// names the source in messages ("input line", "--keys event"). On error
// returns nullopt and sets *error to a message naming the line or event
// (with its control bytes escaped: shownText).
std::optional<Script> parseScript(std::string_view text, char separator, const std::string &origin,
                                  std::string *error);

// Reads an --input file: a regular file or a pipe, read until a line passes
// kMaxScriptLineChars (refused with its line number, as parseScript would,
// without reading on: /dev/zero ends at once). On error returns nullopt and
// sets *error.
std::optional<std::string> readScriptFile(const std::string &path, std::string *error);

}  // namespace platform
