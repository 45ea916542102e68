// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/library_check.h"

#include <map>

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
    // The engine finds each clip as the program does; the reader tells
    // whether the entry it finds (the first of that name) is sound all the
    // way through. Only the catalog's entries are kept.
    std::map<std::string, slb::EntryInfo> found;
    for (const auto &clip : library.clips) found.emplace(clip, slb::EntryInfo{});
    std::map<std::string, bool> seen;
    std::string path, readProblem;
    if (platform::resolveDosPath(library.file.c_str(), &path) == 0) {
      readProblem = slb::readLibraryFile(
          path,
          [&](const slb::EntryInfo &e) {
            const auto f = found.find(e.name);
            if (f != found.end() && !seen[e.name]) {
              seen[e.name] = true;
              f->second = e;
            }
            return true;
          },
          false);
    }
    for (const auto &clip : library.clips) {
      uint16_t length = 0;
      if (const int16_t r = slbLoadClipInto(clip.c_str(), packed.data(), samples.data(), &length)) {
        problems.push_back({library.file, clip, r, describeSpeechResult(r)});
        continue;
      }
      const slb::EntryInfo &e = found[clip];
      if (!seen[clip] && !readProblem.empty())  // the reading stopped before this clip
        problems.push_back({library.file, clip, slbResult::kClipNotFound, readProblem});
      else if (seen[clip] && !e.problem.empty())
        problems.push_back({library.file, clip, slbResult::kClipNotFound, e.problem});
      else if (length == 0)
        problems.push_back({library.file, clip, slbResult::kClipNotFound, "empty, says nothing"});
      else if (length < kShortestSpeechBytes)
        problems.push_back({library.file, clip, slbResult::kClipNotFound,
                            "too short to be speech (" + std::to_string(length) +
                                " sample bytes; speech takes " +
                                std::to_string(kShortestSpeechBytes) + " or more)"});
    }
    slbCloseLibrary();
    if (checked) checked(library.file, library.clips.size());
  }
  return problems;
}

}  // namespace owl
