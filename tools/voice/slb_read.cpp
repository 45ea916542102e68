#include "slb_read.h"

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
  platform::SpeakerFilter speaker;
  std::vector<float> out;
  out.reserve(samples.size() * 8);
  for (uint8_t byte : samples)
    for (int bit = 7; bit >= 0; --bit)
      out.push_back(float(speaker.step((byte >> bit) & 1 ? 1.0 : -1.0)));
  return out;
}

}  // namespace voice
