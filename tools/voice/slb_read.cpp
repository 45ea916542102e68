// SPDX-License-Identifier: GPL-3.0-or-later
#include "slb_read.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/speaker_filter.h"
#include "speech/slb_reader.h"

namespace voice {

bool readSoundLibrary(const std::vector<uint8_t> &file, std::vector<ReadClip> *clips,
                      std::string *error) {
  // The one reader of the format; the tools only want it all-or-nothing.
  clips->clear();
  const owl::slb::LibraryInfo info = owl::slb::readLibrary(file);
  if (!info.problem.empty()) {
    *error = info.problem;
    return false;
  }
  for (const auto &e : info.entries) {
    if (!e.problem.empty()) {
      *error = e.name + ": " + e.problem;
      return false;
    }
    clips->push_back({e.name, e.method, e.packedBytes, e.samples});
  }
  return true;
}

std::vector<uint8_t> readFileBytes(const std::string &path, std::string *error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot open";
    return {};
  }
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<float> playThroughSpeaker(const std::vector<uint8_t> &samples) {
  // As the program plays a clip: faded in and out at its ends.
  platform::SpeakerFilter speaker;
  const size_t total = samples.size() * 8;
  std::vector<float> out;
  out.reserve(total);
  for (size_t i = 0; i < total; ++i) {
    const double gain = platform::streamFadeGain(std::min(i, total - 1 - i));
    const bool set = samples[i / 8] & (0x80 >> (i % 8));
    out.push_back(float(speaker.step(set ? gain : -gain)));
  }
  return out;
}

std::vector<uint8_t> packedBits(const std::vector<uint8_t> &bits) {
  std::vector<uint8_t> packed((bits.size() + 7) / 8, 0);
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i]) packed[i / 8] |= uint8_t(0x80 >> (i % 8));
  return packed;
}

}  // namespace voice
