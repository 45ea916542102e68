// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing helpers, on a real framebuffer in-process.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/bgi.h"
#include "platform/hosts/hosts.h"
#include "shell/screen_helpers.h"

namespace {

class ScreenHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Options options;
    options.headless = true;
    options.display = platform::Display::Ega;
    std::string error;
    host_ = platform::makeHeadlessHost(options, &error);
    ASSERT_TRUE(host_) << error;
    platform::setHost(host_.get());
    int driver = bgi::EGA, mode = bgi::EGAHI;
    bgi::initgraph(&driver, &mode, "");
    ASSERT_EQ(bgi::graphresult(), bgi::grOk);
    bgi::settextjustify(bgi::LEFT_TEXT, bgi::TOP_TEXT);
    bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  }
  void TearDown() override {
    bgi::closegraph();
    platform::setHost(nullptr);
  }
  std::unique_ptr<platform::Host> host_;
};

TEST_F(ScreenHelpers, Bevel3LeavesEachRingsBottomLeftCornerAndGivesTopRightToUpperLeft) {
  bgi::setfillstyle(bgi::SOLID_FILL, 4);
  bgi::bar(0, 0, 30, 30);
  owl::bevel3(5, 5, 20, 12, 8, 15);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(bgi::getpixel(5 + i, 12 - i), 4u) << "ring " << i;
  EXPECT_EQ(bgi::getpixel(20, 5), 15u);
  EXPECT_EQ(bgi::getpixel(20, 12), 8u);
  // Ring rows and columns: bottom and right lower-right, top and left upper-left.
  EXPECT_EQ(bgi::getpixel(12, 12), 8u);
  EXPECT_EQ(bgi::getpixel(20, 8), 8u);
  EXPECT_EQ(bgi::getpixel(12, 5), 15u);
  EXPECT_EQ(bgi::getpixel(5, 8), 15u);
  EXPECT_EQ(bgi::getpixel(8, 8), 4u) << "three rings only";
  // The current position ends one ring in from the last top row's end.
  EXPECT_EQ(bgi::getx(), 20 - 3 + 1);
  EXPECT_EQ(bgi::gety(), 5 + 3 - 1);
}

TEST_F(ScreenHelpers, Bevel5DrawsFiveRings) {
  owl::bevel5(10, 10, 40, 40, 8, 15);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(bgi::getpixel(25, 10 + i), 15u) << i;
    EXPECT_EQ(bgi::getpixel(25, 40 - i), 8u) << i;
  }
  EXPECT_EQ(bgi::getpixel(25, 15), 0u);
}

TEST_F(ScreenHelpers, FramedLabelCoversTextPlusMarginsAndDrawsTextAtSix) {
  const char text[] = " A - KEYBOARD BANGER          1 - 2 years  ";
  ASSERT_EQ(sizeof text - 1, 43u);
  owl::framedLabel(26, 48, text, 7, 4, 8, 15);
  // Filled and framed from (26, 48) to (380, 66), nothing beyond.
  EXPECT_EQ(bgi::getpixel(26, 48), 15u);
  EXPECT_EQ(bgi::getpixel(380, 66), 8u);
  EXPECT_EQ(bgi::getpixel(26, 66), 7u) << "the bottom-left corner keeps the fill";
  EXPECT_EQ(bgi::getpixel(381, 57), 0u);
  EXPECT_EQ(bgi::getpixel(200, 67), 0u);
  // The text starts at (32, 54): the 'A' of the second cell lies in x 40..47.
  int textPixels = 0, outside = 0;
  for (int y = 48; y <= 66; ++y)
    for (int x = 26; x <= 380; ++x)
      if (bgi::getpixel(x, y) == 4) {
        ++textPixels;
        if (x < 32 + 8 || y < 54 || y > 61) ++outside;
      }
  EXPECT_GT(textPixels, 100);
  EXPECT_EQ(outside, 0);
}

TEST_F(ScreenHelpers, PrintAtDrawsAtExactlyXYAndCountsCharacters) {
  bgi::setcolor(14);
  const int x = 100, y = 50;
  EXPECT_EQ(owl::printAt(x, y, "%c", 'A'), 1);
  int minX = 1000, minY = 1000, maxX = -1, maxY = -1;
  for (int yy = 40; yy < 70; ++yy)
    for (int xx = 90; xx < 120; ++xx)
      if (bgi::getpixel(xx, yy) == 14) {
        minX = std::min(minX, xx), minY = std::min(minY, yy);
        maxX = std::max(maxX, xx), maxY = std::max(maxY, yy);
      }
  EXPECT_GE(minX, x);
  EXPECT_GE(minY, y);
  EXPECT_LE(maxX, x + 7);
  EXPECT_LE(maxY, y + 7);
  EXPECT_EQ(owl::printAt(x, y, "%s", "HAPPY"), 5);
  // A result longer than the 139-character buffer is cut, never overrun.
  const std::string longWord(300, 'W');
  EXPECT_EQ(owl::printAt(x, y, "%s", longWord.c_str()), 139);
}

}  // namespace
