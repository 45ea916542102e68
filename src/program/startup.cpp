// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/startup.h"

#include <new>
#include <string>

#include "platform/bgi.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/random.h"
#include "shell/state.h"
#include "speech/speech.h"

namespace owl {

namespace {

// Starts graphics on the display found; a VGA runs as the 640x350 EGA and an
// MCGA as the 640x200 CGA, the displays the screens are laid out for.
void initGraphics() {
  SharedState &st = state();
  int driver = bgi::DETECT, mode = 0;
  bgi::detectgraph(&driver, &mode);
  if (driver == bgi::VGA) {
    driver = bgi::EGA;
    mode = bgi::EGAHI;
  }
  if (driver == bgi::MCGA) {
    driver = bgi::CGA;
    mode = bgi::CGAHI;
  }
  bgi::initgraph(&driver, &mode, "");
  const int result = bgi::graphresult();
  if (result != bgi::grOk) {
    // The classic line first, then one a parent can act on.
    std::string problem = platform::host().screenProblem();
    if (problem.empty()) problem = bgi::grapherrormsg(result);
    throw platform::FatalExit{1, std::string(" NO GRAPHIC DETECTED - Graphics System Error: ") +
                                     bgi::grapherrormsg(result) +
                                     "\nHappy Owl could not open its window: " + problem + "\n"};
  }
  st.graphicsDriver = static_cast<int16_t>(driver);
  st.graphicsMode = static_cast<int16_t>(mode);
}

}  // namespace

void startUp() {
  SharedState &st = state();
  st = SharedState{};
  initGraphics();

  st.maxX = static_cast<int16_t>(bgi::getmaxx());
  st.maxY = static_cast<int16_t>(bgi::getmaxy());
  st.centreX = st.maxX / 2;
  st.centreY = st.maxY / 2;

  // A program that cannot get its buffers ends at once with one line.
  bool buffersOk = true;
  try {
    st.saveUnder.assign(
        bgi::imagesize(st.centreX - 150, st.centreY - 20, st.centreX + 150, st.centreY + 20), 0);
  } catch (const std::bad_alloc &) {
    buffersOk = false;
  }
  if (!buffersOk || !allocateSpeechBuffers()) {
    shutDown();
    throw platform::FatalExit{1, "Happy Owl: not enough memory to start.\n"};
  }
  // A missing or damaged sound library ends the run here, before the menu,
  // not when the child picks the game that needs it.
  checkSoundLibrariesAtStart();

  platform::seedRandomFromClock();
  st.menuKey = 'x';
  st.activityKey = 0;
  st.voiceFlag = true;
}

void shutDown() {
  bgi::closegraph();
  releaseSpeechBuffers();
  state().saveUnder = {};
  platform::clearKeyboard();
}

}  // namespace owl
