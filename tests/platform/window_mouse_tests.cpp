// SPDX-License-Identifier: GPL-3.0-or-later
// The window host's mouse: SDL mouse and touch events mapped through the
// letterboxed picture to the mouse driver's reports, the touch gestures, and
// the pointer drawn over the shown picture but never into the framebuffer.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "mouse_reports.h"
#include "platform/framebuffer.h"
#include "platform/hosts/hosts.h"
#include "platform/hosts/window_mouse.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "window_support.h"

namespace {

namespace ev = platform::mouse_event;
namespace btn = platform::mouse_button;

using mouse_reports::recordReport;
using mouse_reports::Report;
using mouse_reports::reports;

// A fresh driver with every condition reported.
void listen() {
  reports.clear();
  platform::MouseDriver &d = platform::mouseDriver();
  d.reset();
  d.install(0x7F, recordReport);
}

SDL_Event motion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event button(bool down, Uint8 b, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.which = which;
  e.button.button = b;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// The wide window (window_support.h), its picture between black bars.
platform::WindowView wideView() {
  platform::WindowView v;
  v.outW = v.winW = window_test::kWideWindowW;
  v.outH = v.winH = window_test::kWideWindowH;
  v.picture = platform::pictureRect(v.winW, v.winH);
  v.fbW = 640;
  v.fbH = 350;
  return v;
}

TEST(WindowMouse, PositionsGoThroughTheLetterboxToFramebufferPixels) {
  platform::mouseDriver().setPresent(true);
  listen();
  platform::WindowMouse mouse;
  platform::WindowView v = wideView();
  ASSERT_EQ(v.picture.x, 167);
  ASSERT_EQ(v.picture.w, 666);
  const struct {
    int winX, winY, x, y;
  } cases[] = {
      {167, 0, 0, 0},       {832, 499, 639, 349}, {499, 250, 319, 175},
      {500, 250, 320, 175}, {10, 250, 0, 175},    {990, 10, 639, 7},
  };
  for (const auto &c : cases) {
    mouse.handle(motion(c.winX, c.winY), v);
    EXPECT_EQ(reports.back(), (Report{ev::kMoved, 0, c.x, c.y})) << c.winX << "," << c.winY;
  }
  // A move within the same framebuffer pixel is no news.
  const size_t n = reports.size();
  mouse.handle(motion(990, 11), v);
  EXPECT_EQ(reports.size(), n);
  // Buttons: a press where the pointer is is one condition; a press elsewhere
  // moves there in the same report.
  mouse.handle(button(true, SDL_BUTTON_LEFT, 990, 11), v);
  mouse.handle(button(true, SDL_BUTTON_RIGHT, 500, 250), v);
  mouse.handle(button(false, SDL_BUTTON_LEFT, 500, 250), v);
  mouse.handle(button(false, SDL_BUTTON_RIGHT, 500, 250), v);
  EXPECT_EQ(
      std::vector<Report>(reports.begin() + n, reports.end()),
      (std::vector<Report>{{ev::kLeftPressed, btn::kLeft, 639, 7},
                           {ev::kMoved | ev::kRightPressed, btn::kLeft | btn::kRight, 320, 175},
                           {ev::kLeftReleased, btn::kRight, 320, 175},
                           {ev::kRightReleased, 0, 320, 175}}));
  // On a high-density display the window's coordinates are half the pixels.
  v.winW = 500;
  v.winH = 250;
  mouse.handle(motion(84, 0), v);
  EXPECT_EQ(reports.back(), (Report{ev::kMoved, 0, 0, 0}));
  mouse.handle(motion(250, 125), v);
  EXPECT_EQ(reports.back(), (Report{ev::kMoved, 0, 320, 175}));
}

// One finger is the left button; a further finger holds the right button.
TEST(WindowMouse, TouchesDrawAsTheLeftButtonAndASecondFingerStepsAsTheRight) {
  platform::mouseDriver().setPresent(true);
  listen();
  platform::WindowMouse mouse;
  platform::WindowView v;
  v.outW = v.winW = 800;
  v.outH = v.winH = 600;
  v.picture = platform::pictureRect(800, 600);
  v.fbW = 640;
  v.fbH = 350;
  const int L = btn::kLeft, R = btn::kRight;
  const struct {
    SDL_Event e;
    std::vector<Report> want;
  } steps[] = {
      // Draw with one finger, tap a second one meanwhile, lift.
      {finger(SDL_FINGERDOWN, 1, 0.25f, 0.25f),
       {{ev::kMoved, 0, 160, 87}, {ev::kLeftPressed, L, 160, 87}}},
      {finger(SDL_FINGERMOTION, 1, 0.5f, 0.5f), {{ev::kMoved, L, 320, 175}}},
      {finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f), {{ev::kRightPressed, L | R, 320, 175}}},
      {finger(SDL_FINGERMOTION, 2, 0.8f, 0.9f), {}},  // the second finger does not move the pen
      {finger(SDL_FINGERUP, 2, 0.8f, 0.9f), {{ev::kRightReleased, L, 320, 175}}},
      {finger(SDL_FINGERMOTION, 1, 0.5f, 0.75f), {{ev::kMoved, L, 320, 262}}},
      {finger(SDL_FINGERUP, 1, 0.5f, 0.75f), {{ev::kLeftReleased, 0, 320, 262}}},
      // A two-finger tap: the right press comes while the pen is down.
      {finger(SDL_FINGERDOWN, 3, 0.25f, 0.25f),
       {{ev::kMoved, 0, 160, 87}, {ev::kLeftPressed, L, 160, 87}}},
      {finger(SDL_FINGERDOWN, 4, 0.3f, 0.25f), {{ev::kRightPressed, L | R, 160, 87}}},
      {finger(SDL_FINGERUP, 3, 0.25f, 0.25f), {{ev::kLeftReleased, R, 160, 87}}},
      // A finger landing while only the second is down does not become the pen.
      {finger(SDL_FINGERDOWN, 5, 0.7f, 0.7f), {}},
      {finger(SDL_FINGERUP, 4, 0.3f, 0.25f), {}},
      {finger(SDL_FINGERUP, 5, 0.7f, 0.7f), {{ev::kRightReleased, 0, 160, 87}}},
      // SDL's mouse events made from touches are not counted twice.
      {motion(10, 10, SDL_TOUCH_MOUSEID), {}},
      {button(true, SDL_BUTTON_LEFT, 10, 10, SDL_TOUCH_MOUSEID), {}},
      {finger(SDL_FINGERUP, 9, 0.1f, 0.1f), {}},  // a finger never seen going down
  };
  int i = 0;
  for (const auto &s : steps) {
    reports.clear();
    mouse.handle(s.e, v);
    EXPECT_EQ(reports, s.want) << "step " << i;
    ++i;
  }
}

// The host itself on SDL's offscreen driver, with events pushed into SDL's queue.
class WindowHostMouse : public window_test::WindowHostFixture {
 protected:
  WindowHostMouse() { background = 1; }
  void opened() override {
    SDL_SetWindowSize(SDL_GetWindowFromID(1), 640, 480);  // a 640 x 480 picture, no bars
    host->waitUntil(host->nowUs() + 20000, false);
    listen();
  }
  void TearDown() override {
    platform::mouseDriver().reset();
    platform::mouseDriver().setPresent(false);
    WindowHostFixture::TearDown();
  }

  // The shown pixel at window (x, y) as 0xRRGGBB.
  static uint32_t shown(int x, int y) { return window_test::windowPixel(x, y); }
};

TEST_F(WindowHostMouse, AReportWakesAKeyWaitAndTouchesArriveAsTheLeftButton) {
  SDL_Event e = motion(320, 240);
  SDL_PushEvent(&e);
  host->waitUntil(INT64_MAX, true);  // returns: the handler had a report
  EXPECT_EQ(reports, (std::vector<Report>{{ev::kMoved, 0, 320, 175}}));
  EXPECT_TRUE(platform::typeAhead().empty());

  reports.clear();
  e = finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
  SDL_PushEvent(&e);
  host->waitUntil(INT64_MAX, true);
  EXPECT_EQ(reports, (std::vector<Report>{{ev::kMoved, 0, 160, 175},
                                          {ev::kLeftPressed, btn::kLeft, 160, 175}}));
  // Events that report nothing the handler asked for do not end the wait.
  platform::mouseDriver().install(ev::kLeftPressed, recordReport);
  reports.clear();
  e = finger(SDL_FINGERUP, 7, 0.25f, 0.5f);
  SDL_PushEvent(&e);
  const int64_t start = host->nowUs();
  host->waitUntil(start + 50000, true);
  EXPECT_GE(host->nowUs(), start + 50000);
  EXPECT_TRUE(reports.empty());
}

// The pointer's tip at framebuffer (100, 100); on a 640 x 480 picture a
// framebuffer row is 480 / 350 window rows, so row 105 of the framebuffer is
// window row 144. There the arrow is outlined at column 100 and white at 102.
TEST_F(WindowHostMouse, PointerIsDrawnOverThePictureNeverIntoTheFramebuffer) {
  SDL_Event e = motion(100, 138);  // window row 138 is framebuffer row 100
  SDL_PushEvent(&e);
  host->waitUntil(host->nowUs() + 40000, false);
  ASSERT_EQ(std::make_pair(platform::mouseDriver().x(), platform::mouseDriver().y()),
            std::make_pair(100, 100));
  EXPECT_EQ(shown(102, 144), 0x0000AAu) << "hidden after a reset";

  platform::showPointer();
  host->waitUntil(host->nowUs() + 40000, false);
  EXPECT_EQ(shown(102, 144), 0xFFFFFFu);
  EXPECT_EQ(shown(100, 144), 0x000000u);
  EXPECT_EQ(shown(120, 144), 0x0000AAu);
  for (uint8_t p : fb->pixels) ASSERT_EQ(p, 0) << "the framebuffer holds no pointer";

  platform::hidePointer();
  platform::hidePointer();
  platform::showPointer();  // still hidden: one hide is not yet balanced
  host->waitUntil(host->nowUs() + 40000, false);
  EXPECT_EQ(shown(102, 144), 0x0000AAu);
  platform::showPointer();
  host->waitUntil(host->nowUs() + 40000, false);
  EXPECT_EQ(shown(102, 144), 0xFFFFFFu);
}

TEST_F(WindowHostMouse, NoMouseOptionMakesDetectionFail) {
  host->finish(0);
  options.noMouse = true;
  start();
  EXPECT_EQ(platform::resetMouse(), 0);
  SDL_Event e = motion(320, 240);
  SDL_PushEvent(&e);
  host->waitUntil(host->nowUs() + 30000, true);
  EXPECT_TRUE(reports.empty());
}

}  // namespace
