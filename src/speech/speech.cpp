// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/speech.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "platform/dosfile.h"
#include "platform/host.h"
#include "platform/process.h"
#include "speech/library_check.h"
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
// Whether the call that failed was a clip (not an open): the plain line of
// the fatal message says which.
bool failedOnClip = false;

}  // namespace

void openSoundLibrary(const char *fileName) {
  slb::copyName(libraryNameCopy, fileName);
  lastSpeechError = slbOpenLibrary(libraryNameCopy);
  failedOnClip = false;
  // Logged before a fatal end, so that the log shows the open that failed.
  platform::host().logEvent("open", {{"file", libraryNameCopy}, {"result", lastSpeechError}});
  if (lastSpeechError != 0) speechFatal(lastSpeechError);
}

void sayClip(const char *clipName) {
  slb::copyName(clipNameCopy, clipName);
  // Start-up allocates the buffers; a caller that runs without that start
  // (a test, a tool) gets them here.
  failedOnClip = true;
  if ((!packedBuffer || !sampleBuffer) && !allocateSpeechBuffers())
    speechFatal(256 + 8);  // insufficient memory
  uint16_t sampleLength = 0;
  lastSpeechError = slbLoadClipInto(clipNameCopy, packedBuffer, sampleBuffer, &sampleLength);
  if (lastSpeechError != 0) speechFatal(lastSpeechError);
  platform::host().logEvent("clip",
                            {{"name", slb::lookupName(clipNameCopy)}, {"bytes", sampleLength}});
  slbPlaySamples(sampleBuffer, sampleLength);
}

void closeSoundLibrary() {
  slbCloseLibrary();  // its result is of no interest: closing cannot fail in a way that matters
  platform::host().logEvent("close", {});
}

std::string speechFatalMessage(int16_t code) {
  char line[32];
  std::snprintf(line, sizeof line, "\n\nError %d \n", int(code));
  // The number alone tells a parent nothing; this line says what was being
  // read, where, and how to find out what is wrong with it.
  const std::string folder = platform::dataDir();
  std::string what = "open the sound library " + std::string(libraryNameCopy);
  if (failedOnClip)
    what = "play the clip " + std::string(clipNameCopy) + " from the sound library " +
           (libraryNameCopy[0] ? std::string(libraryNameCopy) : std::string("(none open)"));
#ifdef __EMSCRIPTEN__
  // In a browser there is no folder to look at and no command to run: what
  // a user can do is fetch the files anew.
  (void)folder;
  return line + ("Happy Owl could not " + what +
                 ": its files came damaged. Reload the page; if this comes again, clear this "
                 "site's data (in the browser's settings) and open the page anew.\n");
#else
  return line + ("Happy Owl could not " + what + " in the folder " + folder + "; \"slbtool check " +
                 folder + "\" tells what is wrong.\n");
#endif
}

void speechFatal(int16_t code) {
  throw platform::FatalExit{1, speechFatalMessage(code)};
}

void checkSoundLibrariesAtStart() {
  const std::vector<LibraryProblem> problems = checkSoundLibraries();
  if (problems.empty()) return;
  // A damaged library found now rather than when the child picks its game.
  const LibraryProblem &first = problems.front();
  slb::copyName(libraryNameCopy, first.library.c_str());
  slb::copyName(clipNameCopy, first.clip.c_str());
  failedOnClip = !first.clip.empty();
  lastSpeechError = first.code;
  throw platform::FatalExit{1, speechFatalMessage(first.code)};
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
