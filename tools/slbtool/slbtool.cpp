// SPDX-License-Identifier: GPL-3.0-or-later
// slbtool: looks into, checks and makes the sound libraries that Happy Owl
// speaks from. For parents who want to hear or replace a clip, and for the
// maintainers who build the shipped libraries.
//
//   slbtool list LIB                 names, packing methods, sizes, durations
//   slbtool extract LIB NAME OUT.wav a clip as the speaker plays it (48 kHz)
//   slbtool pack OUT.slb DIR [BASE.slb]
//                                    one audio file per clip (THANKYOU.wav ...);
//                                    with BASE, its other clips are kept as they are
//   slbtool check DIR                every clip the program says is in its library
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "onebit_encoder.h"
#include "platform/dosfile.h"
#include "platform/sound_generator.h"
#include "platform/speaker_filter.h"
#include "platform/wav_file.h"
#include "platform/whole_file.h"
#include "source_trim.h"
#include "speech/clip_catalog.h"
#include "speech/library_check.h"
#include "speech/slb_engine.h"
#include "speech/slb_format.h"
#include "speech/slb_reader.h"
#include "speech/slb_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr const char *kUsageLine =
    "usage: slbtool list LIB | extract LIB NAME OUT.wav | pack OUT.slb DIR [BASE.slb] | check "
    "DIR\n";

int usage() {
  std::fputs(kUsageLine, stderr);
  return 2;
}

int fail(const std::string &message) {
  std::fprintf(stderr, "slbtool: %s\n", message.c_str());
  return 1;
}

double seconds(size_t sampleBytes) {
  return 8.0 * double(sampleBytes) / platform::kSpeechTickRateHz;
}

// The buffers the engine loads into, as the program's are.
std::vector<uint8_t> packedBuffer(owl::slb::kBufferBytes), sampleBuffer(owl::slb::kBufferBytes);

int16_t engineOpen(const std::string &name) {
  return owl::slbOpenLibrary(name.c_str());
}

// The length of the clip last loaded.
uint16_t loadedLength = 0;

int16_t engineLoad(const std::string &clip) {
  return owl::slbLoadClipInto(clip.c_str(), packedBuffer.data(), sampleBuffer.data(),
                              &loadedLength);
}

std::string describeResult(int16_t code) {
  return owl::describeSpeechResult(code);
}

int list(const std::string &path) {
  // Entry by entry from the file, each line printed as its entry is read: the
  // memory is that of one clip (and the names seen), whatever the number of
  // entries.
  bool headed = false, problems = false;
  size_t clips = 0, total = 0;
  owl::slb::ClipRule rule;
  const std::string libraryProblem = owl::slb::readLibraryFile(
      path,
      [&](const owl::slb::EntryInfo &e) {
        if (!headed)
          std::printf("%-40s %-18s %7s %7s %8s\n", "NAME", "METHOD", "PACKED", "SAMPLES",
                      "SECONDS");
        headed = true;
        std::string name;
        for (char c : e.name) name += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
        const std::string note = rule.judge(e);
        if (e.problem.empty() || e.sampleBytes > 0) {
          char method[32];
          std::snprintf(method, sizeof method, "%u %s", unsigned(e.method),
                        owl::slb::methodName(e.method));
          std::printf("%-40s %-18s %7u %7zu %8.3f", name.c_str(), method, unsigned(e.packedBytes),
                      e.sampleBytes, seconds(e.sampleBytes));
        } else {
          std::printf("%-40s %-18s %7s %7s %8s", name.c_str(), "-", "-", "-", "-");
        }
        if (!note.empty()) std::printf("  (%s)", note.c_str());
        std::printf("\n");
        problems = problems || !note.empty();
        ++clips;
        total += e.sampleBytes;
        return true;
      },
      false);
  if (!headed && !libraryProblem.empty()) return fail(path + ": " + libraryProblem);
  std::printf("%zu clips, %.1f seconds of speech\n", clips, seconds(total));
  if (!libraryProblem.empty()) std::printf("(%s)\n", libraryProblem.c_str());
  if (clips == 0 && libraryProblem.empty())
    std::printf("(an empty directory: the program finds no clip in it)\n");
  // A listing that shows a problem says so in its status too.
  return libraryProblem.empty() && !problems && clips > 0 ? 0 : 1;
}

int extract(const std::string &path, const std::string &clip, const std::string &out) {
  // The program's own lookup: the library's folder as the data folder (the
  // engine keeps at most 64 characters of a name, so the folder goes there),
  // its file name matched without regard to case, the clip name cut to 40
  // characters and upper-cased.
  const fs::path lib(path);
  platform::setDataDir(".");
  std::string folder = ".";
  if (lib.has_parent_path() && platform::resolveDosPath(lib.parent_path().c_str(), &folder) != 0)
    return fail(path + ": no such folder");
  platform::setDataDir(folder);
  if (const int16_t r = engineOpen(lib.filename().string()))
    return fail(path + ": " + describeResult(r) + " (" + std::to_string(r) + ")");
  if (const int16_t r = engineLoad(clip))
    return fail(path + ": " + clip + ": " + describeResult(r) + " (" + std::to_string(r) + ")");
  const size_t n = loadedLength;
  owl::slbCloseLibrary();

  platform::SoundGenerator speaker(48000);
  speaker.levels(0, sampleBuffer.data(), n);
  // Render past the clip's end: the generator's output runs a few
  // milliseconds behind, and the speaker cone settles after the last bit.
  const int64_t endUs = std::llround(seconds(n) * 1e6) + 50'000;
  std::vector<int16_t> pcm;
  speaker.render(endUs, pcm);
  if (!platform::writeWav16Mono(out, pcm, speaker.outputRateHz()))
    return fail("cannot write " + out);
  std::printf("%s: %zu sample bytes, %.3f s -> %s\n", owl::slb::lookupName(clip.c_str()).c_str(), n,
              seconds(n), out.c_str());
  return 0;
}

bool audioFile(const fs::path &p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  for (const char *e :
       {".wav", ".flac", ".ogg", ".oga", ".aiff", ".aif", ".au", ".snd", ".w64", ".caf"})
    if (ext == e) return true;
  return false;
}

// A clip name from a file name: upper-cased; 1 to 40 printable ASCII
// characters, since the program can find no other.
bool clipNameOf(const fs::path &p, std::string *name, std::string *error) {
  const std::string stem = p.stem().string();
  if (stem.empty() || stem.size() > owl::slb::kMaxNameChars) {
    *error = p.filename().string() + ": a clip name has 1 to 40 characters";
    return false;
  }
  for (char c : stem) {
    if (c < 0x20 || c > 0x7E) {
      *error = p.filename().string() + ": a clip name is made of printable ASCII characters";
      return false;
    }
  }
  *name = owl::slb::lookupName(stem.c_str());
  return true;
}

// The most clips pack writes: far more than the program says (87), and the
// names it keeps and the directory it writes stay a few MB.
constexpr size_t kMaxPackedClips = 65535;

// Clips of a base library left out are named up to this many, then counted.
constexpr size_t kLeftOutNamed = 20;

size_t catalogClips() {
  size_t n = 0;
  for (const auto &library : owl::clipCatalog()) n += library.clips.size();
  return n;
}

// A recording longer than a clip can be is refused from its header, before
// any decoding: a clip holds at most 65,534 bytes of 8 samples, 31.6 s.
bool recordingFits(const fs::path &path, std::string *error) {
  SF_INFO info{};
  SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return true;  // the loader names what is wrong with it
  sf_close(file);
  const double longest = seconds(owl::slb::kBufferBytes);
  if (info.samplerate > 0 && info.frames > 0 &&
      double(info.frames) / info.samplerate > longest + 0.05) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "%s: %.1f s is longer than a clip can be (31.6 s); cut the silence around the "
                  "speech",
                  path.filename().c_str(), double(info.frames) / info.samplerate);
    *error = text;
    return false;
  }
  return true;
}

int pack(const std::string &out, const std::string &dir, const std::string &base) {
  std::error_code ec;
  std::vector<fs::path> files;
  for (const auto &e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file() && audioFile(e.path())) files.push_back(e.path());
  if (ec) return fail("cannot read the folder " + dir + ": " + ec.message());
  if (files.empty() && base.empty()) return fail("no audio files in " + dir);

  std::map<std::string, fs::path>
      byName;  // in name order, so the output never depends on the folder's order
  for (const auto &f : files) {
    std::string name, error;
    if (!clipNameOf(f, &name, &error)) return fail(error);
    if (!byName.emplace(name, f).second)
      return fail(f.filename().string() + " and " + byName[name].filename().string() +
                  " are the same clip " + name);
    if (!recordingFits(f, &error)) return fail(error);
  }
  if (byName.size() > kMaxPackedClips)
    return fail(dir + ": more than " + std::to_string(kMaxPackedClips) + " recordings");
  if (!base.empty()) {
    const std::string problem = owl::slb::readLibraryFile(
        base, [](const owl::slb::EntryInfo &) { return true; }, false);
    if (!problem.empty()) return fail(base + ": " + problem);
  }

  // Written under a new temporary file beside the output, which takes the
  // output's name only when the library is complete: a full disk or a bad
  // recording leaves a library being replaced as it was.
  if (fs::is_directory(out, ec)) return fail(out + " is a folder: name the library's file");
  platform::WholeFile file;
  if (!file.open(out)) return fail("cannot write " + out + ": " + platform::writeErrorText(errno));
  // The library's directory position is written last, at its start: a pipe
  // or a device cannot take that.
  if (file.isStream())
    return fail(out + ": a library is written to a file, not to a pipe or device");
  size_t added = 0, kept = 0, leftOut = 0;
  uint64_t bytes = 0;
  std::string error;
  {
    owl::SoundLibraryFile library(file.file());
    // A parent replacing a few clips keeps the others of the base library
    // as they are: their samples are copied, not decoded and encoded again.
    // The base is read entry by entry, as it is written out.
    // Every clip written passes the one rule for a usable clip: of the
    // base's, the ones the program could use from it are kept (a later entry
    // of a name it never reaches, a damaged or too short clip is left out);
    // a recording that would not pass is refused.
    owl::slb::ClipRule rule;
    try {
      if (!base.empty()) {
        owl::slb::readLibraryFile(
            base,
            [&](const owl::slb::EntryInfo &e) {
              if (byName.count(e.name) != 0) return true;  // replaced by a recording
              const std::string why = rule.judge(e);
              if (!why.empty()) {
                ++leftOut;
                if (leftOut <= kLeftOutNamed) {
                  std::string name;
                  for (char c : e.name)
                    name += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
                  std::printf("%s: %s left out (%s)\n", base.c_str(), name.c_str(), why.c_str());
                }
              } else {
                if (kept + byName.size() >= kMaxPackedClips) {
                  error = base + ": more than " + std::to_string(kMaxPackedClips) +
                          " clips to keep (the program says " + std::to_string(catalogClips()) +
                          " in all)";
                  return false;
                }
                library.add({e.name, e.samples});
                ++kept;
              }
              return library.ok();
            },
            true);
      }
      for (const auto &[name, path] : byName) {
        if (!error.empty()) break;  // the base was refused
        const std::vector<float> recorded = voice::loadAudioAtTickRate(path.string(), &error);
        if (recorded.empty()) {
          if (error.empty()) error = path.string() + ": no audio";
          break;
        }
        // As the shipped clips: speaking from the first moment, at full level.
        const std::vector<float> audio = voice::trimAndNormalise(recorded);
        if (audio.empty()) {
          error = path.filename().string() + ": nothing but silence";
          break;
        }
        // Refused before the encoder's work: 8 samples a byte, and a clip
        // holds 65,534 bytes.
        const size_t clipBytes = (audio.size() + 7) / 8;
        if (clipBytes > owl::slb::kBufferBytes) {
          error = path.filename().string() + ": " +
                  std::to_string(seconds(clipBytes)).substr(0, 5) +
                  " s is longer than a clip can be (31.6 s)";
          break;
        }
        owl::SlbClip clip{name, voice::encodeOneBit(audio)};
        owl::slb::EntryInfo entry;
        entry.name = clip.name;
        entry.sampleBytes = clip.samples.size();
        if (const std::string why = rule.judge(entry); !why.empty()) {
          error = path.filename().string() + ": " + why;
          break;
        }
        library.add(clip);
        ++added;
      }
    } catch (const std::exception &x) {
      error = x.what();
    }
    const bool complete = library.finish() && error.empty();
    bytes = library.bytes();
    if (!file.commit(complete)) {
      if (!error.empty()) return fail(error);
      return fail("cannot write " + out + " (" + platform::writeErrorText(errno) +
                  "); it is left as it was");
    }
  }
  if (leftOut > kLeftOutNamed)
    std::printf("%s: %zu more left out\n", base.c_str(), leftOut - kLeftOutNamed);
  std::printf("%s: %zu clips (%zu new, %zu kept), %llu bytes\n", out.c_str(), added + kept, added,
              kept, static_cast<unsigned long long>(bytes));
  return 0;
}

int check(const std::string &dir) {
  platform::setDataDir(dir);
  // The program's own start-up check, with a line for each library read.
  const std::vector<owl::LibraryProblem> problems =
      owl::checkSoundLibraries([](const std::string &file, size_t clips) {
        std::printf("%s: %zu clips checked\n", file.c_str(), clips);
      });
  for (const auto &p : problems) {
    if (p.clip.empty())
      std::printf("%s: %s (%d)\n", p.library.c_str(), p.what.c_str(), int(p.code));
    else if (p.what == describeResult(p.code))
      std::printf("%s: %s: %s (%d)\n", p.library.c_str(), p.clip.c_str(), p.what.c_str(),
                  int(p.code));
    else
      std::printf("%s: %s: %s\n", p.library.c_str(), p.clip.c_str(), p.what.c_str());
  }
  if (!problems.empty()) {
    std::printf("%zu problems\n", problems.size());
    return 1;
  }
  std::printf("all clips present\n");
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if (command == "list" && argc == 3) return list(argv[2]);
  if (command == "extract" && argc == 5) return extract(argv[2], argv[3], argv[4]);
  if (command == "pack" && (argc == 4 || argc == 5))
    return pack(argv[2], argv[3], argc == 5 ? argv[4] : "");
  if (command == "check" && argc == 3) return check(argv[2]);
  return usage();
}
