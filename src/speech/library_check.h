// SPDX-License-Identifier: GPL-3.0-or-later
// The check of the program's sound libraries: every clip the program says
// (the clip catalog) is found by the engine as the program finds it, and is
// usable by the one rule for a clip (slb::ClipRule). One check for slbtool
// check and for the program's start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace owl {

struct LibraryProblem {
  std::string library;  // the library's file name, as the program opens it
  std::string clip;     // empty when the library itself cannot be opened
  // The engine's result for the open or the clip, or -3 for a clip the
  // engine loads that is damaged or too short.
  int16_t code = 0;
  std::string what;  // what is wrong, for a person
};

// The engine's result in words ("not a sound library, or missing" ...).
std::string describeSpeechResult(int16_t code);

// Checks the libraries of the clip catalog in the data folder, in the
// catalog's order, and returns every problem found (none: all is well).
// checked(file, clips) is called after each library that opened.
std::vector<LibraryProblem> checkSoundLibraries(
    const std::function<void(const std::string &file, size_t clips)> &checked = {});

}  // namespace owl
