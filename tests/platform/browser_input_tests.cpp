// SPDX-License-Identifier: GPL-3.0-or-later
// The browser host's input as plain code: DOM keyboard events to the keys a
// PC's BIOS buffers (the same keys the window host gives), and DOM pointer
// events (mouse and touch) to the mouse driver's reports.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "mouse_reports.h"
#include "platform/hosts/browser_input.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace {

namespace ev = platform::mouse_event;
namespace btn = platform::mouse_button;
namespace mod = platform::dom_modifier;
using mouse_reports::recordReport;
using mouse_reports::Report;
using mouse_reports::reports;

TEST(BrowserKeys, DomKeysGiveTheBiosKeys) {
  const struct {
    const char *key, *code;
    int modifiers;
    int ascii, scan;  // -1: no key
  } cases[] = {
      {"a", "KeyA", 0, 'a', 0x1E},
      {"A", "KeyA", mod::kShift, 'A', 0x1E},
      {"5", "Digit5", 0, '5', 0x06},
      {"%", "Digit5", mod::kShift, '%', 0x06},
      {" ", "Space", 0, ' ', 0x39},
      {";", "Semicolon", 0, ';', 0x27},
      {"Escape", "Escape", 0, 27, 0x01},
      {"Enter", "Enter", 0, 13, 0x1C},
      {"Enter", "NumpadEnter", 0, 13, 0x1C},
      {"Enter", "Enter", mod::kCtrl, 10, 0x1C},
      {"Backspace", "Backspace", 0, 8, 0x0E},
      {"Tab", "Tab", 0, 9, 0x0F},
      {"Tab", "Tab", mod::kShift, 0, 0x0F},
      {"F1", "F1", 0, 0, 0x3B},
      {"F10", "F10", 0, 0, 0x44},
      {"F12", "F12", 0, 0, 0x86},
      {"ArrowUp", "ArrowUp", 0, 0, 0x48},
      {"ArrowUp", "Numpad8", 0, 0, 0x48},  // the keypad with Num Lock off
      {"8", "Numpad8", 0, '8', 0x09},      // and with it on
      {"PageDown", "PageDown", 0, 0, 0x51},
      {"Delete", "Delete", 0, 0, 0x53},
      // Ctrl+letter by the letter the layout puts on the key.
      {"y", "KeyY", mod::kCtrl, 25, 0x15},
      {"z", "KeyY", mod::kCtrl, 26, 0x2C},  // a German keyboard's Z is the US Y key
      {"ф", "KeyA", mod::kCtrl, 1, 0x1E},   // no Latin letter: the key's US place
      {"r", "KeyR", mod::kCtrl | mod::kShift, 18, 0x13},
      {"1", "Digit1", mod::kCtrl, -1, 0},  // other chords type nothing
      // AltGr (or Ctrl+Alt, as some systems send it) types characters.
      {"@", "KeyQ", mod::kAltGraph | mod::kCtrl | mod::kAlt, '@', 0x03},
      {"@", "KeyQ", mod::kCtrl | mod::kAlt, '@', 0x03},
      {"@", "KeyQ", mod::kAltGraph, '@', 0x03},
      {"Shift", "ShiftLeft", mod::kShift, -1, 0},
      {"Dead", "BracketLeft", 0, -1, 0},
      {"é", "Digit2", 0, -1, 0},
      {"F13", "F13", 0, -1, 0},
      {"Unidentified", "", 0, -1, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.code + " " + std::to_string(c.modifiers));
    const auto k = platform::domKeyDown(c.key, c.code, c.modifiers);
    if (c.ascii < 0) {
      EXPECT_FALSE(k.has_value());
      continue;
    }
    ASSERT_TRUE(k.has_value());
    EXPECT_EQ(k->ascii, c.ascii);
    EXPECT_EQ(k->scan, c.scan);
  }
}

// A fresh driver with every condition reported.
void listen() {
  reports.clear();
  platform::MouseDriver &d = platform::mouseDriver();
  d.setPresent(true);
  d.reset();
  d.install(0x7F, recordReport);
}

TEST(BrowserPointer, MouseAndTouchGiveTheDriversReports) {
  listen();
  platform::BrowserPointer pointer;
  using P = platform::BrowserPointer;
  const int L = btn::kLeft, R = btn::kRight;
  const struct {
    P::Kind kind;
    int id;
    bool touch;
    double fx, fy;
    int buttons;
    std::vector<Report> want;
  } steps[] = {
      // The mouse: fractions of the picture become framebuffer pixels.
      {P::Move, 1, false, 0.5, 0.5, 0, {{ev::kMoved, 0, 320, 175}}},
      {P::Move, 1, false, 0.5001, 0.5001, 0, {}},  // within one pixel: no news
      // A position lies on the pixel it falls in, also past the pixel's
      // middle (41/256 of 640 is 102.5, 5/8 of 350 is 218.75).
      {P::Move, 1, false, 41.0 / 256, 0.625, 0, {{ev::kMoved, 0, 102, 218}}},
      {P::Move, 1, false, 0.5, 0.5, 0, {{ev::kMoved, 0, 320, 175}}},
      {P::Down, 1, false, 0.25, 0.5, L, {{ev::kMoved | ev::kLeftPressed, L, 160, 175}}},
      {P::Move, 1, false, 0.25, 0.5, L | R, {{ev::kRightPressed, L | R, 160, 175}}},
      {P::Up,
       1,
       false,
       1.2,
       -0.1,
       0,
       {{ev::kMoved | ev::kLeftReleased | ev::kRightReleased, 0, 639, 0}}},
      // Touch: one finger draws as the left button, a second one steps as the right.
      {P::Down, 7, true, 0.25, 0.25, L, {{ev::kMoved, 0, 160, 87}, {ev::kLeftPressed, L, 160, 87}}},
      {P::Move, 7, true, 0.5, 0.5, L, {{ev::kMoved, L, 320, 175}}},
      {P::Down, 8, true, 0.9, 0.9, L, {{ev::kRightPressed, L | R, 320, 175}}},
      {P::Move, 8, true, 0.8, 0.9, L, {}},  // the second finger does not move the pen
      {P::Up, 8, true, 0.8, 0.9, 0, {{ev::kRightReleased, L, 320, 175}}},
      {P::Up, 7, true, 0.5, 0.75, 0, {{ev::kMoved, L, 320, 262}, {ev::kLeftReleased, 0, 320, 262}}},
      {P::Up, 9, true, 0.1, 0.1, 0, {}},  // a finger never seen going down
      // A cancelled touch lets go of the button where the pen was.
      {P::Down,
       10,
       true,
       0.5,
       0.5,
       L,
       {{ev::kMoved, 0, 320, 175}, {ev::kLeftPressed, L, 320, 175}}},
      {P::Cancel, 10, true, 0.0, 0.0, 0, {{ev::kLeftReleased, 0, 320, 175}}},
      // A cancelled mouse or pen lets go of its buttons, whatever the event says.
      {P::Down, 1, false, 0.5, 0.5, L, {{ev::kLeftPressed, L, 320, 175}}},
      {P::Cancel, 1, false, 0.5, 0.5, L, {{ev::kLeftReleased, 0, 320, 175}}},
  };
  int i = 0;
  for (const auto &s : steps) {
    reports.clear();
    pointer.handle(s.kind, s.id, s.touch, s.fx, s.fy, s.buttons, 640, 350);
    EXPECT_EQ(reports, s.want) << "step " << i;
    ++i;
  }
}

}  // namespace
