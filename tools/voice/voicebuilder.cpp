// SPDX-License-Identifier: GPL-3.0-or-later
// The voice builder: encodes prepared speech recordings into the shipped sound
// libraries, and decodes libraries back to audio for listening and measuring.
//
//   voicebuilder build MANIFEST OUTDIR [SOURCEDIR]
//       MANIFEST lines: library<TAB>clip<TAB>audio file<TAB>pre-emphasis.
//       Writes OUTDIR/<library>.slb; with SOURCEDIR, also each clip's trimmed,
//       normalised source as SOURCEDIR/<library>/<CLIP>.wav at the tick rate
//       and the soft stretches of every source as SOURCEDIR/quiet-runs.txt;
//       key=value settings as for encode (for trials; the defaults are shipped).
//   voicebuilder decode LIBRARY OUTDIR
//       Writes every clip as heard through the speaker, OUTDIR/<CLIP>.wav.
//   voicebuilder endclicks LIBRARY
//       Silences the click any clip of a built library ends with (clip_end.h)
//       and writes the library back when a clip changed, naming it.
//   voicebuilder encode IN OUT [key=value ...]
//       One file through the encoder and back through the speaker, with
//       encoder settings pre, gain, paths, delay, gate, high, refine, hiss, end.
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "clip_end.h"
#include "clip_start.h"
#include "onebit_encoder.h"
#include "platform/speaker_filter.h"
#include "quiet_stretch.h"
#include "slb_read.h"
#include "source_trim.h"
#include "speech/slb_writer.h"

namespace {

constexpr size_t kMaxClipBytes = 65534;
constexpr double kRateHz = platform::kSpeechTickRateHz;

bool writeWav(const std::string &path, const std::vector<float> &samples) {
  SF_INFO info{};
  info.samplerate = int(std::lround(kRateHz));
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), sf_strerror(nullptr));
    return false;
  }
  sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
  sf_close(file);
  return true;
}

std::string upper(std::string s) {
  for (char &c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// How the clip starts and ends as the speaker plays it, against its source:
// empty when it starts speaking at once and ends with its speech.
std::string edgeProblem(const std::vector<float> &source, const std::vector<uint8_t> &packed,
                        const voice::EncoderSettings &settings) {
  const std::vector<float> whole = voice::playThroughSpeaker(packed);
  std::vector<float> heard(whole.begin(),
                           whole.begin() + long(std::min(whole.size(), source.size())));
  std::string problem = voice::isolatedBurst(heard);
  if (problem.empty()) problem = voice::mutedOnset(source, heard);
  if (problem.empty()) problem = voice::strayEndBurst(whole);
  if (problem.empty()) problem = voice::loudOverFaintSource(source, whole);
  if (problem.empty()) problem = voice::loudOverQuietSource(source, heard, settings.quietSourceDb);
  return problem;
}

// Encoder settings given as key=value: pre, gain, paths, delay, gate, high,
// refine, hiss, end, quiet, faint. False, with a message, on an unknown key.
bool parseSettings(const std::vector<std::string> &options, voice::EncoderSettings *out) {
  voice::EncoderSettings &settings = *out;
  for (const std::string &option : options) {
    const size_t eq = option.find('=');
    const std::string key = option.substr(0, eq);
    const double value = eq == std::string::npos ? 0 : std::stod(option.substr(eq + 1));
    if (key == "pre")
      settings.preEmphasis = value;
    else if (key == "gain")
      settings.targetGain = value;
    else if (key == "paths")
      settings.paths = int(value);
    else if (key == "delay")
      settings.decisionDelay = int(value);
    else if (key == "gate")
      settings.gateDb = value;
    else if (key == "high")
      settings.highBandWeight = value;
    else if (key == "refine")
      settings.refinePasses = int(value);
    else if (key == "hiss")
      settings.refineHighPenalty = value;
    else if (key == "end")
      settings.endPasses = int(value);
    else if (key == "quiet")
      settings.quietHeadroomDb = value;
    else if (key == "faint")
      settings.quietSourceDb = value;
    else {
      std::fprintf(stderr, "unknown setting %s\n", option.c_str());
      return false;
    }
  }
  return true;
}

struct ManifestLine {
  std::string library, clip, path;
  double preEmphasis;
};

int build(const std::string &manifestPath, const std::string &outDir, const std::string &sourceDir,
          const voice::EncoderSettings &chosen) {
  std::ifstream manifest(manifestPath);
  if (!manifest) {
    std::fprintf(stderr, "%s: cannot open\n", manifestPath.c_str());
    return 1;
  }
  std::vector<ManifestLine> lines;
  std::string text;
  while (std::getline(manifest, text)) {
    if (text.empty() || text[0] == '#') continue;
    std::istringstream fields(text);
    ManifestLine line;
    std::string pre;
    if (!std::getline(fields, line.library, '\t') || !std::getline(fields, line.clip, '\t') ||
        !std::getline(fields, line.path, '\t') || !std::getline(fields, pre)) {
      std::fprintf(stderr, "%s: bad line: %s\n", manifestPath.c_str(), text.c_str());
      return 1;
    }
    line.preEmphasis = std::stod(pre);
    lines.push_back(line);
  }

  std::vector<std::string> libraryOrder;
  std::map<std::string, std::vector<owl::SlbClip>> libraries;
  std::map<std::string, double> secondsOf;
  const auto started = std::chrono::steady_clock::now();
  double totalSeconds = 0;
  int badEdges = 0;
  // The quiet runs of every clip's source, for the shipped-library tests.
  std::string quietRunsText =
      "# library\tclip\tfirst sample\tend sample\tloudest dB (quiet_stretch.h, QuietRun)\n";
  for (const ManifestLine &line : lines) {
    std::string error;
    const std::vector<float> loaded = voice::loadAudioAtTickRate(line.path, &error);
    if (loaded.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    std::vector<float> source = voice::trimAndNormalise(loaded);
    voice::EncoderSettings settings = chosen;
    settings.preEmphasis = line.preEmphasis;
    owl::SlbClip clip{upper(line.clip), voice::encodeOneBit(source, settings)};
    voice::cutSilentLead(clip.samples, source);
    voice::silenceStrayEnd(clip.samples, source);
    voice::silenceEndingClicks(clip.samples);
    voice::silenceLoudQuietStretches(clip.samples, source, settings.quietSourceDb);
    const std::string problem = edgeProblem(source, clip.samples, settings);
    if (!problem.empty()) {
      std::fprintf(stderr, "%s %s: %s\n", line.library.c_str(), clip.name.c_str(), problem.c_str());
      ++badEdges;
    }
    if (clip.samples.size() > kMaxClipBytes) {
      std::fprintf(stderr, "%s: %zu sample bytes, more than %zu\n", line.clip.c_str(),
                   clip.samples.size(), kMaxClipBytes);
      return 1;
    }
    if (!libraries.count(line.library)) libraryOrder.push_back(line.library);
    secondsOf[line.library + "/" + clip.name] = source.size() / kRateHz;
    totalSeconds += source.size() / kRateHz;
    if (!sourceDir.empty()) {
      std::filesystem::create_directories(sourceDir + "/" + line.library);
      writeWav(sourceDir + "/" + line.library + "/" + clip.name + ".wav", source);
    }
    for (const voice::QuietRun &run : voice::quietRuns(source, settings.quietSourceDb)) {
      char text[160];
      std::snprintf(text, sizeof text, "%s\t%s\t%zu\t%zu\t%.1f\n", line.library.c_str(),
                    clip.name.c_str(), run.first, run.end, std::ceil(run.loudestDb * 10) / 10);
      quietRunsText += text;
    }
    libraries[line.library].push_back(std::move(clip));
  }
  const double encodeSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (badEdges) {
    std::fprintf(stderr, "%d clips do not start or end cleanly; no library written\n", badEdges);
    return 1;
  }

  std::printf("%-10s %-12s %8s %8s %8s %6s\n", "library", "clip", "seconds", "samples", "packed",
              "method");
  for (const std::string &library : libraryOrder) {
    const std::vector<uint8_t> file = owl::buildSoundLibrary(libraries[library]);
    const std::string path = outDir + "/" + library + ".slb";
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "%s: cannot write\n", path.c_str());
      return 1;
    }
    // Read the library back: it must give every clip exactly as encoded.
    std::vector<voice::ReadClip> read;
    std::string error;
    if (!voice::readSoundLibrary(file, &read, &error)) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
      return 1;
    }
    const auto &clips = libraries[library];
    if (read.size() != clips.size()) {
      std::fprintf(stderr, "%s: %zu clips written, %zu read back\n", path.c_str(), clips.size(),
                   read.size());
      return 1;
    }
    for (size_t i = 0; i < read.size(); ++i) {
      if (read[i].name != clips[i].name || read[i].samples != clips[i].samples) {
        std::fprintf(stderr, "%s: clip %s does not read back\n", path.c_str(),
                     clips[i].name.c_str());
        return 1;
      }
      std::printf("%-10s %-12s %8.2f %8zu %8zu %6d\n", library.c_str(), read[i].name.c_str(),
                  secondsOf[library + "/" + read[i].name], read[i].samples.size(),
                  read[i].packedBytes, read[i].method);
    }
    std::printf("%-10s %-12s %8s %8s %8zu bytes in %zu clips\n", library.c_str(), "(file)", "", "",
                file.size(), clips.size());
  }
  if (!sourceDir.empty()) {
    std::ofstream runs(sourceDir + "/quiet-runs.txt");
    runs << quietRunsText;
  }
  std::printf("encoded %.1f s of speech in %.1f s\n", totalSeconds, encodeSeconds);
  return 0;
}

int decode(const std::string &libraryPath, const std::string &outDir) {
  std::string error;
  const std::vector<uint8_t> file = voice::readFileBytes(libraryPath, &error);
  std::vector<voice::ReadClip> clips;
  if (file.empty() || !voice::readSoundLibrary(file, &clips, &error)) {
    std::fprintf(stderr, "%s: %s\n", libraryPath.c_str(), error.c_str());
    return 1;
  }
  std::filesystem::create_directories(outDir);
  for (const voice::ReadClip &clip : clips)
    if (!writeWav(outDir + "/" + clip.name + ".wav", voice::playThroughSpeaker(clip.samples)))
      return 1;
  return 0;
}

int endClicks(const std::string &libraryPath) {
  std::string error;
  const std::vector<uint8_t> file = voice::readFileBytes(libraryPath, &error);
  std::vector<voice::ReadClip> read;
  if (file.empty() || !voice::readSoundLibrary(file, &read, &error)) {
    std::fprintf(stderr, "%s: %s\n", libraryPath.c_str(), error.c_str());
    return 1;
  }
  std::vector<owl::SlbClip> clips;
  int changed = 0;
  for (const voice::ReadClip &r : read) {
    owl::SlbClip clip{r.name, r.samples};
    if (const size_t silenced = voice::silenceEndingClicks(clip.samples)) {
      std::printf("%s %s: %zu samples silenced\n", libraryPath.c_str(), r.name.c_str(), silenced);
      ++changed;
    }
    clips.push_back(std::move(clip));
  }
  if (!changed) return 0;
  const std::vector<uint8_t> out = owl::buildSoundLibrary(clips);
  std::ofstream stream(libraryPath, std::ios::binary | std::ios::trunc);
  stream.write(reinterpret_cast<const char *>(out.data()), std::streamsize(out.size()));
  stream.close();
  if (!stream) {
    std::fprintf(stderr, "%s: cannot write\n", libraryPath.c_str());
    return 1;
  }
  return 0;
}

int encodeOne(const std::string &in, const std::string &out,
              const std::vector<std::string> &options) {
  voice::EncoderSettings settings;
  if (!parseSettings(options, &settings)) return 2;
  std::string error;
  const std::vector<float> loaded = voice::loadAudioAtTickRate(in, &error);
  if (loaded.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::vector<float> source = voice::trimAndNormalise(loaded);
  std::vector<uint8_t> bits = voice::encodeOneBit(source, settings);
  voice::cutSilentLead(bits, source);
  voice::silenceStrayEnd(bits, source);
  voice::silenceEndingClicks(bits);
  voice::silenceLoudQuietStretches(bits, source, settings.quietSourceDb);
  const std::string problem = edgeProblem(source, bits, settings);
  if (!problem.empty()) std::fprintf(stderr, "%s: %s\n", in.c_str(), problem.c_str());
  std::vector<float> heard = voice::playThroughSpeaker(bits);
  heard.resize(source.size());
  return writeWav(out, heard) && writeWav(out + ".source.wav", source) ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 3 && args[0] == "build") {
    // The source folder, if given, comes before the settings.
    const bool withSources = args.size() > 3 && args[3].find('=') == std::string::npos;
    voice::EncoderSettings settings;
    if (!parseSettings(std::vector<std::string>(args.begin() + 3 + withSources, args.end()),
                       &settings))
      return 2;
    return build(args[1], args[2], withSources ? args[3] : "", settings);
  }
  if (args.size() == 3 && args[0] == "decode") return decode(args[1], args[2]);
  if (args.size() == 2 && args[0] == "endclicks") return endClicks(args[1]);
  if (args.size() >= 3 && args[0] == "encode")
    return encodeOne(args[1], args[2], std::vector<std::string>(args.begin() + 3, args.end()));
  std::fprintf(stderr,
               "usage: voicebuilder build MANIFEST OUTDIR [SOURCEDIR] [key=value ...]\n"
               "       voicebuilder decode LIBRARY OUTDIR\n"
               "       voicebuilder endclicks LIBRARY\n"
               "       voicebuilder encode IN OUT [pre=A gain=G paths=N delay=D gate=DB high=W "
               "refine=N hiss=W end=N quiet=DB faint=DB]\n");
  return 2;
}
