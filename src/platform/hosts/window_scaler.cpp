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

const uint32_t *SharpScaler::sourceRow(const uint32_t *src, int srcW, int y, int slot) {
  for (int s = 0; s < 2; ++s)
    if (cachedRow_[s] == y) return rowCache_[s].data();
  std::vector<uint32_t> &row = rowCache_[slot];
  row.resize(columns_.size());
  const uint32_t *in = src + size_t(y) * size_t(srcW);
  for (size_t x = 0; x < columns_.size(); ++x) {
    const ScaleTap t = columns_[x];
    row[x] =
        t.next ? mixColours(in[t.index], in[t.index + 1], t.next) : (in[t.index] | 0xFF000000u);
  }
  cachedRow_[slot] = y;
  return row.data();
}

void SharpScaler::scale(const uint32_t *src, int srcW, int srcH, uint32_t *dst, int dstW, int dstH,
                        size_t dstPitch) {
  if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0) return;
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
  // The source may have changed since the last call: nothing cached is reused.
  cachedRow_[0] = cachedRow_[1] = -1;
  for (int y = 0; y < dstH; ++y) {
    const ScaleTap t = rows_[size_t(y)];
    uint32_t *out = dst + size_t(y) * dstPitch;
    // Row t.index in slot t.index % 2 and the next row in the other, so the
    // two rows a blend needs are both kept.
    const uint32_t *a = sourceRow(src, srcW, t.index, t.index & 1);
    if (!t.next) {
      std::copy(a, a + dstW, out);
      continue;
    }
    const uint32_t *b = sourceRow(src, srcW, t.index + 1, (t.index + 1) & 1);
    for (int x = 0; x < dstW; ++x) out[x] = mixColours(a[x], b[x], t.next);
  }
}

}  // namespace platform
