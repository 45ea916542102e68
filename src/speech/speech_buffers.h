// SPDX-License-Identifier: GPL-3.0-or-later
// The two speech work buffers (65,534 bytes each), allocated at start-up by
// allocateSpeechBuffers (speech.h): packed clip data and expanded samples.
#pragma once

#include <cstdint>

namespace owl {

extern uint8_t *packedBuffer;
extern uint8_t *sampleBuffer;

}  // namespace owl
