// SPDX-License-Identifier: GPL-3.0-or-later
// The one in-process host of the tests: a virtual clock, keys typed at given
// times into the real type-ahead buffer, clips that take their playing time,
// and a record of what happened (logged events, the deadlines waited for and,
// on request, the bytes of every clip played), so a test can call one routine
// and look at what it did.
//
// Every wait either moves the virtual clock or fails the test at once: a
// blocking key read with no key scripted, or a wait with no deadline, adds a
// test failure and ends the run by throwing QuitRequest (unless the test
// asked for that end with endRunWhenKeysRunOut, as the headless host does).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/keyboard.h"
#include "support/log_event.h"

namespace testing_support {

class FakeHost : public platform::Host {
 public:
  explicit FakeHost(platform::Display display = platform::Display::Ega) : display_(display) {}

  int64_t nowUs() override { return now_; }
  void waitUntil(int64_t deadlineUs, bool wakeOnKey) override;
  void speakerTone(int hz) override {}
  void speakerOff() override {}
  void playLevels(const uint8_t *samples, size_t sampleBytes) override;
  platform::Display display() const override { return display_; }
  bool openScreen() override;
  void closeScreen() override { ++closes; }
  std::string screenProblem() const override { return screenAvailable ? "" : "no test screen"; }
  void showFatalMessage(const std::string &message) override { fatalMessages.push_back(message); }
  void logEvent(const char *ev, const platform::LogFields &fields) override;

  void setDisplay(platform::Display d) { display_ = d; }
  // Sets the clock (a test of long runs may start late in the day).
  void setNowUs(int64_t us) { now_ = us; }

  // Types key (a character, or 0 with a scan code) atMs after the host was
  // made; a time already past types it at once.
  void typeAt(int64_t atMs, uint8_t ascii, uint8_t scan = 0);
  // One key per character (Esc with its scan code).
  void type(const std::string &text, int64_t atMs = 0);
  // A key read with nothing left to type then ends the run quietly
  // (QuitRequest) instead of failing the test.
  void endRunWhenKeysRunOut() { endWhenKeysRunOut_ = true; }

  // Logged events of one kind, in order.
  std::vector<LogEvent> of(const std::string &ev) const { return eventsOf(events, ev); }

  std::vector<LogEvent> events;  // everything logged, in order
  std::vector<int64_t> waits;    // deadlines of the waits no key ends, in order
  bool recordClips = false;      // keep the bytes of every clip in `played`
  std::vector<std::vector<uint8_t>> played;
  bool screenAvailable = true;             // what openScreen answers
  int opens = 0, closes = 0;               // openScreen and closeScreen calls
  std::vector<std::string> fatalMessages;  // given to showFatalMessage

  // A run that polls for keys this long of virtual time fails the test.
  static constexpr int64_t kLongestRunUs = int64_t{3600} * 1'000'000;

 private:
  void deliverDue();
  [[noreturn]] void endRun(const std::string &why);
  struct Pending {
    int64_t us;
    platform::KeyStroke key;
  };
  std::vector<Pending> pending_;
  int64_t now_ = 0;
  bool endWhenKeysRunOut_ = false;
  platform::Display display_;
};

// A FakeHost installed as the host (a fresh run) for the lifetime of the object.
class ScopedFakeHost {
 public:
  explicit ScopedFakeHost(platform::Display display = platform::Display::Ega) : host_(display) {
    platform::setHost(&host_);
  }
  ~ScopedFakeHost() { platform::setHost(nullptr); }
  FakeHost &operator*() { return host_; }
  FakeHost *operator->() { return &host_; }

 private:
  FakeHost host_;
};

}  // namespace testing_support
