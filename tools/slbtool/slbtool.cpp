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
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "onebit_encoder.h"
#include "platform/dosfile.h"
#include "platform/sound_generator.h"
#include "platform/speaker_filter.h"
#include "platform/wav_file.h"
#include "source_trim.h"
#include "speech/clip_catalog.h"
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

bool readFile(const std::string &path, std::vector<uint8_t> *bytes, std::string *error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  bytes->assign(std::istreambuf_iterator<char>(in), {});
  return true;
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
  switch (code) {
    case -1:
      return "not a sound library, or missing";
    case -3:
      return "clip not found, or the library is damaged there";
    case -7:
      return "clip record of an unknown type";
    default:
      return code > 256 ? "DOS error " + std::to_string(code - 256) : "error";
  }
}

int list(const std::string &path) {
  std::vector<uint8_t> file;
  std::string error;
  if (!readFile(path, &file, &error)) return fail(error);
  const owl::slb::LibraryInfo lib = owl::slb::readLibrary(file);
  if (lib.entries.empty() && !lib.problem.empty()) return fail(path + ": " + lib.problem);
  std::printf("%-40s %-18s %7s %7s %8s\n", "NAME", "METHOD", "PACKED", "SAMPLES", "SECONDS");
  size_t total = 0;
  for (const auto &e : lib.entries) {
    std::string name;
    for (char c : e.name) name += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    std::string note = e.problem;
    if (!owl::slb::findableName(e.name))
      note = note.empty() ? "never found: name" : note + "; never found: name";
    if (e.problem.empty() || !e.samples.empty()) {
      char method[32];
      std::snprintf(method, sizeof method, "%u %s", unsigned(e.method),
                    owl::slb::methodName(e.method));
      std::printf("%-40s %-18s %7u %7zu %8.3f", name.c_str(), method, unsigned(e.packedBytes),
                  e.samples.size(), seconds(e.samples.size()));
    } else {
      std::printf("%-40s %-18s %7s %7s %8s", name.c_str(), "-", "-", "-", "-");
    }
    if (!note.empty()) std::printf("  (%s)", note.c_str());
    std::printf("\n");
    total += e.samples.size();
  }
  std::printf("%zu clips, %.1f seconds of speech\n", lib.entries.size(), seconds(total));
  if (!lib.problem.empty()) std::printf("(%s)\n", lib.problem.c_str());
  return lib.problem.empty() ? 0 : 1;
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
  }

  // A parent replacing a few clips keeps the others of the base library as
  // they are: their samples are copied, not decoded and encoded again.
  std::vector<owl::SlbClip> clips;
  if (!base.empty()) {
    std::vector<uint8_t> file;
    std::string error;
    if (!readFile(base, &file, &error)) return fail(error);
    const owl::slb::LibraryInfo info = owl::slb::readLibrary(file);
    if (!info.problem.empty()) return fail(base + ": " + info.problem);
    for (const auto &e : info.entries) {
      const bool replaced = byName.count(e.name) != 0;
      const bool duplicate = std::any_of(clips.begin(), clips.end(),
                                         [&](const owl::SlbClip &c) { return c.name == e.name; });
      if (!replaced && !duplicate && e.problem.empty() && owl::slb::findableName(e.name))
        clips.push_back({e.name, e.samples});
    }
  }
  const size_t kept = clips.size();
  for (const auto &[name, path] : byName) {
    std::string error;
    const std::vector<float> recorded = voice::loadAudioAtTickRate(path.string(), &error);
    if (recorded.empty()) return fail(error.empty() ? path.string() + ": no audio" : error);
    // As the shipped clips: speaking from the first moment, at full level.
    const std::vector<float> audio = voice::trimAndNormalise(recorded);
    if (audio.empty()) return fail(path.filename().string() + ": nothing but silence");
    // Refused before the encoder's work: 8 samples a byte, and a clip holds
    // 65,534 bytes.
    const size_t bytes = (audio.size() + 7) / 8;
    if (bytes > owl::slb::kBufferBytes)
      return fail(path.filename().string() + ": " + std::to_string(seconds(bytes)).substr(0, 5) +
                  " s is longer than a clip can be (31.6 s)");
    clips.push_back({name, voice::encodeOneBit(audio)});
  }
  const std::vector<uint8_t> library = owl::buildSoundLibrary(clips);
  std::ofstream f(out, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char *>(library.data()), std::streamsize(library.size()));
  f.close();
  if (!f) return fail("cannot write " + out);
  std::printf("%s: %zu clips (%zu new, %zu kept), %zu bytes\n", out.c_str(), clips.size(),
              clips.size() - kept, kept, library.size());
  return 0;
}

int check(const std::string &dir) {
  platform::setDataDir(dir);
  std::vector<std::string> problems;
  for (const auto &library : owl::clipCatalog()) {
    if (const int16_t r = engineOpen(library.file)) {
      problems.push_back(library.file + ": " + describeResult(r) + " (" + std::to_string(r) + ")");
      owl::slbCloseLibrary();
      continue;
    }
    // The engine finds the clips as the program does; the reader tells
    // whether the clip found is sound all the way through.
    std::string path;
    std::vector<uint8_t> file;
    std::string error;
    platform::resolveDosPath(library.file.c_str(), &path);
    readFile(path, &file, &error);
    const owl::slb::LibraryInfo info = owl::slb::readLibrary(file);
    for (const auto &clip : library.clips) {
      if (const int16_t r = engineLoad(clip)) {
        problems.push_back(library.file + ": " + clip + ": " + describeResult(r) + " (" +
                           std::to_string(r) + ")");
        continue;
      }
      const auto e = std::find_if(info.entries.begin(), info.entries.end(),
                                  [&](const owl::slb::EntryInfo &e) { return e.name == clip; });
      if (e != info.entries.end() && !e->problem.empty())
        problems.push_back(library.file + ": " + clip + ": " + e->problem);
      else if (loadedLength == 0)
        problems.push_back(library.file + ": " + clip + ": empty, says nothing");
    }
    owl::slbCloseLibrary();
    std::printf("%s: %zu clips checked\n", library.file.c_str(), library.clips.size());
  }
  for (const auto &p : problems) std::printf("%s\n", p.c_str());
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
