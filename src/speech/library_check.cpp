// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/library_check.h"

#include <memory>

#include "platform/dosfile.h"
#include "speech/clip_catalog.h"
#include "speech/slb_engine.h"
#include "speech/slb_format.h"
#include "speech/slb_reader.h"

namespace owl {

std::string describeSpeechResult(int16_t code) {
  switch (code) {
    case slbResult::kNotALibrary:
      return "not a sound library, or missing";
    case slbResult::kClipNotFound:
      return "clip not found, or the library is damaged there";
    case slbResult::kBadRecordType:
      return "clip record of an unknown type";
    default:
      return code > 256 ? "DOS error " + std::to_string(code - 256) : "error";
  }
}

std::vector<LibraryProblem> checkSoundLibraries(
    const std::function<void(const std::string &file, size_t clips)> &checked) {
  std::vector<LibraryProblem> problems;
  std::vector<uint8_t> packed(slb::kBufferBytes), samples(slb::kBufferBytes);
  for (const auto &library : clipCatalog()) {
    if (const int16_t r = slbOpenLibrary(library.file.c_str())) {
      problems.push_back({library.file, "", r, describeSpeechResult(r)});
      slbCloseLibrary();
      continue;
    }
    // The engine finds each clip as the program does; the reader then
    // judges the record it found (the first entry of that name) all the way
    // through, by the one rule for a usable clip.
    std::string path, sourceProblem;
    std::unique_ptr<slb::LibrarySource> source;
    if (platform::resolveDosPath(library.file.c_str(), &path) == 0)
      source = slb::openLibraryFile(path, &sourceProblem);
    else
      sourceProblem = "cannot read " + library.file;
    slb::ClipRule rule;
    for (const auto &clip : library.clips) {
      uint16_t length = 0;
      if (const int16_t r = slbLoadClipInto(clip.c_str(), packed.data(), samples.data(), &length)) {
        problems.push_back({library.file, clip, r, describeSpeechResult(r)});
        continue;
      }
      uint32_t at = 0;
      if (!source || !slbFindClip(clip.c_str(), &at)) {
        problems.push_back({library.file, clip, slbResult::kClipNotFound, sourceProblem});
        continue;
      }
      slb::EntryInfo e = slb::readClip(*source, at, false);
      e.name = slb::lookupName(clip.c_str());
      const std::string why = rule.judge(e);
      if (!why.empty()) problems.push_back({library.file, clip, slbResult::kClipNotFound, why});
    }
    slbCloseLibrary();
    if (checked) checked(library.file, library.clips.size());
  }
  return problems;
}

}  // namespace owl
