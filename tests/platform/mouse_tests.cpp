// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse driver: detection, pointer nesting, ranges, reports and their
// bits, and the headless script's mouse lines.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "headless_fake.h"
#include "mouse_reports.h"
#include "platform/hosts/script.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/timing.h"

namespace {

using platform::MouseDriver;
namespace ev = platform::mouse_event;
namespace btn = platform::mouse_button;

using mouse_reports::recordReport;
using mouse_reports::Report;
using mouse_reports::reports;

class Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    reports.clear();
    d.setPresent(true);
    ASSERT_EQ(d.reset(), 2);
  }
  MouseDriver d;
};

TEST(MouseDriverAbsent, ResetFindsNoMouseAndReportsAreDropped) {
  MouseDriver d;
  EXPECT_EQ(d.reset(), 0);
  d.install(15, recordReport);
  d.show();
  reports.clear();
  EXPECT_FALSE(d.update(10, 10, btn::kLeft, true));
  EXPECT_TRUE(reports.empty());
  EXPECT_FALSE(d.pointerVisible());
}

TEST_F(Driver, ShowAndHideNest) {
  // After a reset the pointer is hidden once: one show makes it visible.
  const struct {
    char op;  // 's' show, 'h' hide, 'r' reset
    bool visible;
  } steps[] = {{'s', true},  {'s', true},  {'h', false}, {'s', true},  {'h', false},
               {'h', false}, {'s', false}, {'s', true},  {'r', false}, {'s', true}};
  for (const auto &step : steps) {
    const uint64_t before = d.pointerGeneration();
    const bool was = d.pointerVisible();
    if (step.op == 's') d.show();
    if (step.op == 'h') d.hide();
    if (step.op == 'r') d.reset();
    EXPECT_EQ(d.pointerVisible(), step.visible) << step.op;
    // The host redraws exactly when the visibility changed.
    EXPECT_EQ(d.pointerGeneration() != before, was != step.visible) << step.op;
  }
}

// The buttons stay as the hand holds them: one held through the reset is
// still down after it, and letting go of it is a release.
TEST_F(Driver, ResetPutsThePointerAtTheCentreWithTheWholeScreenAsRange) {
  d.setXRange(3, 636);
  d.install(15, recordReport);
  d.update(10, 10, btn::kLeft, true);
  reports.clear();
  d.reset();
  EXPECT_EQ(std::make_pair(d.x(), d.y()), std::make_pair(320, 175));  // no screen: 640 x 350
  EXPECT_EQ(std::make_pair(d.xMin(), d.xMax()), std::make_pair(0, 639));
  EXPECT_EQ(d.buttons(), btn::kLeft);
  EXPECT_FALSE(d.handlerInstalled()) << "the reset removed the handler";
  d.update(5, 5, btn::kLeft, true);
  EXPECT_TRUE(reports.empty()) << "the reset removed the handler";
  d.install(0x7F, recordReport);
  d.update(5, 5, 0, false);
  EXPECT_EQ(reports, (std::vector<Report>{{ev::kLeftReleased, 0, 5, 5}}));
}

TEST_F(Driver, RangesKeepThePointerInside) {
  d.install(ev::kMoved, recordReport);
  d.setXRange(3, 636);
  d.setYRange(334, 15);  // either way round
  EXPECT_EQ(std::make_pair(d.yMin(), d.yMax()), std::make_pair(15, 334));
  const struct {
    int x, y, wantX, wantY;
  } moves[] = {{0, 0, 3, 15},      {-50, 200, 3, 200},   {700, 400, 636, 334}, {636, 334, 636, 334},
               {100, 14, 100, 15}, {637, 335, 636, 334}, {320, 175, 320, 175}};
  for (const auto &m : moves) {
    d.update(m.x, m.y, 0, true);
    EXPECT_EQ(reports.back(), (Report{ev::kMoved, 0, m.wantX, m.wantY})) << m.x << "," << m.y;
    EXPECT_EQ(std::make_pair(d.x(), d.y()), std::make_pair(m.wantX, m.wantY));
  }
  // A narrower range moves the pointer into it at once.
  d.setXRange(400, 500);
  EXPECT_EQ(d.x(), 400);
}

TEST_F(Driver, EachChangeIsOneReportWithItsConditionBits) {
  d.install(0x7F, recordReport);
  d.update(10, 10, 0, true);
  d.update(10, 10, btn::kLeft, false);
  d.update(20, 30, btn::kLeft | btn::kRight, true);   // moved and right pressed together
  d.update(20, 30, btn::kLeft | btn::kRight, false);  // nothing changed: no report
  d.update(20, 30, btn::kMiddle, false);              // both released and middle pressed together
  d.update(20, 30, 0, false);
  EXPECT_EQ(reports,
            (std::vector<Report>{
                {ev::kMoved, 0, 10, 10},
                {ev::kLeftPressed, btn::kLeft, 10, 10},
                {ev::kMoved | ev::kRightPressed, btn::kLeft | btn::kRight, 20, 30},
                {ev::kLeftReleased | ev::kRightReleased | ev::kMiddlePressed, btn::kMiddle, 20, 30},
                {ev::kMiddleReleased, 0, 20, 30},
            }));
}

TEST_F(Driver, OnlyConditionsInTheMaskAreReported) {
  d.install(ev::kMoved | ev::kLeftPressed | ev::kLeftReleased | ev::kRightPressed, recordReport);
  d.update(0, 0, btn::kRight, false);
  d.update(0, 0, 0, false);          // right released: not in the mask
  d.update(5, 5, btn::kLeft, true);  // both in the mask
  d.update(6, 5, 0, true);           // moved and left released
  d.update(6, 5, btn::kRight, false);
  d.update(7, 5, 0, true);  // the release is not reported, the move is
  EXPECT_EQ(reports, (std::vector<Report>{
                         {ev::kRightPressed, btn::kRight, 0, 0},
                         {ev::kMoved | ev::kLeftPressed, btn::kLeft, 5, 5},
                         {ev::kMoved | ev::kLeftReleased, 0, 6, 5},
                         {ev::kRightPressed, btn::kRight, 6, 5},
                         {ev::kMoved, 0, 7, 5},
                     }));
  // The driver's state follows the hardware whether or not the handler hears of it.
  reports.clear();
  d.install(0, recordReport);
  d.update(50, 60, btn::kLeft, true);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(d.buttons(), btn::kLeft);
}

TEST(MouseScript, LinesParseToActionsAndBadOnesAreNamed) {
  std::string error;
  auto s = platform::parseScript("mouse move 12 345\nwait 5\nMouse Down LEFT\nmouse up right\n",
                                 '\n', "input line", &error);
  ASSERT_TRUE(s) << error;
  ASSERT_EQ(s->events.size(), 3u);
  ASSERT_TRUE(s->events[0].mouse && s->events[1].mouse && s->events[2].mouse);
  EXPECT_EQ(s->events[0].mouse->kind, platform::MouseAction::Move);
  EXPECT_EQ(std::make_pair(s->events[0].mouse->x, s->events[0].mouse->y), std::make_pair(12, 345));
  EXPECT_EQ(s->events[1].mouse->kind, platform::MouseAction::Down);
  EXPECT_EQ(s->events[1].mouse->button, btn::kLeft);
  EXPECT_EQ(s->events[1].atMs, 5);
  EXPECT_EQ(s->events[2].mouse->kind, platform::MouseAction::Up);
  EXPECT_EQ(s->events[2].mouse->button, btn::kRight);

  for (const char *bad : {"mouse", "mouse move 1", "mouse move -1 2", "mouse move 1 2 3",
                          "mouse down middle", "mouse up", "mouse click left", "mouse move a b"}) {
    error.clear();
    EXPECT_FALSE(platform::parseScript(bad, ';', "--keys event", &error)) << bad;
    EXPECT_NE(error.find("--keys event 1: "), std::string::npos) << error;
  }
}

// The headless host: each line is one report at its instant and wakes a wait
// for a key; of the reports at one instant the program finds only the last;
// a condition outside the mask neither reports nor wakes.
TEST(MouseHeadless, ReportsWakeTheWaitAndTheLastOfAnInstantIsKept) {
  std::vector<Report> seen;
  std::vector<int64_t> seenAtMs;
  auto run = headless_test::runFake(
      "wait 100; mouse move 40 50; wait 100; mouse down left; mouse move 60 70; mouse down right;"
      "wait 100; mouse up left; wait 50; mouse up right; wait 50; key x",
      [&] {
        ASSERT_EQ(platform::resetMouse(), 2);
        platform::installMouseHandler(15, platform::storeMouseReport);
        platform::MouseState &m = platform::mouseState();
        for (;;) {
          m.lastEvent = 0;
          platform::waitForMouseEventOrKey();
          seen.push_back({m.lastEvent, m.buttons, m.x, m.y});
          seenAtMs.push_back(platform::nowMs());
          if (platform::keyWaiting()) platform::readKey();
        }
      });
  EXPECT_TRUE(run.quit) << "the used-up script ends the wait";
  const int b13 = btn::kLeft | btn::kRight;
  EXPECT_EQ(seen, (std::vector<Report>{{ev::kMoved, 0, 40, 50},
                                       {ev::kRightPressed, b13, 60, 70},
                                       {ev::kLeftReleased, btn::kRight, 60, 70},
                                       {0, btn::kRight, 60, 70}}));
  EXPECT_EQ(seenAtMs, (std::vector<int64_t>{100, 200, 300, 400}));
  std::vector<Report> logged;
  for (const auto &l : run.log)
    if (l.ev == "mouse")
      logged.push_back(
          {int(l.num("event")), int(l.num("buttons")), int(l.num("x")), int(l.num("y"))});
  EXPECT_EQ(logged, (std::vector<Report>{{ev::kMoved, 0, 40, 50},
                                         {ev::kLeftPressed, btn::kLeft, 40, 50},
                                         {ev::kMoved, btn::kLeft, 60, 70},
                                         {ev::kRightPressed, b13, 60, 70},
                                         {ev::kLeftReleased, btn::kRight, 60, 70}}));
}

TEST(MouseHeadless, NoMouseOptionMakesDetectionFailAndDropsTheLines) {
  platform::Options options;
  options.keys = "mouse move 1 1; mouse down left; wait 10; key x";
  options.noMouse = true;
  int found = -1;
  auto run = headless_test::runFake(options, [&] {
    found = platform::resetMouse();
    platform::installMouseHandler(15, platform::storeMouseReport);
    platform::mouseState().lastEvent = 0;
    platform::waitForMouseEventOrKey();
  });
  EXPECT_EQ(found, 0);
  EXPECT_FALSE(run.quit);
  EXPECT_EQ(run.endUs / 1000, 10) << "only the key ended the wait";
  for (const auto &l : run.log) EXPECT_NE(l.ev, "mouse");
}

}  // namespace
