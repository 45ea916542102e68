// SPDX-License-Identifier: GPL-3.0-or-later
// The program's speech calls. Every screen speaks only through these; a
// failure never returns (speechFatal ends the run with status 1 and the
// message "\n\nError %d \n", followed by a line that names the library and
// its folder). Callers test the voice flag themselves.
#pragma once

#include <cstdint>
#include <string>

namespace owl {

void openSoundLibrary(const char *fileName);
void sayClip(const char *clipName);
void closeSoundLibrary();
// Throws platform::FatalExit for the engine's result code.
[[noreturn]] void speechFatal(int16_t code);
// The message of that end: the "Error" line, then the plain line.
std::string speechFatalMessage(int16_t code);

// Start-up: every sound library checked as slbtool check does; the first
// problem ends the run with the message its open or clip would give.
void checkSoundLibrariesAtStart();

extern int16_t lastSpeechError;

// Start-up: the two 65,534-byte work buffers. Returns false when memory is short.
bool allocateSpeechBuffers();
void releaseSpeechBuffers();

}  // namespace owl
