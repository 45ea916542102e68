// SPDX-License-Identifier: GPL-3.0-or-later
// In-process fixture for the shell's screens: the program's start-up on an
// EGA screen with the tests' fake host, drawing unpaced.
#pragma once

#include <gtest/gtest.h>

#include "platform/bgi.h"
#include "platform/framebuffer.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/pace.h"
#include "shell/state.h"
#include "speech/speech.h"
#include "support/program_fixture.h"

namespace shell_test {

class SharedScreens : public testing_support::ProgramFixture {
 protected:
  void SetUp() override {
    platform::setDrawingSpeed(0);
    ProgramFixture::SetUp();
  }
  void TearDown() override {
    ProgramFixture::TearDown();
    platform::setDrawingSpeed(1);
  }
};

}  // namespace shell_test
