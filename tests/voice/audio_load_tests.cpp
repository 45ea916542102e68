// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "onebit_encoder.h"
#include "platform/speaker_filter.h"

namespace {

std::string tempPath(const std::string &name) {
  return ::testing::TempDir() + "/voice_" + name;
}

// Writes frames of `channels` interleaved samples.
void writeWav(const std::string &path, int rateHz, int channels,
              const std::vector<float> &interleaved,
              int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
  SF_INFO info{};
  info.samplerate = rateHz;
  info.channels = channels;
  info.format = format;
  SNDFILE *f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  sf_writef_float(f, interleaved.data(), sf_count_t(interleaved.size() / channels));
  sf_close(f);
}

// Counts upward zero crossings to estimate a tone's frequency.
double frequencyOf(const std::vector<float> &x, double rateHz) {
  int crossings = 0;
  size_t firstAt = 0, lastAt = 0;
  for (size_t i = 1 + x.size() / 10; i < x.size() * 9 / 10; ++i) {
    if (x[i - 1] < 0 && x[i] >= 0) {
      if (!crossings) firstAt = i;
      lastAt = i;
      ++crossings;
    }
  }
  return crossings > 1 ? (crossings - 1) * rateHz / double(lastAt - firstAt) : 0;
}

TEST(LoadAudio, ResamplesToTheTickRateAndMixesToMono) {
  struct Case {
    int rateHz, channels;
  };
  for (const Case c : {Case{44100, 2}, Case{22050, 1}, Case{8000, 1}}) {
    const double seconds = 0.5, hz = 440;
    std::vector<float> frames;
    for (int i = 0; i < int(seconds * c.rateHz); ++i) {
      const float v = float(0.5 * std::sin(2 * M_PI * hz * i / c.rateHz));
      frames.push_back(v);
      // The second channel is the negated tone plus a constant, so the mix
      // of the two is a constant.
      if (c.channels == 2) frames.push_back(0.2f - v);
    }
    const std::string path = tempPath(std::to_string(c.rateHz) + ".wav");
    writeWav(path, c.rateHz, c.channels, frames);
    std::string error;
    const std::vector<float> x = voice::loadAudioAtTickRate(path, &error);
    ASSERT_FALSE(x.empty()) << error;
    EXPECT_NEAR(double(x.size()), seconds * platform::kSpeechTickRateHz, 20) << c.rateHz;
    if (c.channels == 2) {
      for (size_t i = x.size() / 4; i < x.size() * 3 / 4; ++i) ASSERT_NEAR(x[i], 0.1, 1e-3) << i;
    } else {
      EXPECT_NEAR(frequencyOf(x, platform::kSpeechTickRateHz), hz, 2.0) << c.rateHz;
    }
    std::remove(path.c_str());
  }
}

TEST(LoadAudio, ReportsAFileThatIsNotAudio) {
  const std::string path = tempPath("not_audio.wav");
  FILE *f = std::fopen(path.c_str(), "w");
  std::fputs("hello", f);
  std::fclose(f);
  for (const std::string &p : {path, tempPath("missing.wav")}) {
    std::string error;
    EXPECT_TRUE(voice::loadAudioAtTickRate(p, &error).empty());
    EXPECT_NE(error.find(p), std::string::npos) << error;
  }
  std::remove(path.c_str());
}

// Files whose headers claim what no recording is: each is refused at once,
// with a reason, before it can cost minutes of resampling and encoding or
// gigabytes of memory.
TEST(LoadAudio, RefusesRecordingsBeyondItsBounds) {
  struct Case {
    const char *name;
    int rateHz, channels;
    std::vector<float> frames;
    int format;
    const char *reason;
  };
  const float nan = std::nanf("");
  const std::vector<Case> cases = {
      // 200 frames at one sample a second: over three minutes.
      {"one_hz.wav", 1, 1, std::vector<float>(200, 0.5f), SF_FORMAT_WAV | SF_FORMAT_PCM_16,
       "longer than 120 seconds"},
      {"many_channels.wav", 8000, 20, std::vector<float>(20 * 10, 0.5f),
       SF_FORMAT_WAV | SF_FORMAT_PCM_16, "unusable audio format"},
      {"not_a_number.wav",
       8000,
       1,
       {0.1f, nan, 0.2f},
       SF_FORMAT_WAV | SF_FORMAT_FLOAT,
       "not a number"},
      // Two frames at 76,561 Hz resample to less than one sample (found by
      // the fuzzer, which once got nothing and no reason).
      {"two_frames.wav", 76561, 1, {0.5f, -0.5f}, SF_FORMAT_WAV | SF_FORMAT_PCM_16, "no audio"},
  };
  for (const Case &c : cases) {
    const std::string path = tempPath(c.name);
    writeWav(path, c.rateHz, c.channels, c.frames, c.format);
    std::string error;
    EXPECT_TRUE(voice::loadAudioAtTickRate(path, &error).empty()) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    std::remove(path.c_str());
  }
  // Found by the fuzzer: an AIFF of 467 bytes whose rate field says a
  // fraction of a hertz. It once took minutes to resample and encode.
  std::string error;
  EXPECT_TRUE(voice::loadAudioAtTickRate(
                  HAPPYOWL_SOURCE_DIR "/tests/voice/fixtures/low-rate-claim.aiff", &error)
                  .empty());
  EXPECT_FALSE(error.empty());
}

}  // namespace
