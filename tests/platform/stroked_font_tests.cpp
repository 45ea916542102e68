// SPDX-License-Identifier: GPL-3.0-or-later
// The Hershey reader and the pen that turns strokes into pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/stroked_font.h"

namespace {

using platform::GlyphRun;
using platform::parseJhf;
using platform::StrokeGlyph;
using platform::StrokeScale;

// An upright bar from the capital top (F) to the baseline ([), then a
// crossbar: edges J and Z (-8 and 8), coordinates counted from R.
const char bar[] = "   65  6JZRFR[ RMUWU\n";

TEST(Jhf, ReadsEdgesStrokesAndPenUps) {
  std::vector<StrokeGlyph> glyphs;
  ASSERT_TRUE(parseJhf(bar, &glyphs));
  ASSERT_EQ(glyphs.size(), 1u);
  const StrokeGlyph &g = glyphs[0];
  EXPECT_EQ(g.left, -8);
  EXPECT_EQ(g.right, 8);
  ASSERT_EQ(g.strokes.size(), 2u);
  ASSERT_EQ(g.strokes[0].size(), 2u);
  EXPECT_EQ(g.strokes[0][0].x, 0);
  EXPECT_EQ(g.strokes[0][0].y, -12);
  EXPECT_EQ(g.strokes[0][1].y, 9);
  ASSERT_EQ(g.strokes[1].size(), 2u);
  EXPECT_EQ(g.strokes[1][0].x, -5);
  EXPECT_EQ(g.strokes[1][1].x, 5);
  EXPECT_EQ(g.strokes[1][1].y, 3);
}

// With DOS line ends too, on the record's first line and on the lines it goes on on.
TEST(Jhf, ARecordMayGoOnOverSeveralLinesAndBlankGlyphsHaveNoStrokes) {
  for (const char *text : {"12345  1JZ\r\n   65  6JZRF\nR[ RM\nUWU\n",
                           "12345  1JZ\r\n   65  6JZRF\r\nR[ RM\r\nUWU\r\n"}) {
    SCOPED_TRACE(text);
    std::vector<StrokeGlyph> glyphs;
    ASSERT_TRUE(parseJhf(text, &glyphs));
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_TRUE(glyphs[0].strokes.empty());
    EXPECT_EQ(glyphs[0].right - glyphs[0].left, 16);
    ASSERT_EQ(glyphs[1].strokes.size(), 2u);
    EXPECT_EQ(glyphs[1].strokes[0][1].y, 9);
    EXPECT_EQ(glyphs[1].strokes[1][1].x, 5);
  }
}

TEST(Jhf, AShortOrGarbledRecordStopsTheReading) {
  for (const char *text :
       {"   65  9JZRFR[ RMUWU\n", "   6x  6JZRFR[ RMUWU\n", "   65  0JZ\n", "65\n"}) {
    std::vector<StrokeGlyph> glyphs;
    EXPECT_FALSE(parseJhf(std::string(bar) + text, &glyphs)) << text;
    EXPECT_EQ(glyphs.size(), 1u) << text;  // what came before is kept
  }
}

// The bar's pixels: rows 0..7s-1 exactly (the pen included), and on every
// row but the round ends the pen's width.
TEST(StrokePen, FillsTheCapitalHeightAndIsAsWideAsThePen) {
  std::vector<StrokeGlyph> glyphs;
  ASSERT_TRUE(parseJhf("   65  3JZRFR[\n", &glyphs));
  for (int s : {1, 2, 5, 10}) {
    SCOPED_TRACE(s);
    const StrokeScale scale = StrokeScale::forSize(s);
    const std::vector<GlyphRun> runs = platform::rasterizeGlyph(glyphs[0], scale);
    ASSERT_FALSE(runs.empty());
    int top = 1000, bottom = -1000, widest = 0;
    for (const GlyphRun &r : runs) {
      top = std::min<int>(top, r.y);
      bottom = std::max<int>(bottom, r.y);
      widest = std::max(widest, r.x1 - r.x0 + 1);
    }
    EXPECT_EQ(top, 0);
    EXPECT_EQ(bottom, 7 * s - 1);
    EXPECT_NEAR(widest, scale.penPx, 1.0);
    EXPECT_GE(scale.penPx, 0.8 * s);  // big letters get thick strokes
  }
}

// The Hershey files hold the codes 32 to 127 (the last, code 127, a figure
// of their own); code 128 is the first past the table.
TEST(BuiltInFaces, HoldThePrintableCodesAndNothingElse) {
  for (auto face : {platform::StrokedFace::Roman, platform::StrokedFace::Script}) {
    for (int code = 32; code <= 127; ++code) {
      const StrokeGlyph *g = platform::strokedGlyph(face, static_cast<unsigned char>(code));
      ASSERT_NE(g, nullptr) << code;
      EXPECT_GT(g->right - g->left, 0) << code;
      EXPECT_EQ(g->strokes.empty(), code == 32) << code;
    }
    for (int code : {0, 1, 31, 128, 200, 255})
      EXPECT_EQ(platform::strokedGlyph(face, static_cast<unsigned char>(code)), nullptr) << code;
  }
}

}  // namespace
