// SPDX-License-Identifier: GPL-3.0-or-later
// The letter styles: the letter font follows the style chosen on the
// parents' screen, rows laid out for the 8x8 font stay in their cells, and
// the activities draw their letters in the style (headless runs).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "letters/toolkit.h"
#include "letters_fixture_support.h"
#include "platform/bgi.h"
#include "platform/framebuffer.h"
#include "shell/state.h"
#include "support/fake_host.h"
#include "support/headless_run.h"

namespace {

using letters_test::LettersFixture;
using owl::LetterStyle;

class LetterStyles : public LettersFixture {
 protected:
  void TearDown() override {
    owl::state().letterStyle = LetterStyle::Standard;
    LettersFixture::TearDown();
  }
};

TEST_F(LetterStyles, TheLetterFontIsTheStylesFontAtTheGivenSize) {
  const struct {
    LetterStyle style;
    int font;
  } cases[] = {{LetterStyle::Standard, bgi::DEFAULT_FONT},
               {LetterStyle::Fancy, bgi::TRIPLEX_FONT},
               {LetterStyle::Cursive, bgi::SCRIPT_FONT}};
  for (const auto &c : cases) {
    owl::state().letterStyle = c.style;
    for (int size : {1, 3, 10}) {
      owl::useLetterFont(size);
      bgi::textsettingstype t;
      bgi::gettextsettings(&t);
      EXPECT_EQ(t.font, c.font) << size;
      EXPECT_EQ(t.charsize, size);
      EXPECT_EQ(t.direction, bgi::HORIZ_DIR);
    }
  }
}

// Columns of the screen that hold ink in rows y0..y1.
std::vector<bool> inkColumns(int y0, int y1) {
  const platform::Framebuffer &fb = platform::screen();
  std::vector<bool> cols(fb.width, false);
  for (int y = y0; y <= y1; ++y)
    for (int x = 0; x < fb.width; ++x)
      if (fb.pixels[static_cast<size_t>(y) * fb.width + x]) cols[x] = true;
  return cols;
}

TEST_F(LetterStyles, ARowKeepsEachLetterInItsCell) {
  bgi::settextjustify(bgi::LEFT_TEXT, bgi::CENTER_TEXT);
  bgi::setcolor(14);
  // The 8x8 row as one text: the same pixels as drawn letter by letter.
  owl::useLetterFont(5);
  bgi::outtextxy(30, 100, " H I J");
  const std::vector<uint8_t> standard = platform::screen().pixels;
  bgi::cleardevice();
  owl::drawLetterRow(30, 100, " H I J");
  EXPECT_EQ(platform::screen().pixels, standard);

  for (LetterStyle style : {LetterStyle::Fancy, LetterStyle::Cursive}) {
    bgi::cleardevice();
    owl::state().letterStyle = style;
    owl::useLetterFont(5);
    owl::drawLetterRow(30, 100, " H I J");
    const std::vector<bool> cols = inkColumns(0, 349);
    // Cells of 40 pixels from x 30: H in the second, I in the fourth, J in
    // the sixth; each letter's ink is centred in its cell within a few pixels.
    for (int cell : {1, 3, 5}) {
      int first = -1, last = -1;
      for (int x = 30 + 40 * cell - 20; x < 30 + 40 * cell + 60; ++x)
        if (cols[x]) {
          if (first < 0) first = x;
          last = x;
        }
      ASSERT_GE(first, 0) << cell;
      const int middle = (first + last) / 2, cellMiddle = 30 + 40 * cell + 20;
      EXPECT_NEAR(middle, cellMiddle, 8) << "cell " << cell;
    }
    for (int x = 0; x < 30 + 40 - 5; ++x) EXPECT_FALSE(cols[x]) << "the leading space, x " << x;
  }
}

// The zoom-in's last letter (size 10, centred on (320, centre y) of the
// inner viewport) as it should look in the given font, alone on a screen.
std::vector<uint8_t> bigLetterAlone(int font, char letter) {
  testing_support::FakeHost host;
  platform::setHost(&host);
  int driver = bgi::EGA, mode = bgi::EGAHI;
  bgi::initgraph(&driver, &mode, "");
  bgi::setviewport(15, 26, 624, 339, 1);
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::CENTER_TEXT);
  bgi::settextstyle(font, bgi::HORIZ_DIR, 10);
  bgi::setcolor(15);
  const char text[2] = {letter, 0};
  bgi::outtextxy(320, 174, text);
  std::vector<uint8_t> pixels = platform::screen().pixels;
  bgi::closegraph();
  platform::setHost(nullptr);
  return pixels;
}

struct ActivityCase {
  const char *name;
  const char *menuKey;
  int fPresses;  // F on the parents' screen before the activity
  int font;
};

void PrintTo(const ActivityCase &c, std::ostream *os) {
  *os << c.name;
}

class BigLetterStyle : public ::testing::TestWithParam<ActivityCase> {};

// The script ends where the activity waits for the child with the zoomed
// letter on the screen; its ink is exactly the letter in the style's font.
TEST_P(BigLetterStyle, TheZoomedLetterIsDrawnInTheStyle) {
  const ActivityCase c = GetParam();
  std::string keys;
  for (int i = 0; i < c.fPresses; ++i) keys += "key i;wait 1000;key f;wait 1000;key x;wait 1000;";
  keys += std::string("key ") + c.menuKey;
  const testing_support::HeadlessRun run = testing_support::runHeadless({"--keys", keys});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto letters = run.events("letter");
  ASSERT_EQ(letters.size(), 1u);
  const std::vector<uint8_t> want =
      bigLetterAlone(c.font, static_cast<char>(letters[0].num("code")));
  int ink = 0, differing = 0;
  for (int y = 110; y <= 290; ++y)
    for (int x = 230; x <= 440; ++x) {
      const bool got = run.frame.at(x, y) != 0, wanted = want[size_t(y) * 640 + x] != 0;
      ink += got;
      differing += got != wanted;
    }
  EXPECT_GT(ink, 500);
  EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Activities, BigLetterStyle,
                         ::testing::Values(ActivityCase{"say_standard", "c", 0, bgi::DEFAULT_FONT},
                                           ActivityCase{"say_fancy", "c", 1, bgi::TRIPLEX_FONT},
                                           ActivityCase{"say_cursive", "c", 2, bgi::SCRIPT_FONT},
                                           ActivityCase{"find_fancy", "e", 1, bgi::TRIPLEX_FONT},
                                           ActivityCase{"find_cursive", "e", 2, bgi::SCRIPT_FONT},
                                           ActivityCase{"press_back_to_standard", "d;key m", 3,
                                                        bgi::DEFAULT_FONT}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
