// SPDX-License-Identifier: GPL-3.0-or-later
// Taps on the picture as keys: the areas the program names say what a tap
// types; a finger going down (or a left click) is a tap while the program has
// no mouse handler, and is the mouse while it has one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mouse_reports.h"
#include "platform/hosts/picture_taps.h"
#include "platform/hosts/pointer_gestures.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/random.h"

namespace {

using platform::KeyStroke;
using platform::TapArea;

// Every key typed since the buffer was last emptied, as characters.
std::string typed() {
  std::string s;
  while (!platform::typeAhead().empty()) s += char(platform::typeAhead().pop().ascii);
  return s;
}

TapArea area(int left, int top, int right, int bottom, char key) {
  TapArea a;
  a.left = left;
  a.top = top;
  a.right = right;
  a.bottom = bottom;
  a.key = KeyStroke{uint8_t(key), platform::usScanCode(key)};
  return a;
}

// A fresh driver, present, with no handler: the program does not want the mouse.
void noHandler() {
  platform::MouseDriver &d = platform::mouseDriver();
  d.setPresent(true);
  d.reset();
  platform::typeAhead().clear();
}

TEST(PictureTaps, AnAreaTypesItsKeyAndTheFirstAreaHoldingThePointWins) {
  noHandler();
  platform::PictureTaps taps;
  // Two lines touching at row 20, and an Esc line below a gap.
  taps.setAreas(
      {area(10, 10, 100, 20, 'a'), area(10, 20, 100, 30, 'b'), area(10, 40, 100, 50, 27)});
  const struct {
    int x, y;
    const char *want;
  } cases[] = {
      {10, 10, "a"},                                  // the top left corner belongs to the area
      {100, 20, "a"},                                 // a row shared by two: the first named
      {55, 21, "b"},    {100, 30, "b"}, {9, 15, ""},  // just left of the lines
      {101, 15, ""},                                  // just right
      {50, 35, ""},                                   // in the gap between two lines
      {50, 45, "\x1b"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(taps.tap(c.x, c.y), *c.want != 0);
    EXPECT_EQ(typed(), c.want);
  }
  taps.setAreas({});
  EXPECT_FALSE(taps.tap(50, 15));  // cleared: a tap does nothing
  EXPECT_EQ(typed(), "");
}

TEST(PictureTaps, ARandomLetterComesFromTheSeededGeneratorAndKeepsItsScanCode) {
  noHandler();
  platform::PictureTaps taps;
  taps.setAreas({platform::tapAnywhereRandomLetter()});
  auto tenTaps = [&] {
    std::vector<KeyStroke> keys;
    for (int i = 0; i < 10; ++i) {
      EXPECT_TRUE(taps.tap(i * 60, i * 30));
      keys.push_back(platform::typeAhead().pop());
    }
    return keys;
  };
  platform::seedRandom(7);
  const std::vector<KeyStroke> first = tenTaps();
  platform::seedRandom(7);
  const std::vector<KeyStroke> again = tenTaps();
  std::string letters;
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_GE(first[i].ascii, 'a');
    EXPECT_LE(first[i].ascii, 'z');
    EXPECT_EQ(first[i].scan, platform::usScanCode(char(first[i].ascii)));
    EXPECT_EQ(again[i].ascii, first[i].ascii) << "tap " << i;
    letters += char(first[i].ascii);
  }
  EXPECT_NE(letters, std::string(10, letters[0])) << "not random: " << letters;
}

TEST(PictureTaps, FingersAndLeftClicksTapOnlyWhileTheProgramHasNoMouseHandler) {
  noHandler();
  namespace btn = platform::mouse_button;
  platform::PointerGestures g;
  g.setTapAreas({area(0, 0, 99, 99, 'q')});
  g.fingerDown(1, 50, 50);
  g.fingerDown(2, 60, 60);  // every finger going down is a tap
  g.fingerMove(1, 70, 70);
  g.fingerUp(1, true, 70, 70);
  g.fingerUp(2, true, 60, 60);
  EXPECT_EQ(typed(), "qq");
  g.fingerDown(3, 200, 200);  // off the areas
  g.fingerUp(3, true, 200, 200);
  EXPECT_EQ(typed(), "");

  g.mouse(10, 10, 0);
  g.mouse(10, 10, btn::kRight);  // only the left button taps
  g.mouse(10, 10, 0);
  g.mouse(10, 10, btn::kLeft);
  g.mouse(20, 20, btn::kLeft);  // a drag is one tap
  g.mouse(20, 20, btn::kLeft | btn::kRight);
  g.mouse(20, 20, 0);
  EXPECT_EQ(typed(), "q");

  // Easy Draw: the picture is the mouse's.
  mouse_reports::reports.clear();
  platform::mouseDriver().install(platform::mouse_event::kLeftPressed, mouse_reports::recordReport);
  g.fingerDown(4, 50, 50);
  g.fingerUp(4, true, 50, 50);
  g.mouse(30, 30, btn::kLeft);
  g.mouse(30, 30, 0);
  EXPECT_EQ(typed(), "");
  EXPECT_EQ(mouse_reports::reports.size(), 2u);
  platform::mouseDriver().reset();
}

}  // namespace
