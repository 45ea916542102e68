// The program's speech calls. Every screen speaks only through these; a
// failure never returns (speechFatal prints "\n\nError %d \n" and ends the
// program with status 1). Callers test the voice flag themselves.
#pragma once

#include <cstdint>

namespace owl {

void openSoundLibrary(const char *fileName);
void sayClip(const char *clipName);
void closeSoundLibrary();
[[noreturn]] void speechFatal(int16_t code);

extern int16_t lastSpeechError;

// Start-up: the two 65,534-byte work buffers. Returns false when memory is short.
bool allocateSpeechBuffers();
void releaseSpeechBuffers();

}  // namespace owl
