// SPDX-License-Identifier: GPL-3.0-or-later
// The browser host's screen: the framebuffer in its colours, with the mouse
// pointer over it, handed to the page, which scales it to its canvas.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "platform/host.h"

namespace platform {

class BrowserPresenter {
 public:
  // The screen opened: the next wait shows it.
  void open();
  // The picture or the pointer changed since the last present (or the
  // screen was just opened).
  bool presentWanted() const;
  // The stored colour indices in their colours, with the pointer over them
  // (never in the framebuffer itself), at the framebuffer's size; the host's
  // clock once it is shown is the time of this present.
  void present(Host &host);
  int64_t lastPresentUs() const { return lastPresentUs_; }

 private:
  void drawPointer(int w, int h, int x, int y);

  bool exposed_ = false;
  uint64_t shownGeneration_ = 0;
  uint64_t shownPointer_ = 0;
  int64_t lastPresentUs_ = INT64_MIN / 2;
  std::vector<uint32_t> rgba_;
};

}  // namespace platform
