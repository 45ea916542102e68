// An in-process host for tests of the program's screens: a virtual clock,
// keys typed at given times into the real type-ahead buffer, clips that take
// their playing time, and every logged event kept in memory, so a test can
// call one routine and look at what it did.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/keyboard.h"

namespace testing_support {

struct Recorded {
  int64_t us = 0;
  std::string ev;
  std::string fields;
  int num(const std::string &key) const;  // an integer field, -1 if missing
};

class FakeHost : public platform::Host {
 public:
  explicit FakeHost(platform::Display display = platform::Display::Ega) : display_(display) {}

  int64_t nowUs() override { return now_; }
  void waitUntil(int64_t deadlineUs, bool wakeOnKey) override;
  void speakerTone(int hz) override {}
  void speakerOff() override {}
  void playLevels(const uint8_t *samples, size_t sampleBytes) override;
  platform::Display display() const override { return display_; }
  bool openScreen() override { return true; }
  void closeScreen() override {}
  void logEvent(const char *ev, const std::string &fields) override {
    events.push_back({now_, ev, fields});
  }

  // Types key (a character, or 0 with a scan code) atMs after the script start.
  void typeAt(int64_t atMs, uint8_t ascii, uint8_t scan = 0);
  // Makes the current clock the script start (the drawing pace is one clock
  // for the whole process, so a new host may have to catch up with it first).
  void startScript() { origin_ = now_; }
  void type(const std::string &text, int64_t atMs = 0);

  std::vector<Recorded> of(const std::string &ev) const;

  std::vector<Recorded> events;

 private:
  void deliverDue();
  struct Pending {
    int64_t us;
    platform::KeyStroke key;
  };
  std::vector<Pending> pending_;
  int64_t now_ = 0;
  int64_t origin_ = 0;
  platform::Display display_;
};

}  // namespace testing_support
