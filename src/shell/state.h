// SPDX-License-Identifier: GPL-3.0-or-later
// Shared state of the program: single instances that live for the whole run.
#pragma once

#include <cstdint>
#include <vector>

namespace owl {

// How the letters and words a child reads are drawn; the parents' screen
// steps it with F and it lasts for the run.
enum class LetterStyle : int16_t { Standard, Fancy, Cursive };

struct SharedState {
  bool voiceFlag = true;  // speech and tones happen exactly when it is on
  LetterStyle letterStyle = LetterStyle::Standard;
  int16_t graphicsDriver = 0;  // BGI driver in use (1 CGA, 4 EGA64, 7 HERCMONO ...)
  int16_t graphicsMode = 0;
  int16_t maxX = 0, maxY = 0;
  int16_t centreX = 0, centreY = 0;
  char menuKey = 'x';              // last menu key, upper-cased
  char activityKey = 0;            // last key of the running activity; 27 leaves
  char currentLetter = 'A';        // the letter an activity shows and speaks
  std::vector<uint8_t> saveUnder;  // the screen area under the exit question
};

SharedState &state();

// Speech and speaker tones happen exactly when the voice flag is on.
inline bool voiceOn() {
  return state().voiceFlag;
}

constexpr char kEsc = 27;

}  // namespace owl
