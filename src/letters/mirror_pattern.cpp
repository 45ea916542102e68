// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "letters/toolkit.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "shell/state.h"

namespace owl {

void moveMirrorPoint(int rule, uint16_t &x, uint16_t &y) {
  // Every result is taken modulo 65536, as the 16-bit registers did; the
  // shifts are logical and the division by 3 truncates, all unsigned.
  switch (rule) {
    case 0:
      x = static_cast<uint16_t>(x + (y >> 1));
      y = static_cast<uint16_t>(y - (x >> 1));
      break;
    case 1:
      x = static_cast<uint16_t>(x - (y >> 1));
      y = static_cast<uint16_t>(y + (x >> 2));
      break;
    case 2:
      x = static_cast<uint16_t>(x - y);
      y = static_cast<uint16_t>(y + (x >> 1));
      break;
    case 3:
      x = static_cast<uint16_t>(x - 2u * y);
      y = static_cast<uint16_t>(y + x / 3u);
      break;
    case 4:
      x = static_cast<uint16_t>(x - 2u * y);
      y = static_cast<uint16_t>(y + 2u * x);
      break;
    default:  // rule 5 stands still: every step redraws the same four points
      break;
  }
}

void runMirrorPattern(const MirrorPatternParams &params, const MirrorFigure &figure) {
  const auto &st = state();
  MirrorRun run;
  run.rule = scaledRandom(5);
  run.pointCount = params.choosePointCount();
  bool aborted = false;
  int pointsStarted = 0;
  uint16_t x = 0, y = 0;
  for (run.point = 0; !aborted && run.point < run.pointCount; run.point = run.point + 1) {
    ++pointsStarted;
    run.colour = params.choosePointColour();
    platform::host().logEvent("point", {{"colour", run.colour}});
    x = static_cast<uint16_t>(scaledRandom(35535) + 100);
    y = static_cast<uint16_t>(scaledRandom(35535) + 100);
    run.stepLimit = params.firstStepLimit;
    for (run.step = 0; run.step < run.stepLimit; run.step = run.step + 1) {
      const int dx = x >> 7, dy = y >> 7;
      // An abort still lets this step draw and move; then both loops end.
      if (params.keyRule(run)) aborted = true;
      figure(st.centreX + dx, st.centreY + dy, 0, run);
      figure(st.centreX + dx, st.centreY - dy, 1, run);
      figure(st.centreX - dx, st.centreY + dy, 2, run);
      figure(st.centreX - dx, st.centreY - dy, 3, run);
      moveMirrorPoint(run.rule, x, y);
      if (aborted) break;
    }
  }
  platform::host().logEvent("pattern",
                            {{"rule", run.rule}, {"points", pointsStarted}, {"aborted", aborted}});
}

MirrorPatternParams kaleidoscopeParams(int countRange, int countBase, int twoColourCeiling,
                                       int firstStepLimit, bool dropLaterKeys) {
  MirrorPatternParams params;
  params.choosePointCount = [countRange, countBase] {
    int n = scaledRandom(countRange) + countBase;
    if (twoColourDisplay()) n = scaledRandom(20) + 15;
    return n;
  };
  params.choosePointColour = [twoColourCeiling] {
    int colour = scaledRandom(15) + 1;
    if (twoColourDisplay() && colour > twoColourCeiling) colour = 0;
    return colour;
  };
  params.firstStepLimit = firstStepLimit;
  params.keyRule = [dropLaterKeys](const MirrorRun &) {
    if (!platform::keyWaiting()) return false;
    state().activityKey = static_cast<char>(platform::readKey());
    if (dropLaterKeys) platform::discardKeys();
    return true;
  };
  return params;
}

}  // namespace owl
