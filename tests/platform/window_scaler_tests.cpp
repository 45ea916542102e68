// SPDX-License-Identifier: GPL-3.0-or-later
// The window's sharp scaling as a pure function: taps of one axis and whole
// pictures, at window sizes that are and are not whole multiples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/hosts/window_picture.h"
#include "platform/hosts/window_scaler.h"

namespace {

using platform::PictureRect;
using platform::ScaleTap;
using platform::sharpAxis;

// How much of the output each source pixel covers, in output pixels.
std::vector<double> coverage(const std::vector<ScaleTap> &taps, int srcSize) {
  std::vector<double> c(size_t(srcSize), 0.0);
  for (const ScaleTap &t : taps) {
    c[size_t(t.index)] += (256 - t.next) / 256.0;
    if (t.next) c[size_t(t.index) + 1] += t.next / 256.0;
  }
  return c;
}

TEST(SharpScale, WholeMultiplesAreNearestNeighbour) {
  for (auto [src, dst] : {std::pair{640, 1280}, {350, 700}, {200, 800}, {348, 348}, {720, 2160}}) {
    const auto taps = sharpAxis(src, dst);
    ASSERT_EQ(taps.size(), size_t(dst));
    const int k = dst / src;
    for (int i = 0; i < dst; ++i) {
      EXPECT_EQ(taps[size_t(i)].index, i / k) << src << "->" << dst << " at " << i;
      EXPECT_EQ(taps[size_t(i)].next, 0) << src << "->" << dst << " at " << i;
    }
  }
}

// Nearest neighbour alone: output i shows source pixel (i + 1/2) * S / D.
std::vector<ScaleTap> nearestAxis(int srcSize, int dstSize) {
  std::vector<ScaleTap> taps(static_cast<size_t>(dstSize));
  for (int i = 0; i < dstSize; ++i)
    taps[size_t(i)].index = int((2 * int64_t(i) + 1) * srcSize / (2 * int64_t(dstSize)));
  return taps;
}

double largestMiss(const std::vector<double> &c, double share) {
  double miss = 0.0;
  for (double v : c) miss = std::max(miss, std::fabs(v - share));
  return miss;
}

// Every source pixel covers D / S output pixels, to a fifth of an output
// pixel, on each display at a large and a small window; nearest neighbour
// alone misses by more (whole pixels only: 2 or 3 rows for 350 rows on 960,
// 1 or 2 for 348 on 500). Blends are only ever between neighbours, outputs
// run through the source in order, and every source pixel keeps at least
// k - 1 outputs to itself (k the whole-number enlargement): sharp, not blurred.
TEST(SharpScale, EverySourcePixelCoversTheSameShare) {
  struct Display {
    const char *name;
    int w, h;
  };
  for (const Display &d : {Display{"ega", 640, 350}, {"cga", 640, 200}, {"herc", 720, 348}}) {
    for (auto [winW, winH] : {std::pair{1280, 960}, {900, 500}}) {
      const PictureRect r = platform::pictureRect(winW, winH);
      for (auto [src, dst] : {std::pair{d.w, r.w}, {d.h, r.h}}) {
        SCOPED_TRACE(std::string(d.name) + " " + std::to_string(src) + "->" + std::to_string(dst));
        const auto taps = sharpAxis(src, dst);
        ASSERT_EQ(taps.size(), size_t(dst));
        const double share = double(dst) / src;
        const auto c = coverage(taps, src);
        for (int s = 0; s < src; ++s) EXPECT_NEAR(c[size_t(s)], share, 0.2) << "source pixel " << s;
        if (dst % src != 0) {
          EXPECT_GT(largestMiss(coverage(nearestAxis(src, dst), src), share), 0.2);
        }
        const int k = std::max(1, dst / src);
        std::vector<int> pure(size_t(src), 0);
        for (size_t i = 0; i < taps.size(); ++i) {
          EXPECT_GE(taps[i].next, 0);
          EXPECT_LT(taps[i].next, 256);
          EXPECT_TRUE(taps[i].next == 0 || taps[i].index + 1 < src);
          if (i > 0) {
            EXPECT_GE(taps[i].index, taps[i - 1].index);
          }
          if (!taps[i].next) ++pure[size_t(taps[i].index)];
        }
        for (int s = 0; s < src; ++s) EXPECT_GE(pure[size_t(s)], k - 1) << "source pixel " << s;
      }
    }
  }
}

// A whole picture: one-pixel white lines across a black 640 x 350 screen, at
// 1280 x 960. The columns are an exact double (no blends across), and each
// line carries the same total brightness, 960 / 350 rows' worth to a fifth.
TEST(SharpScale, OnePixelLinesAllShowAsThick) {
  const int srcW = 640, srcH = 350, dstW = 1280, dstH = 960;
  std::vector<uint32_t> src(size_t(srcW) * srcH, 0xFF000000u);
  std::vector<int> lines;
  for (int y = 5; y < srcH - 5; y += 7) {
    lines.push_back(y);
    for (int x = 0; x < srcW; ++x) src[size_t(y) * srcW + size_t(x)] = 0xFFFFFFFFu;
  }
  const size_t pitch = dstW + 3;  // rows need not be packed
  std::vector<uint32_t> dst(pitch * dstH, 0);
  platform::SharpScaler scaler;
  scaler.scale(src.data(), srcW, srcH, dst.data(), dstW, dstH, pitch);

  std::vector<double> rowBrightness(size_t(dstH), 0.0);
  for (int y = 0; y < dstH; ++y) {
    const uint32_t first = dst[size_t(y) * pitch];
    EXPECT_EQ(first >> 24, 0xFFu) << "opaque";
    for (int x = 0; x < dstW; ++x)
      ASSERT_EQ(dst[size_t(y) * pitch + size_t(x)], first) << "rows are even across, row " << y;
    const uint32_t r = (first >> 16) & 0xFF, g = (first >> 8) & 0xFF, b = first & 0xFF;
    EXPECT_TRUE(r == g && g == b) << "grey levels only";
    rowBrightness[size_t(y)] = r / 255.0;
  }
  for (int line : lines) {
    // The line's rows lie around its place, well clear of the next line.
    const double centre = (line + 0.5) * dstH / srcH;
    double total = 0.0;
    for (int y = int(centre) - 4; y <= int(centre) + 4; ++y) total += rowBrightness[size_t(y)];
    EXPECT_NEAR(total, double(dstH) / srcH, 0.2) << "line " << line;
  }
}

TEST(SharpScale, MixesColoursByShare) {
  EXPECT_EQ(platform::mixColours(0xFF000000u, 0xFFFFFFFFu, 0), 0xFF000000u);
  EXPECT_EQ(platform::mixColours(0xFF000000u, 0xFFFFFFFFu, 128), 0xFF7F7F7Fu);
  EXPECT_EQ(platform::mixColours(0xFFAA0000u, 0xFF0000AAu, 64), 0xFF7F002Au);
  EXPECT_EQ(platform::mixColours(0x00123456u, 0x00123456u, 100), 0xFF123456u);
}

// Presenting only what changed: after a change to a rectangle of the source,
// scaling just the part it covers over the old picture gives exactly the
// whole new picture (so blends at the part's edges are taken with them), and
// the part is no larger than it needs to be.
TEST(SharpScale, ScalingTheCoveredPartGivesTheWholeNewPicture) {
  struct Change {
    int x0, y0, x1, y1;
  };
  for (auto [dstW, dstH] : {std::pair{1280, 960}, {900, 500}, {667, 500}}) {
    for (const Change c : {Change{0, 0, 1, 1},
                           {639, 349, 640, 350},
                           {100, 40, 101, 41},
                           {300, 100, 360, 180},
                           {0, 0, 640, 350}}) {
      SCOPED_TRACE(std::to_string(dstW) + "x" + std::to_string(dstH) + " change at " +
                   std::to_string(c.x0) + "," + std::to_string(c.y0));
      const int srcW = 640, srcH = 350;
      std::vector<uint32_t> src(size_t(srcW) * srcH);
      for (size_t i = 0; i < src.size(); ++i) src[i] = uint32_t(i * 2654435761u) & 0xFFFFFFu;
      platform::SharpScaler scaler;
      std::vector<uint32_t> picture(size_t(dstW) * dstH), whole(picture.size());
      scaler.scale(src.data(), srcW, srcH, picture.data(), dstW, dstH, size_t(dstW));
      for (int y = c.y0; y < c.y1; ++y)
        for (int x = c.x0; x < c.x1; ++x) src[size_t(y) * srcW + size_t(x)] ^= 0xFFFFFFu;
      scaler.scale(src.data(), srcW, srcH, whole.data(), dstW, dstH, size_t(dstW));

      const PictureRect part = scaler.covered(srcW, srcH, dstW, dstH, c.x0, c.y0, c.x1, c.y1);
      ASSERT_GT(part.w, 0);
      ASSERT_GT(part.h, 0);
      scaler.scalePart(src.data(), srcW, srcH, dstW, dstH, part,
                       picture.data() + size_t(part.y) * dstW + size_t(part.x), size_t(dstW));
      ASSERT_EQ(picture, whole);
      // At most the change's share of the picture plus a blended pixel each side.
      EXPECT_LE(part.w, (c.x1 - c.x0) * dstW / srcW + 3);
      EXPECT_LE(part.h, (c.y1 - c.y0) * dstH / srcH + 3);
    }
  }
  platform::SharpScaler scaler;
  const PictureRect none = scaler.covered(640, 350, 1280, 960, 5, 5, 5, 9);
  EXPECT_EQ(none.w * none.h, 0);
}

}  // namespace
