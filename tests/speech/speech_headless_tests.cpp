// SPDX-License-Identifier: GPL-3.0-or-later
// Speech through the headless host: the clip's duration on the virtual
// clock, keys typed during a clip, the order in which a byte's bits sound,
// and the event log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/hosts/hosts.h"
#include "platform/keyboard.h"
#include "platform/wav_file.h"
#include "speech/slb_writer.h"
#include "speech/speech.h"
#include "speech_fixture_support.h"

namespace {

using namespace speech_test;

// One headless host for the test, installed as the host.
class Headless : public ::testing::Test {
 protected:
  void start(const std::string &keys, bool withAudio = false) {
    platform::Options o;
    o.headless = true;
    o.keys = keys;
    o.log = dir.path() + "/run.jsonl";
    if (withAudio) o.audio = dir.path() + "/run.wav";
    std::string error;
    host = platform::makeHeadlessHost(o, &error);
    ASSERT_TRUE(host) << error;
    platform::setHost(host.get());
  }
  void TearDown() override {
    owl::closeSoundLibrary();
    platform::typeAhead().clear();
    platform::setHost(nullptr);
  }
  std::vector<std::string> logLines() {
    host->finish(0);
    std::ifstream in(dir.path() + "/run.jsonl");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  std::vector<int16_t> audio() {
    host->finish(0);
    std::vector<int16_t> pcm;
    int rate = 0;
    EXPECT_TRUE(platform::readWav16Mono(dir.path() + "/run.wav", &pcm, &rate));
    EXPECT_EQ(rate, 48000);
    return pcm;
  }

  ScratchDataDir dir;
  std::unique_ptr<platform::Host> host;
};

// 8 bits a byte, one bit per tick of 1,193,182 / 72 Hz, in microseconds.
int64_t clipUs(size_t bytes) {
  return std::llround(8.0L * bytes * 72 * 1e6L / 1193182);
}

TEST_F(Headless, TheClockAdvancesByTheClipDuration) {
  const size_t lengths[] = {0, 1, 113, 2072, 65534};
  std::vector<owl::SlbClip> clips;
  for (size_t n : lengths) clips.push_back({"C" + std::to_string(n), Bytes(n, 0xA5)});
  dir.write("lib.slb", owl::buildSoundLibrary(clips));
  start("");
  owl::openSoundLibrary("lib.slb");
  for (size_t n : lengths) {
    const int64_t before = host->nowUs();
    owl::sayClip(("c" + std::to_string(n)).c_str());
    EXPECT_NEAR(host->nowUs() - before, clipUs(n), 1) << n << " bytes";
  }
  EXPECT_NEAR(clipUs(65534), 31'636'066, 1);  // the longest clip: 31.6 s
}

TEST_F(Headless, KeysTypedDuringAClipAreReadAfterIt) {
  dir.write("lib.slb", owl::buildSoundLibrary({{"SECOND", Bytes(2072, 0x55)}}));  // 1.0002 s
  start("key x;wait 200;key a;wait 300;key b");
  owl::openSoundLibrary("lib.slb");
  ASSERT_EQ(platform::readKey(), 'x');  // the script's clock starts here
  const int64_t start = host->nowUs();
  owl::sayClip("second");
  EXPECT_EQ(host->nowUs() - start, clipUs(2072));  // no key cut the clip short
  EXPECT_EQ(platform::typeAhead().size(), 2);      // both waited for its end
  EXPECT_EQ(platform::readKey(), 'a');
  EXPECT_EQ(platform::readKey(), 'b');
  EXPECT_EQ(host->nowUs() - start, clipUs(2072));
}

TEST_F(Headless, TheLogShowsOpenClipAndClose) {
  dir.write("banger.slb", owl::buildSoundLibrary({{"THANKYOU", Bytes(64, 0xAA)}}));
  start("");
  owl::openSoundLibrary("banger.slb");
  owl::sayClip("ThankYou");
  owl::closeSoundLibrary();
  const auto lines = logLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "{\"t\":0,\"ev\":\"open\",\"file\":\"banger.slb\",\"result\":0}");
  EXPECT_EQ(lines[1], "{\"t\":0,\"ev\":\"clip\",\"name\":\"THANKYOU\",\"bytes\":64}");
  // 64 bytes last 30.8955 ms.
  EXPECT_TRUE(lines[2] == "{\"t\":30.896,\"ev\":\"close\"}" ||
              lines[2] == "{\"t\":30.895,\"ev\":\"close\"}")
      << lines[2];
}

double rms(const std::vector<int16_t> &pcm, double fromS, double toS) {
  double sum = 0;
  const size_t a = size_t(fromS * 48000), b = std::min(pcm.size(), size_t(toS * 48000));
  for (size_t i = a; i < b; ++i) sum += double(pcm[i]) * pcm[i];
  return b > a ? std::sqrt(sum / double(b - a)) : 0;
}

TEST_F(Headless, AClipEvenAnEmptyOneLeavesTheSpeakerSilent) {
  dir.write("lib.slb", owl::buildSoundLibrary({{"EMPTY", {}}}));
  start("", true);
  owl::openSoundLibrary("lib.slb");
  host->speakerTone(440);
  host->waitUntil(200'000, false);
  owl::sayClip("empty");
  host->waitUntil(600'000, false);
  const std::vector<int16_t> pcm = audio();
  EXPECT_GT(rms(pcm, 0.05, 0.15), 3000);  // the tone sounds before the clip
  EXPECT_LT(rms(pcm, 0.30, 0.60), 30);    // and not after it
}

// Where the loudest point of a clip's sound lies, in output samples.
size_t peakOf(const std::vector<int16_t> &pcm) {
  return size_t(std::max_element(pcm.begin(), pcm.end()) - pcm.begin());
}

TEST_F(Headless, TheMostSignificantBitSoundsFirst) {
  // Low for 24 bytes, then 1110 0000 or 0000 0111, then low again: played
  // most significant bit first, the high pulse of the second clip comes 5
  // ticks (0.30 ms, 14.5 samples at 48 kHz) after that of the first.
  auto pulseAt = [&](uint8_t middle) {
    Bytes clip(24, 0x00);
    clip.push_back(middle);
    clip.insert(clip.end(), 24, 0x00);
    dir.write("lib.slb", owl::buildSoundLibrary({{"PULSE", clip}}));
    start("", true);
    owl::openSoundLibrary("lib.slb");
    owl::sayClip("pulse");
    owl::closeSoundLibrary();
    const std::vector<int16_t> pcm = audio();
    EXPECT_GT(*std::max_element(pcm.begin(), pcm.end()), 5000) << "no pulse heard";
    return double(peakOf(pcm));
  };
  const double early = pulseAt(0xE0), late = pulseAt(0x07);
  EXPECT_NEAR(late - early, 5 * 48000 / (1193182.0 / 72), 2.0);
}

}  // namespace
