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
#include <optional>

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
// The click a clip ends with: its last sound, at most 4 ms within 35 dB,
// after 6 ms or more of silence. The speaker rings for 4 to 6 ms after a
// pulse of the fading voicing before it, over 50 dB under the loudest only
// then, so 6 ms of such silence is some 10 ms with nothing played: heard as
// a click of its own, though the 8 ms that part a sound from the speech
// are not there.
constexpr size_t kEndingClickGapWindows = 3;
constexpr size_t kEndingClickWindows = 2;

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

// The sounds after the speech, in order, each parted from the one before by
// gapWindows stretches of silence or more.
std::vector<Sound> soundsAfterTheSpeech(const std::vector<double> &db,
                                        size_t gapWindows = kGapWindows) {
  std::vector<Sound> sounds;
  size_t quiet = 0;
  for (size_t i = speechEnd(db); i < db.size(); ++i) {
    if (db[i] < kQuietDb) {
      ++quiet;
      continue;
    }
    // A sound within the gap of the one before belongs to it; the first such
    // is the speech's own fading.
    if (quiet >= gapWindows) sounds.push_back({i, i, -300.0, 0});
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

// The click the heard clip ends with, on the 2 ms grid that starts shift
// samples in: its stretches on that grid, or none.
std::optional<Sound> endingClickOnGrid(const std::vector<float> &heard, size_t shift) {
  if (shift >= heard.size()) return std::nullopt;
  const std::vector<double> db =
      levelsDb(std::vector<float>(heard.begin() + long(shift), heard.end()));
  const std::vector<Sound> sounds = soundsAfterTheSpeech(db, kEndingClickGapWindows);
  if (sounds.empty()) return std::nullopt;
  const Sound &last = sounds.back();
  if (last.peakDb > kSoundDb && last.loudStretches <= kEndingClickWindows) return last;
  return std::nullopt;
}

// The click the heard clip ends with on any 2 ms grid, as samples [first,
// end) with a stretch of silence either side; and how far after the speech.
struct EndingClick {
  size_t first, end;
  double afterSpeechMs;
};

std::optional<EndingClick> endingClick(const std::vector<float> &heard) {
  for (size_t shift = 0; shift < kWindowSamples; ++shift)
    if (const std::optional<Sound> s = endingClickOnGrid(heard, shift)) {
      const std::vector<double> db =
          levelsDb(std::vector<float>(heard.begin() + long(shift), heard.end()));
      return EndingClick{shift + (s->first - 1) * kWindowSamples,
                         std::min(heard.size(), shift + (s->end + 1) * kWindowSamples),
                         double(s->first - speechEnd(db)) * kWindowMs};
    }
  return std::nullopt;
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
  // The click the clip ends with, heard with its last byte filled by the
  // silent pattern, as the clip is stored (not by a held level, which would
  // end it with a click of its own).
  std::vector<uint8_t> whole(bits);
  while (!whole.empty() && whole.size() % 8) whole.push_back(!whole.back());
  if (const std::optional<EndingClick> click = endingClick(playThroughSpeaker(packedBits(whole))))
    if (click->first < bits.size())
      stretches.push_back({click->first, std::min(bits.size(), click->end)});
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

size_t silenceEndingClicks(std::vector<uint8_t> &packed) {
  std::vector<uint8_t> bits(packed.size() * 8);
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = (packed[i / 8] >> (7 - i % 8)) & 1;
  size_t silenced = 0;
  // Silencing one click can leave the sound before it ending the clip as a
  // click of its own; a few rounds take any such in turn.
  for (int round = 0; round < 8; ++round) {
    const std::optional<EndingClick> click = endingClick(playThroughSpeaker(packedBits(bits)));
    if (!click) break;
    const size_t end = std::min(bits.size(), click->end);
    silenceStretch(bits, click->first, end);
    silenced += end - click->first;
  }
  packed = packedBits(bits);
  return silenced;
}

std::string strayEndBurst(const std::vector<float> &heard) {
  const std::vector<double> db = levelsDb(heard);
  char text[120];
  for (const Sound &s : soundsAfterTheSpeech(db)) {
    if (!isBurst(s)) continue;
    std::snprintf(text, sizeof text, "burst after the speech: at %.0f ms, %.0f ms after it",
                  double(s.first) * kWindowMs, double(s.first - speechEnd(db)) * kWindowMs);
    return text;
  }
  if (const std::optional<EndingClick> click = endingClick(heard)) {
    std::snprintf(text, sizeof text, "ends with a click: at %.0f ms, %.0f ms after the speech",
                  double(click->first) * 1000.0 / platform::kSpeechTickRateHz,
                  click->afterSpeechMs);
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
