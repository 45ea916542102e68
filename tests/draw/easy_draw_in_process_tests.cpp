// SPDX-License-Identifier: GPL-3.0-or-later
// Easy Draw called in-process on a fake host whose mouse reports what the
// scripted hosts cannot: several conditions in one report, as a real mouse
// gives them when it moves and clicks within one interrupt.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "draw/easy_draw.h"
#include "platform/bgi.h"
#include "platform/dosfile.h"
#include "platform/framebuffer.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/pace.h"
#include "program/startup.h"
#include "support/fake_host.h"
#include "support/headless_run.h"

namespace {

namespace btn = platform::mouse_button;

// The fake host with a mouse: each step is the driver's news at a set time.
// It also keeps a copy of the screen as it is at snapshotAtMs.
class MouseFakeHost : public testing_support::FakeHost {
 public:
  struct Step {
    int64_t atMs;
    int x, y, buttons;
    bool moved;
  };
  std::vector<Step> steps;
  int64_t snapshotAtMs = INT64_MAX / 1000;
  std::vector<uint8_t> snapshot;
  bool pointerVisibleAtSnapshot = false;

  void waitUntil(int64_t deadlineUs, bool wakeOnKey) override {
    const uint64_t calls = platform::mouseDriver().handlerCalls();
    for (;;) {
      while (!steps.empty() && steps.front().atMs * 1000 <= nowUs()) {
        const Step s = steps.front();
        steps.erase(steps.begin());
        platform::mouseDriver().update(s.x, s.y, s.buttons, s.moved);
      }
      if (snapshot.empty() && nowUs() >= snapshotAtMs * 1000) {
        snapshot = platform::screen().pixels;
        pointerVisibleAtSnapshot = platform::mouseDriver().pointerVisible();
      }
      if (wakeOnKey && platform::mouseDriver().handlerCalls() != calls) return;
      int64_t next = std::min(deadlineUs, snapshot.empty() ? snapshotAtMs * 1000 : INT64_MAX);
      if (!steps.empty()) next = std::min(next, steps.front().atMs * 1000);
      if (next == deadlineUs) return FakeHost::waitUntil(deadlineUs, wakeOnKey);
      FakeHost::waitUntil(next, wakeOnKey);
      if (wakeOnKey && !platform::typeAhead().empty()) return;
    }
  }
};

class EasyDrawInProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setHost(&host_);
    platform::setDrawingSpeed(0);
    platform::setDataDir(testing_support::quietDataDir());
    owl::startUp();
    platform::mouseDriver().setPresent(true);
    bgi::setviewport(0, 0, bgi::getmaxx() - 1, bgi::getmaxy(), 1);
  }
  void TearDown() override {
    owl::shutDown();
    platform::mouseDriver().setPresent(false);
    platform::setDrawingSpeed(1);
    platform::setHost(nullptr);
  }
  uint8_t at(int x, int y) const { return host_.snapshot[size_t(y) * 640 + x]; }
  MouseFakeHost host_;
};

TEST_F(EasyDrawInProcess, ReportsOfSeveralConditionsAreIgnored) {
  host_.steps = {
      {100, 100, 100, 0, true},           // moved: the pen is up
      {200, 120, 120, btn::kLeft, true},  // moved and left pressed: ignored
      {300, 140, 120, btn::kLeft, true},  // moved with the left button: places the pen
      {400, 160, 120, btn::kLeft, true},  // draws from (140, 120) to (160, 120)
      {500, 200, 200, 0, true},           // moved and left released: ignored
      {600, 200, 220, btn::kLeft, true},  // moved and pressed: ignored, the pen stays down
      {700, 220, 220, btn::kLeft, true},  // so this draws from (160, 120)
  };
  host_.snapshotAtMs = 800;
  host_.typeAt(900, 27, platform::scan::kEsc);
  owl::easyDraw();

  ASSERT_FALSE(host_.snapshot.empty());
  EXPECT_EQ(at(120, 120), 0) << "no press plotted";
  EXPECT_EQ(at(130, 120), 0) << "the pen was placed at 140, not 120";
  for (int x = 140; x <= 160; ++x) EXPECT_EQ(at(x, 120), 14) << x;
  EXPECT_EQ(at(220, 220), 14);
  EXPECT_EQ(at(190, 170), 14) << "the line from (160, 120) to (220, 220)";
  EXPECT_EQ(at(200, 200), 0);
  EXPECT_TRUE(host_.pointerVisibleAtSnapshot);

  // Leaving: pointer hidden, handler removed, screen cleared.
  EXPECT_FALSE(platform::mouseDriver().pointerVisible());
  const uint64_t calls = platform::mouseDriver().handlerCalls();
  platform::mouseDriver().update(10, 10, btn::kLeft, true);
  EXPECT_EQ(platform::mouseDriver().handlerCalls(), calls);
  EXPECT_EQ(platform::screen().pixels[size_t(220) * 640 + 220], 0);
}

}  // namespace
