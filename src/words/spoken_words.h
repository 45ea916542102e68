// SPDX-License-Identifier: GPL-3.0-or-later
// The spoken word table: the clip of alphabet.slb that says each entry of the
// word list. The written word and its clip are paired by position only.
#pragma once

namespace owl {

// The clip name of entry index, or nullptr outside 0..21.
const char *spokenWordClip(int index);
// Says the clip of the current entry, if it has one (callers test the voice flag).
void sayCurrentWord();

}  // namespace owl
