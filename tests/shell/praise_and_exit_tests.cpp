// SPDX-License-Identifier: GPL-3.0-or-later
// The reward screen and the exit question, called in-process on an EGA
// screen with keys typed at set times on a virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dosfile.h"
#include "shell/praise.h"
#include "shell_fixture.h"
#include "support/headless_run.h"

namespace {

using shell_test::SharedScreens;

TEST_F(SharedScreens, PraiseTonesRiseThenWayToGoIsShownSaidAndWipedOut) {
  for (int voice : {1, 0}) {
    SCOPED_TRACE(voice ? "voice on" : "voice off");
    host_.events.clear();
    owl::state().voiceFlag = voice == 1;
    platform::setDataDir(testing_support::quietDataDir());
    if (voice == 1) owl::openSoundLibrary("alphabet.slb");
    bgi::setviewport(0, 0, 639, 349, 1);
    bgi::settextjustify(bgi::LEFT_TEXT, bgi::TOP_TEXT);
    const int64_t start = host_.nowUs();
    owl::praise();

    // 0 Hz (n = 50) is no request; then 100 Hz up to 5000 Hz in steps of
    // 100, silence, and the waits around the spoken clip.
    std::vector<std::string> expected;
    if (voice == 1)
      for (int hz = 100; hz <= 5000; hz += 100)
        expected.push_back("tone \"hz\":" + std::to_string(hz));
    expected.push_back("nosound");
    expected.push_back("wait \"ms\":1000");
    if (voice == 1) expected.push_back("clip \"name\":\"WAYTOGO\",\"bytes\":64");
    expected.push_back("wait \"ms\":2000");
    expected.push_back("wait \"ms\":500");
    EXPECT_EQ(eventLines({"tone", "nosound", "wait", "clip"}), expected);
    EXPECT_GE(host_.nowUs() - start, 3'500'000);

    // Left behind: a blue background, drawing colour 0, and a cleared
    // screen on which the last "WAY TO GO" in colour 0 leaves no trace.
    EXPECT_EQ(bgi::getbkcolor(), 1);
    EXPECT_EQ(bgi::getcolor(), 0);
    const auto &px = platform::screen().pixels;
    int nonZero = 0;
    for (int y = 0; y < 350; ++y)
      for (int x = 0; x < 640; ++x) nonZero += px[size_t(y) * 640 + x] != 0;
    EXPECT_EQ(nonZero, 0);
    if (voice == 1) owl::closeSoundLibrary();
  }
}

// Keeps the screen as it stands before "WAY TO GO" is first drawn (the wait
// of one second) and with it shown (the wait of two seconds).
class WayToGoCamera : public testing_support::FakeHost {
 public:
  void logEvent(const char *ev, const platform::LogFields &fields) override {
    FakeHost::logEvent(ev, fields);
    if (std::string(ev) != "wait") return;
    if (fields.json() == "\"ms\":1000") before = platform::screen().pixels;
    if (fields.json() == "\"ms\":2000") shot = platform::screen().pixels;
  }
  std::vector<uint8_t> before, shot;
};

// "WAY TO GO" is drawn at the largest size, up to the caller's but never
// below a readable 4, that lies inside the screen's width and the caller's
// viewport; the caller's size comes back afterwards. Each case is compared
// with the words drawn at the size expected (72 pixels wide per size step)
// over the ellipses.
TEST_F(SharedScreens, PraiseWordsTakeTheLargestSizeThatFits) {
  struct Case {
    const char *name;
    int left, top, right, bottom, horiz, callerSize, expectedSize;
  };
  const Case cases[] = {
      // An activity's frame (15..624): 9 x 72 = 648 is too wide, 576 fits.
      {"activity frame, size 10", 15, 26, 624, 340, bgi::CENTER_TEXT, 10, 8},
      {"whole screen, size 10", 0, 0, 639, 349, bgi::CENTER_TEXT, 10, 8},
      {"whole screen, size 8", 0, 0, 639, 349, bgi::CENTER_TEXT, 8, 8},
      {"size 5 stays", 0, 0, 639, 349, bgi::CENTER_TEXT, 5, 5},
      {"size 3 grows to readable", 0, 0, 639, 349, bgi::CENTER_TEXT, 3, 4},
      {"size 1 grows to readable", 0, 0, 639, 349, bgi::CENTER_TEXT, 1, 4},
      // Readable but too wide for a viewport ending 100 columns right of the
      // centre: as large as fits there (2 x 72 = 144 wide).
      {"size 1 in a narrow viewport", 0, 0, 419, 349, bgi::CENTER_TEXT, 1, 2},
      // Left-justified from x = 319: 321 columns remain, 4 x 72 = 288 fits.
      {"left justified, size 10", 0, 0, 639, 349, bgi::LEFT_TEXT, 10, 4},
  };
  owl::state().voiceFlag = false;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WayToGoCamera camera;
    platform::setHost(&camera);
    bgi::setviewport(0, 0, 639, 349, 1);
    bgi::setbkcolor(0);
    bgi::clearviewport();
    bgi::setviewport(c.left, c.top, c.right, c.bottom, 1);
    bgi::settextjustify(c.horiz, bgi::CENTER_TEXT);
    bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, c.callerSize);
    owl::praise();
    platform::setHost(&host_);
    bgi::textsettingstype after;
    bgi::gettextsettings(&after);
    EXPECT_EQ(after.charsize, c.callerSize);

    // The words at the expected size on a cleared box (the ellipses are
    // cleared behind them), compared over that box.
    ASSERT_EQ(camera.before.size(), platform::screen().pixels.size());
    platform::screen().pixels = camera.before;
    bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, c.expectedSize);
    const int width = bgi::textwidth("WAY TO GO"), height = bgi::textheight("WAY TO GO");
    const int x = owl::state().centreX, y = owl::state().centreY;
    const int left = c.horiz == bgi::CENTER_TEXT ? x - width / 2 : x, top = y - height / 2;
    bgi::setfillstyle(bgi::SOLID_FILL, 0);
    bgi::bar(left, top, left + width - 1, top + height - 1);
    bgi::setcolor(15);
    bgi::outtextxy(x, y, "WAY TO GO");
    EXPECT_NE(platform::screen().pixels, camera.before);
    bgi::viewporttype v;
    bgi::getviewsettings(&v);
    const auto &px = platform::screen().pixels;
    int differing = 0;
    for (int row = std::max(0, v.top + top); row < std::min(350, v.top + top + height); ++row)
      for (int col = std::max(0, v.left + left); col < std::min(640, v.left + left + width);
           ++col) {
        const size_t i = size_t(row) * 640 + col;
        differing += px[i] != camera.shot[i];
      }
    EXPECT_EQ(differing, 0);
  }
}

struct Answer {
  const char *name;
  std::vector<platform::KeyStroke> keys;  // typed one second apart
  char activityKey, menuKey;              // afterwards (both were Esc before)
  int leftWaiting;                        // the code still to be read, or -1
};

void PrintTo(const Answer &a, std::ostream *os) {
  *os << a.name;
}

class ExitAnswer : public SharedScreens, public ::testing::WithParamInterface<Answer> {};

TEST_P(ExitAnswer, LeavesTheKeysAndTheScreenAsTheyShouldBe) {
  const Answer &a = GetParam();
  owl::SharedState &st = owl::state();
  st.activityKey = owl::kEsc;
  st.menuKey = owl::kEsc;
  // Something under the box, and text settings the question must give back.
  for (int y = 0; y < 350; y += 7) {
    bgi::setcolor(1 + y % 14);
    bgi::line(0, y, 639, 349 - y);
  }
  bgi::settextjustify(bgi::RIGHT_TEXT, bgi::BOTTOM_TEXT);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::VERT_DIR, 3);
  const std::vector<uint8_t> before = platform::screen().pixels;

  // A key typed before the question is dropped, not taken as the answer.
  platform::typeAhead().push({'y', 0x15});
  int64_t at = 1000;
  for (const auto &k : a.keys) host_.typeAt(at += 1000, k.ascii, k.scan);
  owl::confirmExit();

  EXPECT_EQ(st.activityKey, a.activityKey);
  EXPECT_EQ(st.menuKey, a.menuKey);
  if (a.leftWaiting < 0) {
    EXPECT_FALSE(platform::keyWaiting());
  } else {
    ASSERT_TRUE(platform::keyWaiting());
    EXPECT_EQ(platform::readKey(), a.leftWaiting);
  }
  EXPECT_TRUE(platform::screen().pixels == before) << "the screen under the box comes back";
  bgi::textsettingstype t;
  bgi::gettextsettings(&t);
  EXPECT_EQ(t.horiz, bgi::RIGHT_TEXT);
  EXPECT_EQ(t.vert, bgi::BOTTOM_TEXT);
  EXPECT_EQ(t.direction, bgi::VERT_DIR);
  EXPECT_EQ(t.charsize, 3);
  EXPECT_EQ(bgi::getcolor(), 15);
}

constexpr platform::KeyStroke kF1Key{0, platform::scan::kF1}, kCtrlYKey{25, 0x15};

INSTANTIATE_TEST_SUITE_P(
    Keys, ExitAnswer,
    ::testing::Values(Answer{"y", {{'y', 0x15}}, owl::kEsc, owl::kEsc, -1},
                      Answer{"Y", {{'Y', 0x15}}, owl::kEsc, owl::kEsc, -1},
                      Answer{"n", {{'n', 0x31}}, 'N', 'A', -1},
                      // First code 0 is the answer; the scan code stays for the caller.
                      Answer{"F1", {kF1Key}, 'N', 'A', platform::scan::kF1},
                      Answer{"CtrlYThenAnyKey", {kCtrlYKey, {'q', 0x10}}, owl::kEsc, 'A', -1},
                      Answer{
                          "CtrlYThenF1", {kCtrlYKey, kF1Key}, owl::kEsc, 'A', platform::scan::kF1}),
    [](const auto &info) { return std::string(info.param.name); });

// After Ctrl-Y the question gives way to the keyboard hint until a key comes.
TEST_F(SharedScreens, CtrlYShowsTheHintInPlaceOfTheQuestion) {
  host_.endRunWhenKeysRunOut();
  host_.typeAt(1000, 25, 0x15);  // no second key: the run ends in the wait for it
  EXPECT_THROW(owl::confirmExit(), platform::QuitRequest);
  const int cx = 319, cy = 174;
  auto whiteIn = [](int x1, int x2, int y1, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += bgi::getpixel(x, y) == 15;
    return n;
  };
  // The hint is 32 characters (256 pixels) wide, the question 28 (224):
  // only the hint reaches the 16 pixels either side of the question.
  EXPECT_GT(whiteIn(cx - 128, cx - 113, cy - 4, cy + 3), 0);
  EXPECT_GT(whiteIn(cx + 113, cx + 127, cy - 4, cy + 3), 0);
  EXPECT_EQ(bgi::getpixel(cx - 139, cy - 14), 2u) << "green box";
}

}  // namespace
