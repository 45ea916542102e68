// In-process fixture for the shell's screens: an EGA screen, the shared
// state as start-up leaves it, and a host with a virtual clock that moves
// only by waits, keys typed at set times, and a log of what happened.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/bgi.h"
#include "platform/framebuffer.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/pace.h"
#include "shell/state.h"
#include "speech/speech.h"

namespace shell_test {

struct Logged {
  int64_t us;
  std::string ev, fields;
};

// A virtual clock that moves only by waits; keys land in the type-ahead
// buffer when the clock reaches their time. A read with no key left ends the
// run as the headless host does.
class ShellHost : public platform::Host {
 public:
  int64_t nowUs() override { return now; }
  void waitUntil(int64_t deadlineUs, bool wakeOnKey) override {
    for (;;) {
      if (wakeOnKey && !platform::typeAhead().empty()) return;
      if (!keys.empty() && keys.front().first <= deadlineUs) {
        now = std::max(now, keys.front().first);
        platform::typeAhead().push(keys.front().second);
        keys.pop_front();
        continue;
      }
      if (deadlineUs == INT64_MAX) throw platform::QuitRequest{"no more keys"};
      now = std::max(now, deadlineUs);
      return;
    }
  }
  void speakerTone(int) override {}
  void speakerOff() override {}
  void playLevels(const uint8_t *, size_t) override {}
  platform::Display display() const override { return platform::Display::Ega; }
  bool openScreen() override { return true; }
  void closeScreen() override {}
  void logEvent(const char *ev, const std::string &fields) override {
    log.push_back({now, ev, fields});
  }

  void typeAt(int64_t ms, uint8_t ascii, uint8_t scan = 0) {
    keys.push_back({ms * 1000, platform::KeyStroke{ascii, scan}});
  }
  // The events of the kinds given, as "ev fields".
  std::vector<std::string> events(const std::vector<std::string> &kinds) const {
    std::vector<std::string> out;
    for (const auto &e : log)
      for (const auto &k : kinds)
        if (e.ev == k) out.push_back(e.fields.empty() ? e.ev : e.ev + " " + e.fields);
    return out;
  }

  int64_t now = 0;
  std::deque<std::pair<int64_t, platform::KeyStroke>> keys;
  std::vector<Logged> log;
};

class SharedScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setHost(&host_);
    platform::setDrawingSpeed(0);
    platform::typeAhead().clear();
    int driver = bgi::EGA, mode = bgi::EGAHI;
    bgi::initgraph(&driver, &mode, "");
    ASSERT_EQ(bgi::graphresult(), bgi::grOk);
    owl::SharedState &st = owl::state();
    st.graphicsDriver = bgi::EGA;
    st.graphicsMode = bgi::EGAHI;
    st.maxX = 639;
    st.maxY = 349;
    st.centreX = 319;
    st.centreY = 174;
    st.saveUnder.assign(bgi::imagesize(319 - 150, 174 - 20, 319 + 150, 174 + 20), 0);
    st.voiceFlag = 1;
  }
  void TearDown() override {
    owl::closeSoundLibrary();
    bgi::closegraph();
    platform::typeAhead().clear();
    platform::setDrawingSpeed(1);
    platform::setHost(nullptr);
  }
  ShellHost host_;
};

}  // namespace shell_test
