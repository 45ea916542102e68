// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hosts/browser_presenter.h"

#include <emscripten.h>

#include <algorithm>
#include <iterator>

#include "platform/framebuffer.h"
#include "platform/hosts/window_picture.h"
#include "platform/mouse.h"

namespace platform {

namespace {

// Shows w x h pixels of RGBA on the canvas.
EM_JS(void, jsPresent, (const uint8_t *rgba, int w, int h),
      { Module.owlPresent(HEAPU8.subarray(rgba, rgba + w * h * 4), w, h); });

}  // namespace

void BrowserPresenter::open() {
  exposed_ = true;
  lastPresentUs_ = INT64_MIN / 2;
}

bool BrowserPresenter::presentWanted() const {
  const Framebuffer &fb = screen();
  return fb.width > 0 && (exposed_ || fb.generation != shownGeneration_ ||
                          mouseDriver().pointerGeneration() != shownPointer_);
}

void BrowserPresenter::present(Host &host) {
  const Framebuffer &fb = screen();
  const size_t count = size_t(fb.width) * fb.height;
  if (fb.pixels.size() < count) return;
  uint32_t lut[256];
  const int colours = std::clamp(fb.colours, 1, 256);
  for (int i = 0; i < 256; ++i) {
    const uint32_t rgb = displayedRgb(fb, uint8_t(i % colours));
    // RGBA bytes in memory order, as ImageData holds them.
    lut[i] = 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
  }
  rgba_.resize(count);
  for (size_t i = 0; i < count; ++i) rgba_[i] = lut[fb.pixels[i]];
  const MouseDriver &mouse = mouseDriver();
  if (mouse.pointerVisible()) drawPointer(fb.width, fb.height, mouse.x(), mouse.y());
  jsPresent(reinterpret_cast<const uint8_t *>(rgba_.data()), fb.width, fb.height);
  shownGeneration_ = fb.generation;
  shownPointer_ = mouse.pointerGeneration();
  exposed_ = false;
  lastPresentUs_ = host.nowUs();
}

void BrowserPresenter::drawPointer(int w, int h, int x, int y) {
  for (int row = 0; row < int(std::size(kPointerArrow)); ++row) {
    for (int col = 0; kPointerArrow[row][col]; ++col) {
      const char shade = kPointerArrow[row][col];
      const int px = x + col, py = y + row;
      if (shade == '.' || px < 0 || py < 0 || px >= w || py >= h) continue;
      rgba_[size_t(py) * w + px] = shade == 'o' ? 0xFF000000u : 0xFFFFFFFFu;
    }
  }
}

}  // namespace platform
