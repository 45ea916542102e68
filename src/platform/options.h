// SPDX-License-Identifier: GPL-3.0-or-later
// Command-line settings of one run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/framebuffer.h"

namespace platform {

struct Options {
  bool help = false;  // --help: print usageText() and end with status 0
  bool headless = false;
  bool window = false;             // window host: a window instead of full screen
  std::optional<Display> display;  // what detectgraph finds; default: EGA/VGA
  std::optional<uint32_t> seed;    // default: seeded from the clock
  double speed = 1.0;              // drawing pace multiplier, 0 = unpaced
  std::string dataDir;             // default: data/ beside the executable
  bool noMouse = false;            // --no-mouse: mouse detection finds none
  // --keyboard on|off: the on-screen keyboard for touch screens (window host);
  // by default it shows once the first input is a touch.
  enum class Keyboard { kAuto, kOn, kOff };
  Keyboard keyboard = Keyboard::kAuto;
  // Headless only.
  std::string keys;       // --keys: events separated by ';'
  std::string inputFile;  // --input: one event per line
  int64_t maxMs = 600000;
  std::string screenshot;   // PNG as the display shows it
  std::string dumpIndexed;  // binary PGM of the stored pixel values
  std::string log;          // JSON lines
  std::string audio;        // WAV of everything the speaker played
};

// The sample rate of the headless host's --audio file.
constexpr int kHeadlessAudioRateHz = 48000;

// Parses argv; on error returns nullopt and sets *error to a one-line message.
std::optional<Options> parseOptions(int argc, char **argv, std::string *error);
const char *usageText();

std::optional<Display> parseDisplay(const std::string &name);

}  // namespace platform
