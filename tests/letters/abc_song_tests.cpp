// The ABC song (menu item B), run headless from the menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "activity_run_support.h"
#include "speech/slb_writer.h"
#include "support/scratch.h"

namespace {

using namespace letters_test;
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

TEST(AbcSong, TwentySixBalloonsOnEgaNoneOnCga) {
  ASSERT_EQ(balloons().size(), 26u);
  const auto ega = runScript({"key b"}, {"--display", "ega"});
  ASSERT_EQ(ega.frame.width, 640);
  // Left of each letter, inside its balloon (radii 30 and 26).
  for (const auto &b : balloons())
    EXPECT_TRUE(balloonAt(ega.frame, b.x - 22, b.y)) << b.x << "," << b.y;
  const auto cga = runScript({"key b"}, {"--display", "cga"});
  ASSERT_EQ(cga.frame.height, 200);
  for (const auto &b : balloons())
    if (26 + b.y + 2 < 200) {
      EXPECT_FALSE(balloonAt(cga.frame, b.x - 22, b.y)) << b.x << "," << b.y;
    }
  EXPECT_EQ(clipsBetween(cga), (Clips{"THANKYOU", "ABCSONG"}));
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
