// SPDX-License-Identifier: GPL-3.0-or-later
// The window host's clock: microseconds on the steady clock since the host
// started. The audio thread reads it too, to line the sound up with it.
//
// Made `slept`, the clock instead moves only by what the host's waits ask to
// sleep, however long the machine takes to wake them: how long a wait holds
// the caller is then the same on a busy machine as on an idle one (for the
// tests, which may not depend on the machine's load).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace platform {

class WindowClock {
 public:
  explicit WindowClock(bool slept = false) : slept_(slept) {}

  int64_t nowUs() const {
    if (slept_) return sleptUs_.load(std::memory_order_relaxed);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start_)
        .count();
  }

  // Told after each sleep of the host how long it was asked to last.
  void slept(int64_t us) {
    if (slept_) sleptUs_.fetch_add(us, std::memory_order_relaxed);
  }

 private:
  bool slept_;
  std::atomic<int64_t> sleptUs_{0};
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace platform
