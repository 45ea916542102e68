// Menu item I: the parents' screen. The voice switch (S), the letter style
// (F) and help on leaving the activities.
#pragma once

#include "shell/state.h"

namespace owl {

void adultControl();

// "STANDARD", "FANCY" or "CURSIVE".
const char *letterStyleName(LetterStyle style);

}  // namespace owl
