// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/program.h"

#include <cstdio>

#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/speaker.h"
#include "platform/timing.h"
#include "program/menu_items.h"
#include "program/startup.h"
#include "shell/menu.h"
#include "shell/praise.h"
#include "shell/state.h"
#include "speech/speech.h"

namespace owl {

namespace {

void menuLoop() {
  SharedState &st = state();
  while (st.menuKey != kEsc) {
    st.menuKey = platform::readUpcasedKey();
    // Ctrl-A (code 1) is not a menu letter: it gets the prompt like any other key.
    if (isMenuLetter(st.menuKey)) {
      selectItem(st.menuKey - 'A');
      runMenuItem(st.menuKey);
    }
    if (isMenuLetter(st.menuKey)) {
      drawMenu(menuLabels());
    } else if (st.menuKey != kEsc) {
      if (voiceOn()) openSoundLibrary("banger.slb");
      if (voiceOn()) sayClip("menuletter");
      if (voiceOn()) closeSoundLibrary();
    }
    if (st.menuKey == kEsc) confirmExit();
    platform::discardKeys();
  }
}

// From start-up to the confirmed exit, the exit entry shown pressed.
void runMenu() {
  startUp();
  platform::discardKeys();
  drawMenu(menuLabels());
  if (voiceOn()) openSoundLibrary("banger.slb");
  if (voiceOn()) sayClip("ttwelcome");
  if (voiceOn()) closeSoundLibrary();
  menuLoop();
  selectItem(static_cast<int>(menuLabels().size()));  // the exit entry
  platform::delayMs(500);
}

}  // namespace

int runProgram() {
  // The graphics drivers and the stroked font are built into the graphics
  // library, so there is nothing to register and nothing that can fail here.

  // Every way out ends here, in order: a confirmed exit; a window closed or a
  // quit asked for anywhere (during start-up, in the menu or deep inside an
  // activity), which ends the run as a confirmed exit does; and a fatal error,
  // which does the same and then reports why.
  try {
    runMenu();
  } catch (const platform::QuitRequest &) {
    platform::nosound();
  } catch (const platform::FatalExit &fatal) {
    platform::nosound();
    platform::host().showFatalMessage(fatal.message);
    shutDown();
    std::fputs(fatal.message.c_str(), stdout);
    std::fflush(stdout);
    return fatal.status;
  }
  shutDown();
  return 0;
}

}  // namespace owl
