// SPDX-License-Identifier: GPL-3.0-or-later
// Why quiet stretches crackled: a soft sound is one the 1-bit channel cannot
// play (one uneven bit is already 15 to 25 dB under the loudest speech), so
// the search leaves soft passages silent, and the envelope stage then added
// the few uneven bits that brought a frame's band envelopes closest to the
// source's, heard as crackle 20 to 45 dB over the source. The envelope stage
// now caps its output there (envelope_refine.h); what the search itself
// leaves loud there, an idle tone it did not leave in time, is silenced here.
#include "quiet_stretch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "clip_end.h"
#include "clip_start.h"
#include "platform/speaker_filter.h"
#include "slb_read.h"

namespace voice {

namespace {

constexpr size_t kWindow = 33;            // 2 ms at the tick rate
constexpr size_t kHop = 8;                // half a millisecond, one packed byte
constexpr size_t kRingHops = 8;           // 4 ms, how long the speaker rings out after a sound
constexpr double kSourceFloorDb = -60.0;  // a source this soft counts as this soft
constexpr double kExcessDb = 20.0;
constexpr int kRounds = 8;
constexpr double kSpeechDb = -30.0;  // the speech: 10 ms in a row this loud
constexpr size_t kSpeechWindows = 5;
constexpr double kSilentDb = -60.0;  // the silent pattern's residue lies under this

std::vector<double> windowLevelsDb(const std::vector<float> &x, size_t n) {
  return levelsDb(x, n, kWindow, kHop);
}

// The source's level that a window of the heard clip answers to: the
// loudest of its own and of the 4 ms before it, over which the speaker's
// high-pass lets go of the level a sound ended on; and never under 60 dB
// under the loudest (a digitally silent source is as silent as that).
std::vector<double> sourceReachDb(const std::vector<float> &source, size_t n) {
  const std::vector<double> db = windowLevelsDb(source, n);
  std::vector<double> reach(db.size());
  for (size_t w = 0; w < db.size(); ++w)
    reach[w] = std::max(kSourceFloorDb,
                        *std::max_element(db.begin() + long(w >= kRingHops ? w - kRingHops : 0),
                                          db.begin() + long(w + 1)));
  return reach;
}

struct Finding {
  std::vector<size_t> windows;  // the windows that play loud over a soft source
  std::vector<double> heardDb, sourceDb;
};

Finding find(const std::vector<float> &source, const std::vector<float> &heard, double faintDb) {
  const size_t n = std::min(source.size(), heard.size());
  Finding f{{}, windowLevelsDb(heard, n), sourceReachDb(source, n)};
  const size_t speechEnd = sourceSpeechEnd(source);
  for (size_t w = 0; w < f.heardDb.size() && w * kHop + kWindow <= speechEnd; ++w)
    if (f.sourceDb[w] <= faintDb && f.heardDb[w] > kSilentDb &&
        f.heardDb[w] - f.sourceDb[w] >= kExcessDb)
      f.windows.push_back(w);
  return f;
}

bool silent(const std::vector<uint8_t> &bits, size_t first, size_t end) {
  for (size_t i = first + 1; i < end; ++i)
    if (bits[i] == bits[i - 1]) return false;
  return true;
}

}  // namespace

size_t sourceSpeechEnd(const std::vector<float> &source) {
  const std::vector<double> db = levelsDb(source);
  for (size_t end = db.size(); end >= kSpeechWindows; --end)
    if (std::all_of(db.begin() + long(end - kSpeechWindows), db.begin() + long(end),
                    [](double v) { return v > kSpeechDb; }))
      return end * kWindow;
  return 0;
}

std::vector<std::pair<size_t, size_t>> loudQuietStretches(const std::vector<uint8_t> &bits,
                                                          const std::vector<float> &source,
                                                          double faintDb) {
  std::vector<std::pair<size_t, size_t>> stretches;
  for (size_t w : find(source, playThroughSpeaker(packedBits(bits)), faintDb).windows) {
    size_t first = w * kHop > kHop ? w * kHop - kHop : 0;
    const size_t end = std::min(bits.size(), w * kHop + kWindow + kHop);
    // Loud where the bits are silent already: the speaker's answer to the
    // sound before, which ended on an uneven pattern (a held level that
    // its high-pass lets go of at once). Take in the end of that sound.
    while (first > 0 && silent(bits, first, end)) first = first > kWindow ? first - kWindow : 0;
    if (!stretches.empty() && first <= stretches.back().second)
      stretches.back().second = end;
    else
      stretches.push_back({first, end});
  }
  return stretches;
}

size_t silenceLoudQuietStretches(std::vector<uint8_t> &packed, const std::vector<float> &source,
                                 double faintDb) {
  std::vector<uint8_t> bits(packed.size() * 8);
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = (packed[i / 8] >> (7 - i % 8)) & 1;
  // A stretch silenced next to a sound the source has can leave a window
  // over its edge still loud; the next round takes that in too.
  size_t silenced = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::vector<std::pair<size_t, size_t>> stretches =
        loudQuietStretches(bits, source, faintDb);
    if (stretches.empty()) break;
    for (const auto &[first, end] : stretches) {
      silenceStretch(bits, first, end);
      silenced += end - first;
    }
  }
  packed = packedBits(bits);
  return silenced;
}

std::string loudOverQuietSource(const std::vector<float> &source, const std::vector<float> &heard,
                                double faintDb) {
  const Finding f = find(source, heard, faintDb);
  if (f.windows.empty()) return "";
  const size_t w = f.windows[0];
  char text[160];
  std::snprintf(text, sizeof text,
                "loud in a quiet stretch: %zu windows, the first at %.1f ms, %.0f dB under its "
                "loudest where the source is %.0f dB under its own",
                f.windows.size(), double(w * kHop) * 1000.0 / platform::kSpeechTickRateHz,
                -f.heardDb[w], -f.sourceDb[w]);
  return text;
}

std::vector<QuietRun> quietRuns(const std::vector<float> &source, double faintDb) {
  const std::vector<double> db = sourceReachDb(source, source.size());
  const size_t speechEnd = sourceSpeechEnd(source);
  std::vector<QuietRun> runs;
  bool open = false;
  for (size_t w = 0; w < db.size() && w * kHop + kWindow <= speechEnd; ++w) {
    if (db[w] > faintDb) {
      open = false;
      continue;
    }
    if (!open) runs.push_back({w * kHop, w * kHop, -300.0});
    open = true;
    runs.back().end = w * kHop + kWindow;
    runs.back().loudestDb = std::max(runs.back().loudestDb, db[w]);
  }
  return runs;
}

std::string loudInQuietRun(const std::vector<QuietRun> &runs, const std::vector<float> &heard) {
  const std::vector<double> db = windowLevelsDb(heard, heard.size());
  for (const QuietRun &run : runs)
    for (size_t w = run.first / kHop; w < db.size() && w * kHop + kWindow <= run.end; ++w)
      if (db[w] > kSilentDb && db[w] - run.loudestDb >= kExcessDb) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "loud in a quiet stretch: at %.1f ms, %.0f dB under its loudest where the "
                      "source is %.0f dB or more under its own",
                      double(w * kHop) * 1000.0 / platform::kSpeechTickRateHz, -db[w],
                      -run.loudestDb);
        return text;
      }
  return "";
}

}  // namespace voice
