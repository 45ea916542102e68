// SPDX-License-Identifier: GPL-3.0-or-later
// Why clips ended with a burst: the encoder's envelope stage counts a frame
// only where the source is within 40 dB of its loudest, and the source's last
// such frame usually still holds the decaying voicing of the last vowel (100
// to 200 Hz, which the search leaves silent). The cheapest way to add that
// energy is a few bit edges under the thin falling edge of the frame's
// window, where no counted frame sees them in full: a 1 to 4 ms burst 20 to
// 150 ms after the speech, 25 to 50 dB louder than the source there.
#include "clip_end.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "clip_start.h"
#include "platform/speaker_filter.h"
#include "slb_read.h"

namespace voice {

namespace {

constexpr double kWindowMs = 2.0;
const size_t kWindowSamples = size_t(kWindowMs / 1000.0 * platform::kSpeechTickRateHz);
constexpr double kSoundDb = -35.0;   // a sound that can be heard as a click
constexpr double kQuietDb = -50.0;   // silence in the heard clip
constexpr double kSpeechDb = -30.0;  // the speech: 10 ms in a row this loud
constexpr size_t kSpeechWindows = 5;
constexpr size_t kGapWindows = 4;         // 8 ms of silence parts a sound from the one before
constexpr size_t kBurstWindows = 4;       // a burst: at most 8 ms within 35 dB
constexpr double kFaintSourceDb = -35.0;  // the source barely sounds
constexpr double kExcessDb = 20.0;        // the heard clip far louder than its source

// The end of the speech: the end of the last 10 ms all within 30 dB of the
// loudest (0 when there is none).
size_t speechEnd(const std::vector<double> &db) {
  for (size_t end = db.size(); end >= kSpeechWindows; --end)
    if (std::all_of(db.begin() + long(end - kSpeechWindows), db.begin() + long(end),
                    [](double v) { return v > kSpeechDb; }))
      return end;
  return 0;
}

struct Sound {
  size_t first, end;  // stretches
  double peakDb;
  size_t loudStretches;  // within 35 dB of the loudest
};

// The sounds after the speech, in order.
std::vector<Sound> soundsAfterTheSpeech(const std::vector<double> &db) {
  std::vector<Sound> sounds;
  size_t quiet = 0;
  for (size_t i = speechEnd(db); i < db.size(); ++i) {
    if (db[i] < kQuietDb) {
      ++quiet;
      continue;
    }
    // A sound within 8 ms of the one before belongs to it; the first such
    // is the speech's own fading.
    if (quiet >= kGapWindows) sounds.push_back({i, i, -300.0, 0});
    quiet = 0;
    if (sounds.empty()) continue;
    Sound &s = sounds.back();
    s.end = i + 1;
    s.peakDb = std::max(s.peakDb, db[i]);
    s.loudStretches += db[i] > kSoundDb;
  }
  return sounds;
}

bool isBurst(const Sound &s) {
  return s.peakDb > kSoundDb && s.loudStretches <= kBurstWindows;
}

// The source's loudest stretch around a sound, one stretch either side.
double sourcePeakDb(const std::vector<double> &sourceDb, const Sound &s) {
  const size_t lo = s.first - 1, hi = std::min(sourceDb.size(), s.end + 1);
  return lo < hi ? *std::max_element(sourceDb.begin() + long(lo), sourceDb.begin() + long(hi))
                 : -300.0;
}

bool loudOverFaint(const Sound &s, double sourceDb) {
  return sourceDb <= kFaintSourceDb && s.peakDb - sourceDb >= kExcessDb;
}

}  // namespace

std::vector<std::pair<size_t, size_t>> strayEndStretches(const std::vector<uint8_t> &bits,
                                                         const std::vector<float> &source) {
  const std::vector<double> heardDb = levelsDb(playThroughSpeaker(packedBits(bits)));
  const std::vector<double> sourceDb = levelsDb(source);
  std::vector<std::pair<size_t, size_t>> stretches;
  for (const Sound &s : soundsAfterTheSpeech(heardDb))
    if (isBurst(s) || loudOverFaint(s, sourcePeakDb(sourceDb, s)))
      stretches.push_back(
          {(s.first - 1) * kWindowSamples, std::min(bits.size(), (s.end + 1) * kWindowSamples)});
  return stretches;
}

void silenceStretch(std::vector<uint8_t> &bits, size_t first, size_t end) {
  first = std::max<size_t>(first, 1);
  end = std::min(end, bits.size());
  if (first >= end) return;
  for (size_t i = first; i < end; ++i) bits[i] = !bits[i - 1];
  if (end < bits.size() && bits[end] == bits[end - 1])
    for (size_t i = end; i < bits.size(); ++i) bits[i] = !bits[i];
}

size_t silenceStrayEnd(std::vector<uint8_t> &packed, const std::vector<float> &source) {
  std::vector<uint8_t> bits(packed.size() * 8);
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = (packed[i / 8] >> (7 - i % 8)) & 1;
  size_t silenced = 0;
  for (const auto &[first, end] : strayEndStretches(bits, source)) {
    silenceStretch(bits, first, end);
    silenced += end - first;
  }
  packed = packedBits(bits);
  return silenced;
}

std::string strayEndBurst(const std::vector<float> &heard) {
  const std::vector<double> db = levelsDb(heard);
  for (const Sound &s : soundsAfterTheSpeech(db)) {
    if (!isBurst(s)) continue;
    char text[120];
    std::snprintf(text, sizeof text, "burst after the speech: at %.0f ms, %.0f ms after it",
                  double(s.first) * kWindowMs, double(s.first - speechEnd(db)) * kWindowMs);
    return text;
  }
  return "";
}

std::string loudOverFaintSource(const std::vector<float> &source, const std::vector<float> &heard) {
  const std::vector<double> heardDb = levelsDb(heard), sourceDb = levelsDb(source);
  for (const Sound &s : soundsAfterTheSpeech(heardDb)) {
    const double sourceDbThere = sourcePeakDb(sourceDb, s);
    if (!loudOverFaint(s, sourceDbThere)) continue;
    char text[160];
    std::snprintf(text, sizeof text,
                  "sound after the speech at %.0f ms, %.0f dB under its loudest where the source "
                  "is %.0f dB under its own",
                  double(s.first) * kWindowMs, -s.peakDb, -sourceDbThere);
    return text;
  }
  return "";
}

}  // namespace voice
