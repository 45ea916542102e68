// SPDX-License-Identifier: GPL-3.0-or-later
// The window host's clock: microseconds on the steady clock since the host
// started. The audio thread reads it too, to line the sound up with it.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

class WindowClock {
 public:
  int64_t nowUs() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start_)
        .count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace platform
