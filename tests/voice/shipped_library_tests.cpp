// SPDX-License-Identifier: GPL-3.0-or-later
// The sound libraries under data/ hold every clip the program says, in a form
// the program can read, and each clip starts speaking at once and ends with
// its speech.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "clip_end.h"
#include "clip_start.h"
#include "platform/speaker_filter.h"
#include "quiet_stretch.h"
#include "slb_read.h"

namespace {

constexpr size_t kMaxClipBytes = 65534;

// data/ of the source tree, found from this file's own path.
std::string dataDir() {
  return (std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "data").string();
}

std::vector<voice::ReadClip> shippedLibrary(const std::string &file) {
  std::string error;
  const std::vector<uint8_t> bytes = voice::readFileBytes(dataDir() + "/" + file, &error);
  std::vector<voice::ReadClip> clips;
  EXPECT_TRUE(voice::readSoundLibrary(bytes, &clips, &error)) << file << ": " << error;
  return clips;
}

// How the program finds a clip: names compared after folding a..z to upper
// case, so every stored name must be upper case already.
std::string folded(std::string s) {
  for (char &c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

const std::map<std::string, std::vector<std::string>> &clipsSaid() {
  static const std::map<std::string, std::vector<std::string>> said = [] {
    std::map<std::string, std::vector<std::string>> m;
    m["banger.slb"] = {"ttwelcome", "menuletter", "THANKYOU", "hi",       "mama",   "dada",
                       "bye",       "BYE",        "iloveu",   "thankyou", "please", "up",
                       "drink",     "ball",       "nose",     "good",     "a",      "hug",
                       "abcd",      "happy",      "great",    "waytogo",  "on",     "off"};
    m["abcsong.slb"] = {"abcsong"};
    std::vector<std::string> &a = m["alphabet.slb"];
    for (char c = 'A'; c <= 'Z'; ++c) a.push_back(std::string(1, c));
    for (const char *name :
         {"touch",     "find",     "good",    "great",   "waytogo", "thatit",    "yougotit",
          "excellent", "super",    "correct", "perfect", "alright", "tryagain",  "almost",
          "oops",      "nexttime", "GREAT",   "HI",      "BYE",     "ON",        "OFF",
          "UP",        "HUG",      "CUP",     "I",       "LOVE",    "YOU",       "DADA",
          "MAMA",      "GOOD",     "BALL",    "EAR",     "NOSE",    "HAND",      "FOOT",
          "HELP",      "DRINK",    "HAPPY",   "please",  "spell",   "thecorrect"})
      a.push_back(name);
    return m;
  }();
  return said;
}

TEST(ShippedLibraries, HoldEveryClipThatIsSaid) {
  const std::map<std::string, size_t> distinct = {
      {"banger.slb", 22}, {"abcsong.slb", 1}, {"alphabet.slb", 64}};
  for (const auto &[file, names] : clipsSaid()) {
    const std::vector<voice::ReadClip> clips = shippedLibrary(file);
    std::set<std::string> stored;
    for (const voice::ReadClip &clip : clips) {
      EXPECT_EQ(clip.name, folded(clip.name)) << file << ": a name with lower case is never found";
      EXPECT_TRUE(stored.insert(clip.name).second) << file << ": " << clip.name << " twice";
    }
    for (const std::string &name : names)
      EXPECT_TRUE(stored.count(folded(name))) << file << " lacks " << name;
    EXPECT_GE(stored.size(), distinct.at(file)) << file;
  }
}

TEST(ShippedLibraries, ClipsFitTheBuffersAndAreNotEmpty) {
  for (const auto &entry : clipsSaid()) {
    for (const voice::ReadClip &clip : shippedLibrary(entry.first)) {
      EXPECT_LE(clip.packedBytes, kMaxClipBytes) << clip.name;
      EXPECT_LE(clip.samples.size(), kMaxClipBytes) << clip.name;
      // At least a tenth of a second of sound.
      EXPECT_GT(clip.samples.size() * 8, size_t(0.1 * platform::kSpeechTickRateHz)) << clip.name;
    }
  }
}

// Speech starts within 30 ms: the first 5 ms stretch of the clip as the
// speaker plays it that is within 30 dB of the clip's loudest one.
TEST(ShippedLibraries, EveryClipStartsSpeakingWithin30Ms) {
  const size_t window = size_t(0.005 * platform::kSpeechTickRateHz);
  for (const auto &entry : clipsSaid()) {
    for (const voice::ReadClip &clip : shippedLibrary(entry.first)) {
      const std::vector<float> heard = voice::playThroughSpeaker(clip.samples);
      std::vector<double> level;
      for (size_t at = 0; at + window <= heard.size(); at += window) {
        double sum = 0;
        for (size_t i = at; i < at + window; ++i) sum += double(heard[i]) * heard[i];
        level.push_back(std::sqrt(sum / window));
      }
      ASSERT_FALSE(level.empty()) << clip.name;
      const double loudest = *std::max_element(level.begin(), level.end());
      const size_t first = size_t(
          std::find_if(level.begin(), level.end(), [&](double v) { return v > loudest * 0.0316; }) -
          level.begin());
      EXPECT_LT(first * 5, 30u) << entry.first << " " << clip.name << " starts after " << first * 5
                                << " ms";
    }
  }
}

// A click that silence follows before the speech is heard as a click of its
// own, wherever the 2 ms grid of the check falls.
TEST(ShippedLibraries, NoClipStartsWithAnIsolatedBurst) {
  for (const auto &entry : clipsSaid())
    for (const voice::ReadClip &clip : shippedLibrary(entry.first))
      EXPECT_EQ(voice::isolatedBurst(voice::playThroughSpeaker(clip.samples)), "")
          << entry.first << " " << clip.name;
}

// Nor may a short burst follow the speech, nor a click end the clip a few
// milliseconds after its voicing has faded, on any 2 ms grid: each is heard
// as a click.
TEST(ShippedLibraries, NoClipEndsWithABurstAfterItsSpeech) {
  for (const auto &entry : clipsSaid())
    for (const voice::ReadClip &clip : shippedLibrary(entry.first))
      EXPECT_EQ(voice::strayEndBurst(voice::playThroughSpeaker(clip.samples)), "")
          << entry.first << " " << clip.name;
}

// Where the sources are soft the clips play soft or silent, not as crackle
// over them: the sources' soft stretches come from the build
// (fixtures/quiet-runs.txt, written by tools/voice/build-voice).
TEST(ShippedLibraries, QuietStretchesPlayQuiet) {
  std::ifstream file(std::filesystem::path(__FILE__).parent_path() / "fixtures" / "quiet-runs.txt");
  ASSERT_TRUE(file) << "fixtures/quiet-runs.txt";
  std::map<std::string, std::vector<voice::QuietRun>> runs;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string library, clip;
    voice::QuietRun run{};
    ASSERT_TRUE(fields >> library >> clip >> run.first >> run.end >> run.loudestDb) << line;
    runs[library + ".slb " + clip].push_back(run);
  }
  EXPECT_GE(runs.size(), 20u) << "the runs of the clips with pauses";
  for (const auto &entry : clipsSaid())
    for (const voice::ReadClip &clip : shippedLibrary(entry.first)) {
      const auto found = runs.find(entry.first + " " + clip.name);
      if (found == runs.end()) continue;
      EXPECT_EQ(voice::loudInQuietRun(found->second, voice::playThroughSpeaker(clip.samples)), "")
          << entry.first << " " << clip.name;
    }
}

TEST(ShippedLibraries, SongIsAtMost31Point6SecondsAndLongerThan20) {
  const std::vector<voice::ReadClip> clips = shippedLibrary("abcsong.slb");
  ASSERT_EQ(clips.size(), 1u);
  const double seconds = clips[0].samples.size() * 8 / platform::kSpeechTickRateHz;
  EXPECT_LE(seconds, 31.64);
  EXPECT_GT(seconds, 20.0);
}

}  // namespace
