// SPDX-License-Identifier: GPL-3.0-or-later
// Sharp scaling of the picture for the window: each axis is first enlarged by
// the largest whole number of times that fits (nearest neighbour), and the
// rest of the way smoothly (linear interpolation). Every source pixel then
// covers the same share of the window, so one-pixel lines and letter strokes
// keep an even thickness, and only the edges between pixels are blended. At
// exact whole multiples nothing is blended at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/hosts/window_picture.h"

namespace platform {

// One output pixel of one axis: the source pixel it shows, and the share of
// the next source pixel blended in, out of 256 (0: none).
struct ScaleTap {
  int index = 0;
  int next = 0;
};

// The taps of an axis of srcSize pixels shown on dstSize pixels (both > 0).
std::vector<ScaleTap> sharpAxis(int srcSize, int dstSize);

// Mixes two 0xAARRGGBB colours, nextShare / 256 of b; the result is opaque.
inline uint32_t mixColours(uint32_t a, uint32_t b, int nextShare) {
  if (nextShare == 0 || a == b) return a | 0xFF000000u;
  const uint32_t keep = 256 - uint32_t(nextShare), take = uint32_t(nextShare);
  const uint32_t rb = (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * take) >> 8) & 0xFF00FFu;
  const uint32_t g = (((a & 0x00FF00u) * keep + (b & 0x00FF00u) * take) >> 8) & 0x00FF00u;
  return 0xFF000000u | rb | g;
}

// Scales 0xAARRGGBB pictures; keeps the taps of the last sizes asked for, so a
// picture shown again and again at one size costs only the pixel work. A
// part of the picture can be scaled alone (where the screen changed); it
// comes out exactly as in the whole picture.
class SharpScaler {
 public:
  // src: srcW x srcH pixels, row after row; dst: dstW x dstH pixels with rows
  // dstPitch pixels apart.
  void scale(const uint32_t *src, int srcW, int srcH, uint32_t *dst, int dstW, int dstH,
             size_t dstPitch);
  // Only `part` of the dstW x dstH picture (clipped to it); out is where the
  // part's top-left pixel goes, its rows outPitch pixels apart.
  void scalePart(const uint32_t *src, int srcW, int srcH, int dstW, int dstH,
                 const PictureRect &part, uint32_t *out, size_t outPitch);
  // The part of the dstW x dstH picture that source pixels [x0, x1) x [y0,
  // y1) show in, blends with their neighbours included; empty when the
  // source rectangle is.
  PictureRect covered(int srcW, int srcH, int dstW, int dstH, int x0, int y0, int x1, int y1);

 private:
  void setSizes(int srcW, int srcH, int dstW, int dstH);
  const uint32_t *sourceRow(const uint32_t *src, int srcW, int y, int slot, int fromX, int toX);

  int srcW_ = 0, srcH_ = 0, dstW_ = 0, dstH_ = 0;
  std::vector<ScaleTap> columns_, rows_;
  std::vector<uint32_t> rowCache_[2];  // source rows scaled across
  int cachedRow_[2] = {-1, -1};
};

}  // namespace platform
