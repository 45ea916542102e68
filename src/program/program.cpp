#include "program/program.h"

#include <cstdio>
#include <new>

#include "platform/bgi.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/speaker.h"
#include "platform/timing.h"
#include "program/menu_items.h"
#include "shell/menu.h"
#include "shell/praise.h"
#include "shell/state.h"
#include "speech/speech.h"

namespace owl {

namespace {

// Starts graphics on the display found; a VGA runs as the 640x350 EGA and an
// MCGA as the 640x200 CGA, the displays the screens are laid out for.
bool initGraphics() {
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
    std::printf(" NO GRAPHIC DETECTED - Graphics System Error: %s\n", bgi::grapherrormsg(result));
    std::fflush(stdout);
    return false;
  }
  st.graphicsDriver = static_cast<int16_t>(driver);
  st.graphicsMode = static_cast<int16_t>(mode);
  return true;
}

void menuLoop() {
  SharedState &st = state();
  while (st.menuKey != kEsc) {
    st.menuKey = platform::readUpcasedKey();
    // Ctrl-A (code 1) is not a menu letter: it gets the prompt like any other key.
    if (st.menuKey >= 'A' && st.menuKey <= 'I') {
      selectItem(st.menuKey - 'A');
      runMenuItem(st.menuKey);
    }
    if (st.menuKey >= 'A' && st.menuKey <= 'I') {
      drawMenu();
    } else if (st.menuKey != kEsc) {
      if (voiceOn()) openSoundLibrary("banger.slb");
      if (voiceOn()) sayClip("menuletter");
      if (voiceOn()) closeSoundLibrary();
    }
    if (st.menuKey == kEsc) confirmExit();
    platform::discardKeys();
  }
}

// Leaves as the confirmed exit does: exit entry shown pressed, half a second,
// graphics closed, buffers released, waiting keys dropped.
void leaveProgram(bool showExitEntry) {
  if (showExitEntry) {
    selectItem(9);
    platform::delayMs(500);
  }
  bgi::closegraph();
  releaseSpeechBuffers();
  state().saveUnder = {};
  platform::typeAhead().clear();
}

// Start-up steps after the graphics drivers are registered. Returns false
// when the program must end with status 1 (its message already printed).
bool startUp() {
  SharedState &st = state();
  if (!initGraphics()) return false;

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
    bgi::closegraph();
    std::printf("Happy Owl: not enough memory to start.\n");
    std::fflush(stdout);
    return false;
  }

  platform::seedRandomFromClock();
  st.menuKey = 'x';
  st.voiceFlag = 1;
  return true;
}

}  // namespace

int runProgram() {
  if (bgi::registerfarbgidriver(bgi::CGA_driver_far) < 0 ||
      bgi::registerfarbgidriver(bgi::EGAVGA_driver_far) < 0 ||
      bgi::registerfarbgidriver(bgi::Herc_driver_far) < 0 ||
      bgi::registerfarbgifont(bgi::triplex_font_far) < 0)
    return 1;

  // A window closed or a quit asked for anywhere below (during start-up, in
  // the menu or deep inside an activity) ends the run here, the way a
  // confirmed exit does.
  try {
    if (!startUp()) return 1;
    platform::discardKeys();
    drawMenu();
    if (voiceOn()) openSoundLibrary("banger.slb");
    if (voiceOn()) sayClip("ttwelcome");
    if (voiceOn()) closeSoundLibrary();
    menuLoop();
    leaveProgram(true);
  } catch (const platform::QuitRequest &) {
    platform::nosound();
    leaveProgram(false);
  }
  return 0;
}

}  // namespace owl
