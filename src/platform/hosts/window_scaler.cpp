// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hosts/window_scaler.h"

#include <algorithm>

namespace platform {

std::vector<ScaleTap> sharpAxis(int srcSize, int dstSize) {
  std::vector<ScaleTap> taps(size_t(std::max(dstSize, 0)));
  if (srcSize <= 0 || dstSize <= 0) return taps;
  // The whole-number enlargement k and the enlarged size P; output pixel i
  // samples the enlarged axis at (i + 1/2) * P / D - 1/2, between enlarged
  // pixels j and j + 1, in exact integers: n / (2 D).
  const int64_t k = std::max<int64_t>(1, dstSize / srcSize);
  const int64_t enlarged = int64_t(srcSize) * k, d = dstSize;
  for (int64_t i = 0; i < d; ++i) {
    const int64_t n = (2 * i + 1) * enlarged - d;
    ScaleTap &t = taps[size_t(i)];
    if (n <= 0) {
      t = {0, 0};
      continue;
    }
    const int64_t j = n / (2 * d), rest = n % (2 * d);
    const int64_t a = j / k, b = std::min(j + 1, enlarged - 1) / k;
    const int share = int((rest * 256 + d) / (2 * d));
    if (a == b || share == 0)
      t = {int(a), 0};
    else if (share >= 256)
      t = {int(b), 0};
    else
      t = {int(a), share};
  }
  return taps;
}

void SharpScaler::setSizes(int srcW, int srcH, int dstW, int dstH) {
  if (srcW != srcW_ || dstW != dstW_) {
    columns_ = sharpAxis(srcW, dstW);
    srcW_ = srcW;
    dstW_ = dstW;
  }
  if (srcH != srcH_ || dstH != dstH_) {
    rows_ = sharpAxis(srcH, dstH);
    srcH_ = srcH;
    dstH_ = dstH;
  }
}

// Source row y scaled across, for output columns [fromX, toX); element i is
// column fromX + i.
const uint32_t *SharpScaler::sourceRow(const uint32_t *src, int srcW, int y, int slot, int fromX,
                                       int toX) {
  for (int s = 0; s < 2; ++s)
    if (cachedRow_[s] == y) return rowCache_[s].data();
  std::vector<uint32_t> &row = rowCache_[slot];
  row.resize(size_t(toX - fromX));
  const uint32_t *in = src + size_t(y) * size_t(srcW);
  for (int x = fromX; x < toX; ++x) {
    const ScaleTap t = columns_[size_t(x)];
    row[size_t(x - fromX)] =
        t.next ? mixColours(in[t.index], in[t.index + 1], t.next) : (in[t.index] | 0xFF000000u);
  }
  cachedRow_[slot] = y;
  return row.data();
}

void SharpScaler::scale(const uint32_t *src, int srcW, int srcH, uint32_t *dst, int dstW, int dstH,
                        size_t dstPitch) {
  scalePart(src, srcW, srcH, dstW, dstH, PictureRect{0, 0, dstW, dstH}, dst, dstPitch);
}

void SharpScaler::scalePart(const uint32_t *src, int srcW, int srcH, int dstW, int dstH,
                            const PictureRect &part, uint32_t *out, size_t outPitch) {
  if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0) return;
  const int x0 = std::max(part.x, 0), y0 = std::max(part.y, 0);
  const int x1 = std::min(part.x + part.w, dstW), y1 = std::min(part.y + part.h, dstH);
  if (x0 >= x1 || y0 >= y1) return;
  out += size_t(y0 - part.y) * outPitch + size_t(x0 - part.x);
  setSizes(srcW, srcH, dstW, dstH);
  // The source may have changed since the last call: nothing cached is reused.
  cachedRow_[0] = cachedRow_[1] = -1;
  const int w = x1 - x0;
  for (int y = y0; y < y1; ++y) {
    const ScaleTap t = rows_[size_t(y)];
    uint32_t *o = out + size_t(y - y0) * outPitch;
    // Row t.index in slot t.index % 2 and the next row in the other, so the
    // two rows a blend needs are both kept.
    const uint32_t *a = sourceRow(src, srcW, t.index, t.index & 1, x0, x1);
    if (!t.next) {
      std::copy(a, a + w, o);
      continue;
    }
    const uint32_t *b = sourceRow(src, srcW, t.index + 1, (t.index + 1) & 1, x0, x1);
    for (int x = 0; x < w; ++x) o[x] = mixColours(a[x], b[x], t.next);
  }
}

namespace {

// The outputs [begin, end) whose taps read any source pixel of [from, to).
// Taps run through the source in order, so they are one run.
std::pair<int, int> coveredSpan(const std::vector<ScaleTap> &taps, int from, int to) {
  int begin = -1, end = -1;
  for (size_t i = 0; i < taps.size(); ++i) {
    const ScaleTap t = taps[i];
    const int last = t.next ? t.index + 1 : t.index;
    if (last < from || t.index >= to) continue;
    if (begin < 0) begin = int(i);
    end = int(i) + 1;
  }
  return begin < 0 ? std::pair{0, 0} : std::pair{begin, end};
}

}  // namespace

PictureRect SharpScaler::covered(int srcW, int srcH, int dstW, int dstH, int x0, int y0, int x1,
                                 int y1) {
  if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0 || x0 >= x1 || y0 >= y1) return {};
  setSizes(srcW, srcH, dstW, dstH);
  const auto [left, right] = coveredSpan(columns_, x0, x1);
  const auto [top, bottom] = coveredSpan(rows_, y0, y1);
  if (left >= right || top >= bottom) return {};
  return PictureRect{left, top, right - left, bottom - top};
}

}  // namespace platform
