// SPDX-License-Identifier: GPL-3.0-or-later
// Easy Draw (menu item H), run headless from the menu with scripted mouse
// lines; the drawing is read from the indexed frame left at the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/image_files.h"
#include "support/headless_run.h"

namespace {

using testing_support::HeadlessRun;
using testing_support::runHeadless;

// EGA: max x 639, max y 349. The frame's rectangles: (0, 0, 638, 349),
// (1, 0, 637, 349) and (0, 13, 638, 336); the swatch: x 559..619, y 341..344.
constexpr int X = 639, Y = 349;

// Opens Easy Draw, then runs the mouse lines, 60 ms apart (so each is
// handled before the next comes). The run ends when the script is used up,
// with Easy Draw's page as the last frame.
HeadlessRun draw(const std::vector<std::string> &lines,
                 const std::vector<std::string> &extra = {}) {
  std::string keys = "key h; wait 500";
  for (const auto &l : lines) keys += "; " + l + (l.rfind("wait", 0) == 0 ? "" : "; wait 60");
  std::vector<std::string> args = {"--keys", keys};
  args.insert(args.end(), extra.begin(), extra.end());
  return runHeadless(args);
}

// Pixels of a horizontal or vertical segment, both ends included.
std::vector<int> segment(const HeadlessRun &run, int x1, int y1, int x2, int y2) {
  std::vector<int> out;
  if (y1 == y2)
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) out.push_back(run.frame.at(x, y1));
  else
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) out.push_back(run.frame.at(x1, y));
  return out;
}

std::vector<int> all(size_t n, int colour) {
  return std::vector<int>(n, colour);
}

TEST(EasyDraw, ADragDrawsAPolylineInYellowOnABluePage) {
  const std::string shot =
      (std::filesystem::temp_directory_path() / ("owl-draw-" + std::to_string(getpid()) + ".png"))
          .string();
  const auto run = draw({"mouse move 100 100", "mouse down left", "mouse move 150 100",
                         "mouse move 150 150", "mouse move 200 150"},
                        {"--screenshot", shot});
  ASSERT_EQ(run.frame.width, 640);
  // The press plots one pixel in colour 1 and the first move only places the
  // pen: the line starts at (150, 100).
  EXPECT_EQ(run.frame.at(100, 100), 1);
  EXPECT_EQ(segment(run, 101, 100, 149, 100), all(49, 0));
  EXPECT_EQ(segment(run, 150, 100, 150, 150), all(51, 14));
  EXPECT_EQ(segment(run, 150, 150, 200, 150), all(51, 14));
  EXPECT_EQ(run.frame.at(201, 150), 0);
  // The white frame, the yellow texts and the yellow swatch.
  for (int y : {20, 200, Y}) {
    EXPECT_EQ(run.frame.at(0, y), 15) << y;
    EXPECT_EQ(run.frame.at(1, y), 15) << y;
    EXPECT_EQ(run.frame.at(X - 1, y), 15) << y;
    EXPECT_EQ(run.frame.at(X - 2, y), 15) << y;
    EXPECT_EQ(run.frame.at(2, y == Y ? 200 : y), 0) << y;
  }
  EXPECT_EQ(segment(run, 2, 13, X - 2, 13), all(X - 3, 15));
  EXPECT_EQ(segment(run, 2, Y - 13, X - 2, Y - 13), all(X - 3, 15));
  for (int k = 0; k <= 3; ++k)
    EXPECT_EQ(segment(run, X - 80, Y - 8 + k, X - 20, Y - 8 + k), all(61, 14));
  EXPECT_EQ(run.frame.at(X - 81, Y - 8), 0);
  int title = 0, help = 0;
  for (int y = 4; y < 12; ++y)
    for (int x = 20; x < 20 + 74 * 8; ++x) title += run.frame.at(x, y) == 14;
  for (int y = Y - 10; y < Y - 2; ++y)
    for (int x = 70; x < 70 + 60 * 8; ++x) help += run.frame.at(x, y) == 14;
  EXPECT_GT(title, 100);
  EXPECT_GT(help, 100);
  // The page is blue: colour 0 shows as blue.
  platform::RgbImage image;
  std::string error;
  ASSERT_TRUE(platform::readPng(shot, &image, &error)) << error;
  std::filesystem::remove(shot);
  auto rgb = [&](int x, int y) {
    const size_t i = (size_t(y) * image.width + x) * 3;
    return (image.rgb[i] << 16) | (image.rgb[i + 1] << 8) | image.rgb[i + 2];
  };
  EXPECT_EQ(rgb(300, 200), 0x0000AA);
  EXPECT_EQ(rgb(150, 120), 0xFFFF55);
  // No speech and no sound in Easy Draw: the last clip is the menu's THANKYOU.
  EXPECT_EQ(run.clips().back(), "THANKYOU");
  EXPECT_TRUE(run.events("tone").empty());
}

// After a stroke from (150, 150) to (200, 150), something lifts the pen; then
// the left button goes down together with a move to (300, 250) (the program
// sees only the move, with the button held) and a move to (300, 300) follows.
// A lifted pen starts afresh at (300, 250); a pen left down would join
// (200, 150) to (300, 250).
TEST(EasyDraw, ReleasePressAndAMoveWithoutAButtonLiftThePen) {
  const struct {
    const char *name;
    std::vector<std::string> lift;
    bool lifted;
  } cases[] = {
      {"release", {"mouse up left"}, true},
      {"move without a button", {"mouse up left; mouse move 220 170"}, true},
      {"release, press elsewhere",
       {"mouse up left", "mouse move 300 250", "mouse down left"},
       true},
      {"nothing", {}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = {"mouse move 150 150", "mouse down left", "mouse move 150 150",
                                      "mouse move 200 150"};
    lines.insert(lines.end(), c.lift.begin(), c.lift.end());
    lines.push_back(c.lifted && c.lift.size() < 3 ? "mouse down left; mouse move 300 250"
                                                  : "mouse move 300 250");
    lines.push_back("mouse move 300 300");
    const auto run = draw(lines);
    EXPECT_EQ(run.frame.at(250, 200), c.lifted ? 0 : 14) << "the joining stroke's middle";
    EXPECT_EQ(segment(run, 300, 251, 300, 300), all(50, 14));
  }
}

// Right clicks step the ink 14, 15, 0, 2, ...; the swatch and the next line
// show it. Two steps give colour 0, whose lines erase; colour 1, the page's
// blue as ink, never comes.
TEST(EasyDraw, TheRightButtonStepsTheColourAndTwoStepsErase) {
  for (const auto &[steps, ink] : {std::pair{1, 15}, {2, 0}, {3, 2}, {15, 14}, {16, 15}}) {
    SCOPED_TRACE(steps);
    // A yellow line first, then the steps, then a stroke over the line.
    std::vector<std::string> lines = {"mouse move 100 100", "mouse down left", "mouse move 100 100",
                                      "mouse move 200 100", "mouse up left"};
    for (int i = 0; i < steps; ++i) {
      lines.push_back("mouse down right");
      lines.push_back("mouse up right");
      lines.push_back("wait 200");
    }
    for (const char *l :
         {"mouse move 120 100", "mouse down left", "mouse move 120 100", "mouse move 180 100"})
      lines.push_back(l);
    const auto run = draw(lines);
    EXPECT_EQ(segment(run, 100, 100, 119, 100), all(20, 14));
    EXPECT_EQ(segment(run, 120, 100, 180, 100), all(61, ink));
    EXPECT_EQ(segment(run, 181, 100, 200, 100), all(20, 14));
    EXPECT_EQ(segment(run, X - 80, Y - 5, X - 20, Y - 5), all(61, ink));
    int colourWaits = 0;
    for (const auto &w : run.events("wait")) colourWaits += w.num("ms") == 200;
    EXPECT_EQ(colourWaits, steps);
  }
}

// Holding the right button, each reported move steps the colour; a report
// during the 200 ms wait is lost. With both buttons held, a move draws.
TEST(EasyDraw, MovingWithTheRightButtonHeldStepsAtEveryReport) {
  const auto run = draw({"mouse down right", "wait 200", "mouse move 200 200", "wait 200",
                         "mouse move 210 200", "mouse move 220 200", "wait 200", "mouse down left",
                         "mouse move 300 200", "mouse move 300 250"});
  // Press: 15; move: 0; move: 2; the move 60 ms later comes during the wait.
  int colourWaits = 0;
  for (const auto &w : run.events("wait")) colourWaits += w.num("ms") == 200;
  EXPECT_EQ(colourWaits, 3);
  EXPECT_EQ(segment(run, 300, 200, 300, 250), all(51, 2));
}

TEST(EasyDraw, ThePointerStaysBetweenTheStrips) {
  const auto run = draw({"mouse move 0 0", "mouse down left", "mouse move 0 0",
                         "mouse move 700 400", "mouse move 320 0"});
  std::vector<std::pair<int, int>> at;
  for (const auto &m : run.events("mouse")) at.emplace_back(m.num("x"), m.num("y"));
  EXPECT_EQ(at, (std::vector<std::pair<int, int>>{
                    {3, 15}, {3, 15}, {3, 15}, {X - 3, Y - 15}, {320, 15}}));
  // The stroke ends on the range's corner, inside the frame.
  EXPECT_EQ(run.frame.at(X - 3, Y - 15), 14);
  EXPECT_EQ(run.frame.at(320, 15), 14);
  EXPECT_EQ(run.frame.at(320, 14), 0);
}

// Keys other than Esc are read and ignored; Esc ends Easy Draw without any
// mouse event, the page is cleared and the menu comes back and reads the next key.
TEST(EasyDraw, EscEndsItWithoutAMouseEvent) {
  const auto run = runHeadless({"--keys",
                                "key h; wait 500; key a; key 5; wait 500; key esc; "
                                "wait 500; mouse down left; wait 100; key z"});
  EXPECT_TRUE(run.events("mouse").empty()) << "no handler after Easy Draw";
  std::vector<int> keys;
  for (const auto &k : run.events("key")) keys.push_back(k.num("code"));
  EXPECT_EQ(keys, (std::vector<int>{'h', 'a', '5', 27, 'z'}));
  EXPECT_EQ(run.clips().back(), "MENULETTER");
}

// A key typed in the same instant as Esc, after it, does not keep the child in
// Easy Draw: the menu comes back and reads the next key.
TEST(EasyDraw, AKeyTypedWithEscDoesNotUndoIt) {
  const auto run = runHeadless({"--keys", "key h; wait 500; key esc; key a; wait 500; key z"});
  std::vector<int> keys;
  for (const auto &k : run.events("key")) keys.push_back(k.num("code"));
  EXPECT_EQ(keys, (std::vector<int>{'h', 27, 'a', 'z'}));
  EXPECT_EQ(run.clips().back(), "MENULETTER");
}

TEST(EasyDraw, WithoutAMouseTheMenuComesBackAtOnce) {
  const auto run =
      runHeadless({"--no-mouse", "--keys", "key h; wait 200; mouse move 10 10; key z"});
  EXPECT_NE(run.output.find("No mouse detected. Program ended."), std::string::npos);
  EXPECT_EQ(run.output.find("No mouse detected. Program ended.\n"), std::string::npos)
      << "no line end";
  std::vector<int> keys;
  for (const auto &k : run.events("key")) keys.push_back(k.num("code"));
  EXPECT_EQ(keys, (std::vector<int>{'h', 'z'}));
  EXPECT_EQ(run.clips().back(), "MENULETTER");
  EXPECT_TRUE(run.events("mouse").empty());
}

}  // namespace
