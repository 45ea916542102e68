// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the letter routines in-process: the program's start-up on
// a 640x350 EGA screen with the tests' fake host, and the quiet stand-in
// sound libraries as the data folder.
#pragma once

#include "support/program_fixture.h"

namespace letters_test {

using testing_support::FakeHost;
using testing_support::LogEvent;
class LettersFixture : public testing_support::ProgramFixture {};

}  // namespace letters_test
