// SPDX-License-Identifier: GPL-3.0-or-later
// The ABC song (menu item B), run headless from the menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/font8x8.h"
#include "speech/slb_writer.h"
#include "support/activity_run.h"
#include "support/scratch.h"

namespace {

using namespace testing_support;
using Clips = std::vector<std::string>;

// The quiet libraries, with a song of 20,000 sample bytes (about 9.65 s).
const std::string &longSongDataDir() {
  static const std::string dir = [] {
    namespace fs = std::filesystem;
    const fs::path d = testing_support::processScratchDir("long-song");
    for (const auto &entry : fs::directory_iterator(testing_support::quietDataDir()))
      fs::copy_file(entry.path(), d / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
    const auto bytes = owl::buildSoundLibrary({{"ABCSONG", std::vector<uint8_t>(20000, 0xAA)}});
    std::ofstream f(d / "abcsong.slb", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    return d.string();
  }();
  return dir;
}

TEST(AbcSong, KeysDuringTheSongAreDroppedAndTheNextKeyLeaves) {
  const auto run =
      runScript({"key b", "wait 3000", "key x", "wait 20000", "key q", "wait 1000", "key z"}, {},
                longSongDataDir());
  // q leaves the song; z is then a menu key, answered by the menu's prompt.
  EXPECT_EQ(clipsBetween(run), (Clips{"THANKYOU", "ABCSONG", "MENULETTER"}));
  EXPECT_EQ(keysRead(run), (std::vector<int>{'b', 'x', 'q', 'z'}));
  const auto keys = indicesOf(run, "key");
  double songAt = 0;
  for (const auto &e : run.log)
    if (e.ev == "clip" && e.str("name") == "ABCSONG") songAt = e.t;
  // x is read (and dropped) only once the song is over.
  EXPECT_GE(run.log[keys[1]].t, songAt + 9600);
  EXPECT_LT(run.log[keys[1]].t, run.log[keys[2]].t - 5000);
}

// A 5x5 block of one balloon colour (2..14) at (x, y) of the play area.
bool balloonAt(const testing_support::IndexedFrame &frame, int x, int y) {
  const int sx = 15 + x, sy = 26 + y;
  const int colour = frame.at(sx, sy);
  if (colour < 2 || colour > 14) return false;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (frame.at(sx + dx, sy + dy) != colour) return false;
  return true;
}

struct Balloon {
  int x, y;
};

std::vector<Balloon> balloons() {
  std::vector<Balloon> out;
  const int rows[4][3] = {{38, 46, 600}, {98, 86, 620}, {158, 46, 600}, {218, 88, 420}};
  for (const auto &row : rows)
    for (int x = row[1]; x <= row[2]; x += 80) out.push_back({x, row[0]});
  return out;
}

TEST(AbcSong, TwentySixBalloonsOnEga) {
  ASSERT_EQ(balloons().size(), 26u);
  const auto ega = runScript({"key b"}, {"--display", "ega"});
  ASSERT_EQ(ega.frame.width, 640);
  // Left of each letter, inside its balloon (radii 30 and 26).
  for (const auto &b : balloons())
    EXPECT_TRUE(balloonAt(ega.frame, b.x - 22, b.y)) << b.x << "," << b.y;
  EXPECT_EQ(clipsBetween(ega), (Clips{"THANKYOU", "ABCSONG"}));
}

// WCAG's contrast ratio of two colours of the standard palette.
double contrast(int a, int b) {
  static const uint32_t kRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                    0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                    0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  return contrastOfRgb(kRgb[a], kRgb[b]);
}

// Every pixel beside a letter's strokes (the 8x8 letters, as drawn) shows a
// colour with at least 3:1 contrast against the letter, on every display;
// on the 16-colour screen the balloons behind the letters keep several
// colours. The background is black, and a two-colour frame's 1 is white.
TEST(AbcSong, EveryLetterStandsOutFromWhatIsBehindIt) {
  struct Row {
    int y;
    const char *text;
  };
  const Row large[4] = {
      {40, "A B C D E F G"}, {100, " H I J K L M N"}, {160, "O P Q R S T U"}, {220, " V W X Y Z"}};
  const Row small[4] = {{20, " A B C D E F G"},
                        {60, "  H I J K L M N"},
                        {100, " O P Q R S T U"},
                        {140, "  V W X Y Z"}};
  for (const char *display : {"vga", "cga", "herc"}) {
    SCOPED_TRACE(display);
    const auto run = runScript({"key b"}, {"--display", display});
    const bool twoColours = std::string(display) != "vga";
    const bool smallScreen = std::string(display) == "cga";
    const int size = smallScreen ? 4 : 5;
    const auto shown = [&](int v) { return twoColours && v == 1 ? 15 : v; };
    std::set<int> behind;
    int letters = 0;
    for (const Row &row : smallScreen ? small : large) {
      for (int k = 0; row.text[k]; ++k) {
        if (row.text[k] == ' ') continue;
        ++letters;
        const uint8_t *glyph = platform::glyph8x8(static_cast<unsigned char>(row.text[k]));
        const auto stroke = [&](int gx, int gy) {
          return gx >= 0 && gy >= 0 && gx < 8 * size && gy < 8 * size &&
                 (glyph[gy / size] & (0x80 >> (gx / size)));
        };
        const int left = 15 + 30 + 8 * size * k, top = 26 + row.y - 4 * size;
        int colour = -1, low = 0;
        for (int gy = 0; gy < 8 * size; ++gy)
          for (int gx = 0; gx < 8 * size; ++gx) {
            if (!stroke(gx, gy)) continue;
            const int v = run.frame.at(left + gx, top + gy);
            if (colour < 0) colour = v;
            EXPECT_EQ(v, colour) << row.text[k];
            for (const auto &[dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
              if (stroke(gx + dx, gy + dy)) continue;
              const int b = run.frame.at(left + gx + dx, top + gy + dy);
              behind.insert(b);
              low += contrast(shown(colour), shown(b)) < 3.0;
            }
          }
        EXPECT_EQ(low, 0) << "letter " << row.text[k];
      }
    }
    EXPECT_EQ(letters, 26);
    if (!twoColours) {
      EXPECT_GE(behind.size(), 4u);
    }
  }
}

// The letters stand on the balloons: size 5 (40-pixel cells), the first row
// "A B C D E F G" from x = 30, vertically centred on y = 40.
TEST(AbcSong, LettersOfTheFirstRowFillTheirCellsOnEga) {
  const auto run = runScript({"key b"}, {"--display", "ega"});
  for (int i = 0; i < 7; ++i) {
    int letter = 0, blank = 0;
    for (int y = 26 + 20; y < 26 + 60; ++y) {
      for (int x = 15 + 30 + 80 * i; x < 15 + 70 + 80 * i; ++x) {
        const int v = run.frame.at(x, y);
        letter += v == 14 || v == 15;
      }
      // The space after each letter shows balloon or sunburst only, no letter colour.
      for (int x = 15 + 70 + 80 * i + 8; x < 15 + 70 + 80 * i + 32; ++x)
        blank += run.frame.at(x, y) >= 14;
    }
    EXPECT_GT(letter, 100) << "letter " << i;
    EXPECT_EQ(blank, 0) << "space after letter " << i;
  }
}

}  // namespace
