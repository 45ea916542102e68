// A minimal Host for graphics tests: a virtual clock that moves only when
// waited on, a chosen display, and a record of every wait and screen call.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host.h"

namespace gfx_test {

class FakeHost : public platform::Host {
 public:
  int64_t clockUs = 0;
  std::vector<int64_t> waits;  // deadlines passed to waitUntil, in order
  platform::Display shownDisplay = platform::Display::Ega;
  bool screenAvailable = true;
  int opens = 0;
  int closes = 0;

  int64_t nowUs() override { return clockUs; }
  void waitUntil(int64_t deadlineUs, bool wakeOnKey) override;
  void speakerTone(int) override {}
  void speakerOff() override {}
  void playLevels(const uint8_t *, size_t) override {}
  platform::Display display() const override { return shownDisplay; }
  bool openScreen() override;
  void closeScreen() override { ++closes; }
};

// Installs a FakeHost for the lifetime of the object.
class ScopedFakeHost {
 public:
  ScopedFakeHost();
  ~ScopedFakeHost();
  FakeHost &operator*() { return host_; }
  FakeHost *operator->() { return &host_; }

 private:
  FakeHost host_;
};

}  // namespace gfx_test
