// In-process fixture for the shell's screens: an EGA screen, the shared
// state as start-up leaves it, and the tests' fake host (virtual clock, keys
// typed at set times, a log of what happened).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bgi.h"
#include "platform/framebuffer.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/pace.h"
#include "shell/state.h"
#include "speech/speech.h"
#include "support/fake_host.h"

namespace shell_test {

using testing_support::FakeHost;

// The logged events of the kinds given, in order, as "ev fields".
inline std::vector<std::string> eventLines(const FakeHost &host,
                                           const std::vector<std::string> &kinds) {
  std::vector<std::string> out;
  for (const auto &e : host.events)
    for (const auto &k : kinds)
      if (e.ev == k) out.push_back(e.fields.empty() ? e.ev : e.ev + " " + e.fields);
  return out;
}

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
  FakeHost host_;
};

}  // namespace shell_test
