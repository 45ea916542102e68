// SPDX-License-Identifier: GPL-3.0-or-later
#include "clip_start.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/speaker_filter.h"
#include "slb_read.h"

namespace voice {

namespace {

constexpr double kRateHz = platform::kSpeechTickRateHz;
constexpr double kWindowMs = 2.0;
const size_t kWindowSamples = size_t(kWindowMs / 1000.0 * kRateHz);
constexpr double kSourceDb = -40.0;  // the source sounds
constexpr double kSilentDb = -60.0;  // the silent pattern lies far under this
constexpr double kSoundDb = -35.0;   // a sound that can be heard as a click
constexpr double kQuietDb = -50.0;   // silence in the heard clip
constexpr double kSpeechDb = -30.0;  // the speech: 10 ms in a row this loud
constexpr size_t kSpeechWindows = 5;
constexpr size_t kGapWindows = 4;  // 8 ms of silence makes a sound before it a click of its own
constexpr double kMutedMs = 15.0;
constexpr double kShortLeadMs = 10.0;

}  // namespace

std::vector<double> levelsDb(const std::vector<float> &x) {
  return levelsDb(x, x.size(), kWindowSamples, kWindowSamples);
}

std::vector<double> levelsDb(const std::vector<float> &x, size_t n, size_t window, size_t hop) {
  std::vector<double> db;
  for (size_t at = 0; at + window <= n; at += hop) {
    double sum = 0;
    for (size_t i = at; i < at + window; ++i) sum += double(x[i]) * x[i];
    db.push_back(10.0 * std::log10(sum / double(window) + 1e-30));
  }
  if (db.empty()) return db;
  const double loudest = *std::max_element(db.begin(), db.end());
  for (double &v : db) v -= loudest;
  return db;
}

namespace {

size_t firstAbove(const std::vector<double> &db, double threshold) {
  return size_t(std::find_if(db.begin(), db.end(), [&](double v) { return v > threshold; }) -
                db.begin());
}

size_t speechStart(const std::vector<double> &db) {
  size_t at = 0;
  while (at + kSpeechWindows <= db.size() &&
         !std::all_of(db.begin() + long(at), db.begin() + long(at + kSpeechWindows),
                      [](double v) { return v > kSpeechDb; }))
    ++at;
  return at;
}

}  // namespace

namespace {

// Where the sound starts on one 2 ms grid, shift samples into the heard
// clip: after the silence the clip begins with, or after the last gap of
// silence before the speech (a click, when a sound comes before that gap).
struct Lead {
  size_t firstSample;
  bool click;
};

Lead leadOnGrid(const std::vector<float> &heard, size_t shift) {
  const std::vector<double> db = levelsDb(
      std::vector<float>(heard.begin() + long(std::min(shift, heard.size())), heard.end()));
  const size_t speech = speechStart(db);
  size_t sound = 0, quiet = 0;
  bool click = false;
  for (size_t i = 0; i <= speech && i < db.size(); ++i) {
    if (db[i] < kQuietDb) {
      ++quiet;
      continue;
    }
    if (quiet == i || quiet >= kGapWindows) {
      click = quiet < i;
      sound = i;
    }
    quiet = 0;
  }
  return {shift + sound * kWindowSamples, click};
}

}  // namespace

size_t cutSilentLead(std::vector<uint8_t> &packed, std::vector<float> &source) {
  size_t cut = 0;
  // A cut moves the 2 ms grid over the clip, which can show a gap the grid
  // before it split; so cut until nothing is left to cut. A click that only
  // some grids part from the speech is still heard: every grid is looked at,
  // and the cut goes past the latest click any of them shows.
  for (;;) {
    const std::vector<float> heard = playThroughSpeaker(packed);
    Lead lead = leadOnGrid(heard, 0);
    for (size_t shift = 1; shift < kWindowSamples; ++shift) {
      const Lead other = leadOnGrid(heard, shift);
      if (other.click && (!lead.click || other.firstSample > lead.firstSample)) lead = other;
    }
    // A short silent lead is left alone: it is not heard as a delay.
    if (!lead.click && double(lead.firstSample) / kRateHz * 1000.0 <= kShortLeadMs) return cut;
    const size_t first = lead.firstSample;
    const size_t leave = size_t(std::ceil(0.003 * kRateHz));
    const size_t bytes = std::min(first > leave ? (first - leave) / 8 : 0, source.size() / 8);
    if (bytes == 0) return cut;
    packed.erase(packed.begin(), packed.begin() + long(bytes));
    source.erase(source.begin(), source.begin() + long(bytes * 8));
    cut += bytes * 8;
  }
}

std::string isolatedBurst(const std::vector<float> &heard) {
  for (size_t shift = 0; shift < kWindowSamples && shift < heard.size(); ++shift) {
    const std::vector<double> db =
        levelsDb(std::vector<float>(heard.begin() + long(shift), heard.end()));
    const size_t speech = speechStart(db);
    size_t quiet = 0;
    for (size_t i = firstAbove(db, kSoundDb); i < speech; ++i) {
      quiet = db[i] < kQuietDb ? quiet + 1 : 0;
      if (quiet >= kGapWindows) {
        const double shiftMs = double(shift) / kRateHz * 1000.0;
        char text[160];
        std::snprintf(text, sizeof text,
                      "isolated burst: a sound, then silence from %.1f ms to the speech at %.1f ms",
                      double(i + 1 - quiet) * kWindowMs + shiftMs,
                      double(speech) * kWindowMs + shiftMs);
        return text;
      }
    }
  }
  return "";
}

std::string mutedOnset(const std::vector<float> &source, const std::vector<float> &heard) {
  const std::vector<double> heardDb = levelsDb(heard), sourceDb = levelsDb(source);
  const size_t heardOnset = firstAbove(heardDb, kSilentDb);
  const size_t sourceOnset = firstAbove(sourceDb, kSourceDb);
  if (heardOnset <= sourceOnset || double(heardOnset - sourceOnset) * kWindowMs <= kMutedMs)
    return "";
  char text[120];
  std::snprintf(text, sizeof text, "muted onset: silent for %.0f ms while the source sounds",
                double(heardOnset - sourceOnset) * kWindowMs);
  return text;
}

}  // namespace voice
