#include "speech/speech.h"

#include <cstdio>
#include <new>
#include <string>

#include "platform/host.h"
#include "platform/process.h"
#include "speech/slb_engine.h"
#include "speech/slb_format.h"
#include "speech/speech_buffers.h"

namespace owl {

int16_t lastSpeechError = 0;
uint8_t *packedBuffer = nullptr;
uint8_t *sampleBuffer = nullptr;

namespace {

// The program's own copies of the names it hands to the engine. The engine
// reads at most 64 characters of either, so longer names are cut here.
constexpr size_t kNameCopyBytes = 65;
char libraryNameCopy[kNameCopyBytes];
char clipNameCopy[kNameCopyBytes];

}  // namespace

void openSoundLibrary(const char *fileName) {
  slb::copyName(libraryNameCopy, fileName);
  SpeechRequestBlock &rb = speechRequestBlock();
  rb.name = libraryNameCopy;
  slbOpen();
  lastSpeechError = rb.result;
  // Logged before a fatal end, so that the log shows the open that failed.
  platform::host().logEvent("open", "\"file\":" + platform::jsonString(libraryNameCopy) +
                                        ",\"result\":" + std::to_string(lastSpeechError));
  if (lastSpeechError != 0) speechFatal(lastSpeechError);
}

void sayClip(const char *clipName) {
  slb::copyName(clipNameCopy, clipName);
  // Start-up allocates the buffers; a caller that runs without that start
  // (a test, a tool) gets them here.
  if ((!packedBuffer || !sampleBuffer) && !allocateSpeechBuffers())
    speechFatal(256 + 8);  // insufficient memory
  SpeechRequestBlock &rb = speechRequestBlock();
  rb.name = clipNameCopy;
  rb.packedSegment = packedBuffer;
  rb.sampleSegment = sampleBuffer;
  slbLoadClip();
  lastSpeechError = rb.result;
  if (lastSpeechError != 0) speechFatal(lastSpeechError);
  platform::host().logEvent(
      "clip", "\"name\":" + platform::jsonString(slb::lookupName(clipNameCopy).c_str()) +
                  ",\"bytes\":" + std::to_string(rb.sampleLength));
  rb.packedSegment = packedBuffer;
  rb.sampleSegment = sampleBuffer;
  slbPlay();
}

void closeSoundLibrary() {
  slbClose();  // its result is of no interest: closing cannot fail in a way that matters
  platform::host().logEvent("close", "");
}

void speechFatal(int16_t code) {
  std::printf("\n\nError %d \n", int(code));
  std::fflush(stdout);
  releaseSpeechBuffers();
  platform::exitProgram(1);
}

bool allocateSpeechBuffers() {
  if (!packedBuffer) packedBuffer = new (std::nothrow) uint8_t[slb::kBufferBytes];
  if (!sampleBuffer) sampleBuffer = new (std::nothrow) uint8_t[slb::kBufferBytes];
  if (packedBuffer && sampleBuffer) return true;
  releaseSpeechBuffers();
  return false;
}

void releaseSpeechBuffers() {
  delete[] packedBuffer;
  packedBuffer = nullptr;
  delete[] sampleBuffer;
  sampleBuffer = nullptr;
}

}  // namespace owl
