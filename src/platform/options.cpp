// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/wav_file.h"

namespace platform {

namespace {

const char kUsage[] =
    "usage: happyowl [--window] [--display ega|vga|cga|mcga|herc] [--seed N]\n"
    "                [--speed X] [--data DIR] [--no-mouse] [--log FILE]\n"
    "                [--keyboard on|off]\n"
    "       happyowl --headless [--display ega|vga|cga|mcga|herc] [--seed N]\n"
    "                [--speed X] [--data DIR] [--no-mouse] [--keys TEXT | --input FILE]\n"
    "                [--max-ms N] [--screenshot FILE.png] [--dump-indexed FILE.pgm]\n"
    "                [--log FILE] [--audio FILE.wav]\n"
    "\n"
    "  --window          a window instead of full screen (window host only)\n"
    "  --display NAME    the display detection finds (default: vga, run as ega)\n"
    "  --seed N          seed the random generator with N instead of the clock\n"
    "  --speed X         drawing X times as fast, 0.001 to 1000000 (0: unpaced; default 1)\n"
    "  --data DIR        folder of the program's data files\n"
    "  --no-mouse        run as if no mouse were there (Easy Draw then ends at once)\n"
    "  --keyboard on|off the on-screen keyboard for touch screens, always or never\n"
    "                    (default: shown once the first input is a touch)\n"
    "  --headless        no window: virtual clock, scripted keys, captured output\n"
    "  --keys TEXT       input events separated by ';' (headless)\n"
    "  --input FILE      input events, one a line (headless)\n"
    "                    events: key a | key esc | key f1 | key ctrl+y | text hello | wait 500\n"
    "                    mouse move X Y | mouse down left|right | mouse up left|right\n"
    "  --max-ms N        end the run when the virtual clock passes N ms (default 600000)\n"
    "  --screenshot F    write the last screen shown as PNG (headless)\n"
    "  --dump-indexed F  write the stored pixel values as binary PGM (headless)\n"
    "  --log F           write the event log as JSON lines (in a window: real times)\n"
    "  --audio F         write all the speaker played as 16-bit mono 48 kHz WAV (headless)\n"
    "  --help            this text\n";

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool parseInt64(const std::string &text, int64_t lo, int64_t hi, int64_t *out) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;  // no sign, no spaces, no hex
  errno = 0;
  char *end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno == ERANGE || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

constexpr double kMinSpeed = 0.001, kMaxSpeed = 1e6;

bool parseSpeed(const std::string &text, double *out) {
  if (text.empty()) return false;
  char *end = nullptr;
  errno = 0;
  double v = std::strtod(text.c_str(), &end);
  if (errno == ERANGE || *end != '\0' || !(v >= 0.0) || v > kMaxSpeed) return false;  // NaN too
  // A pace divides by the speed: a tiny speed would overflow it or stall the
  // run, so between 0 (unpaced) and the slowest pace there is nothing.
  if (v != 0.0 && v < kMinSpeed) return false;
  *out = v;
  return true;
}

}  // namespace

const char *usageText() {
  return kUsage;
}

std::optional<Display> parseDisplay(const std::string &name) {
  std::string n;
  for (char c : name) n += lower(c);
  if (n == "ega") return Display::Ega;
  if (n == "vga") return Display::Vga;
  if (n == "cga") return Display::Cga;
  if (n == "mcga") return Display::Mcga;
  if (n == "herc") return Display::Herc;
  return std::nullopt;
}

std::optional<Options> parseOptions(int argc, char **argv, std::string *error) {
  Options o;
  bool sawKeys = false, sawInput = false, sawMaxMs = false;
  auto fail = [&](const std::string &message) -> std::optional<Options> {
    if (error) *error = message;
    return std::nullopt;
  };

  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool inlineValue = false;
    if (arg.rfind("--", 0) == 0) {
      auto eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        inlineValue = true;
      }
    }
    // Takes the option's value from "--name=value" or from the next argument.
    auto takeValue = [&](std::string *v) -> bool {
      if (inlineValue) {
        *v = value;
        return true;
      }
      if (i + 1 >= argc) return false;
      *v = argv[++i];
      return true;
    };
    auto isFlag = [&](const char *name) { return arg == name; };

    if (isFlag("--help") || isFlag("-h")) {
      // Asking for help is a successful run of its own, not a usage error;
      // the rest of the command line does not matter.
      o.help = true;
      return o;
    }
    if (isFlag("--headless") || isFlag("--window") || isFlag("--no-mouse")) {
      if (inlineValue) return fail(arg + " takes no value");
      (arg == "--headless" ? o.headless : arg == "--window" ? o.window : o.noMouse) = true;
      continue;
    }

    static const char *const withValue[] = {"--display",      "--seed",  "--speed",  "--data",
                                            "--keys",         "--input", "--max-ms", "--screenshot",
                                            "--dump-indexed", "--log",   "--audio",  "--keyboard"};
    bool known = false;
    for (const char *name : withValue) known = known || arg == name;
    if (!known) {
      if (arg.rfind("-", 0) == 0) return fail("unknown option " + arg);
      return fail("unexpected argument " + arg);
    }
    std::string v;
    if (!takeValue(&v)) return fail(arg + " needs a value");

    if (arg == "--display") {
      auto d = parseDisplay(v);
      if (!d) return fail("unknown display '" + v + "' (ega, vga, cga, mcga or herc)");
      o.display = d;
    } else if (arg == "--seed") {
      int64_t n = 0;
      if (!parseInt64(v, 0, 4294967295LL, &n))
        return fail("--seed needs a whole number from 0 to 4294967295");
      o.seed = static_cast<uint32_t>(n);
    } else if (arg == "--speed") {
      if (!parseSpeed(v, &o.speed))
        return fail("--speed needs 0 or a number from 0.001 to 1000000");
    } else if (arg == "--keyboard") {
      std::string n;
      for (char c : v) n += lower(c);
      if (n == "on")
        o.keyboard = Options::Keyboard::kOn;
      else if (n == "off")
        o.keyboard = Options::Keyboard::kOff;
      else
        return fail("--keyboard needs on or off");
    } else if (arg == "--data") {
      if (v.empty()) return fail("--data needs a folder");
      o.dataDir = v;
    } else if (arg == "--keys") {
      o.keys = v;
      sawKeys = true;
    } else if (arg == "--input") {
      if (v.empty()) return fail("--input needs a file");
      o.inputFile = v;
      sawInput = true;
    } else if (arg == "--max-ms") {
      int64_t n = 0;
      if (!parseInt64(v, 0, INT64_MAX / 1000, &n))
        return fail("--max-ms needs a whole number of 0 or more");
      o.maxMs = n;
      sawMaxMs = true;
    } else {
      if (v.empty()) return fail(arg + " needs a file");
      if (arg == "--screenshot")
        o.screenshot = v;
      else if (arg == "--dump-indexed")
        o.dumpIndexed = v;
      else if (arg == "--log")
        o.log = v;
      else
        o.audio = v;
    }
  }

  if (sawKeys && sawInput) return fail("--keys and --input cannot be used together");
  if (o.headless && o.window) return fail("--window is for the window host, not with --headless");
  if (!o.headless) {
    const char *headlessOnly = sawKeys                  ? "--keys"
                               : sawInput               ? "--input"
                               : sawMaxMs               ? "--max-ms"
                               : !o.screenshot.empty()  ? "--screenshot"
                               : !o.dumpIndexed.empty() ? "--dump-indexed"
                               : !o.audio.empty()       ? "--audio"
                                                        : nullptr;
    if (headlessOnly) return fail(std::string(headlessOnly) + " needs --headless");
  }
  // A WAV file's 32-bit sizes hold about 12 hours and 25 minutes of sound at
  // the --audio rate: a run that could pass them is refused now, before any
  // of its work is done.
  const int64_t audioLimitMs = int64_t(kWavMaxSamples / (kHeadlessAudioRateHz / 1000));
  if (!o.audio.empty() && o.maxMs > audioLimitMs)
    return fail("--audio holds at most " + std::to_string(audioLimitMs) +
                " ms of sound (the WAV format's limit): --max-ms must be no more");
  return o;
}

}  // namespace platform
