// Helpers for the speech tests: a scratch folder that is the data folder,
// a byte-level sound library builder (for damaged libraries too), and a host
// that records what the engine plays and logs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"

namespace speech_test {

using Bytes = std::vector<uint8_t>;

// A fresh folder under the temp directory, made the data folder; removed
// (with its contents) on destruction.
class ScratchDataDir {
 public:
  ScratchDataDir();
  ~ScratchDataDir();
  const std::string &path() const { return path_; }
  // Writes a file relative to the folder (creating folders on the way).
  void write(const std::string &name, const Bytes &bytes) const;

 private:
  std::string path_;
};

// Builds a library file byte by byte: header, records, directory entries,
// with any field set to a wrong value on request.
class RawLibrary {
 public:
  RawLibrary();  // the header, directory position 0 until startDirectory()
  // Appends a clip record; returns its position.
  uint32_t record(const Bytes &packed, uint8_t method = 0, uint8_t type = 1,
                  uint16_t signature = 0x55AA);
  // A record head whose packed length field says p, followed by the bytes given.
  uint32_t recordClaiming(uint16_t p, const Bytes &bytesThatFollow, uint8_t method = 0);
  void startDirectory();  // the directory begins at the current end
  void entry(const std::string &name, uint32_t position, uint16_t marker = 0x55BB);
  size_t size() const { return bytes.size(); }
  Bytes bytes;
};

struct Logged {
  int64_t us;
  std::string ev, fields;
};

// Records every clip played (its bytes) and every logged event; the clock
// moves only by clip durations and waits.
class RecordingHost : public platform::Host {
 public:
  int64_t nowUs() override { return now; }
  void waitUntil(int64_t deadlineUs, bool) override {
    if (deadlineUs != INT64_MAX && deadlineUs > now) now = deadlineUs;
  }
  void speakerTone(int) override {}
  void speakerOff() override {}
  void playLevels(const uint8_t *samples, size_t sampleBytes) override {
    played.emplace_back(samples, samples + sampleBytes);
  }
  platform::Display display() const override { return platform::Display::Ega; }
  bool openScreen() override { return true; }
  void closeScreen() override {}
  void logEvent(const char *ev, const std::string &fields) override {
    log.push_back({now, ev, fields});
  }

  int64_t now = 0;
  std::vector<Bytes> played;
  std::vector<Logged> log;
};

// Installs a host for the lifetime of the object and puts back none after.
class HostScope {
 public:
  explicit HostScope(platform::Host *h) { platform::setHost(h); }
  ~HostScope() { platform::setHost(nullptr); }
};

}  // namespace speech_test
