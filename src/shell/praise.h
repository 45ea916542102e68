// SPDX-License-Identifier: GPL-3.0-or-later
// The shared reward and exit-question screens.
#pragma once

namespace owl {

// Shrinking coloured ellipses with a rising tone, then "WAY TO GO" shown and
// spoken ("waytogo" from the library the caller has open, voice on only).
void praise();
// Asks "WOULD YOU LIKE TO EXIT ? Y/N" and leaves the answer in the shared
// menu key and activity key; the screen under the box comes back exactly.
void confirmExit();

}  // namespace owl
