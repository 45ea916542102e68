// SPDX-License-Identifier: GPL-3.0-or-later
// The headless host: a virtual clock, scripted keys, frame capture, an event
// log and an audio dump. Nothing here waits in real time, so a session of
// minutes runs in milliseconds and gives the same outputs every time.
//
// Script timing. The script's clock starts the first time the program waits
// for a key: a blocking read or waitForKeyWaiting (or a loop that polls for a
// key long enough to sleep). Start-up discards the keys waiting before the
// menu; starting later would lose the first scripted keys to that discard.
// From then on each event is typed at the script start plus the sum of the
// `wait` lines before it; events with no wait between them are typed at the
// same instant and pile up in the 15-key type-ahead buffer (a 16th is dropped),
// just as when a child mashes the keyboard. A key typed while the program is
// busy (drawing, waiting, playing a clip) waits in the buffer until it reads.
//
// Mouse lines are reports at their instant, in script order: each goes to the
// mouse driver, which calls the program's handler if its condition is in the
// installed mask. Reports at the same instant reach the handler one after the
// other before the program runs again, so the program sees only the last of
// them (each handler call replaces what the one before stored). A report
// wakes a wait for a key, as the mouse woke Easy Draw's wait. A tap line
// types the key the program's tap areas give its place (nothing where they
// give none, or while the program has a mouse handler), as a finger would.
//
// The run ends (QuitRequest) when the program waits for a key that the script
// will never type, when it keeps polling for ten virtual seconds with nothing
// left to type and the screen unchanged, or when the clock would pass
// --max-ms. A trailing `wait N` keeps the script going N ms after its last key.
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/event_log.h"
#include "platform/framebuffer.h"
#include "platform/host.h"
#include "platform/hosts/hosts.h"
#include "platform/hosts/picture_taps.h"
#include "platform/hosts/script.h"
#include "platform/image_files.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/sound_generator.h"
#include "platform/speaker.h"
#include "platform/wav_file.h"
#include "platform/whole_file.h"

namespace platform {

namespace {

constexpr int64_t kPollIdleLimitUs = 10'000'000;
// The sound is rendered and written out each virtual second or so, so
// that a long run holds little of it in memory.
constexpr int64_t kAudioChunkUs = 1'000'000;

class HeadlessHost final : public Host {
 public:
  HeadlessHost(const Options &options, Script script)
      : options_(options), script_(std::move(script)), maxUs_(options.maxMs * 1000) {}

  bool start(std::string *error) {
    // Every output takes its name only once it is complete (whole_file.h);
    // a folder that is missing or cannot be written is found now, before
    // the program runs, and nothing is left under the output's name.
    const std::pair<const char *, const std::string *> outputs[] = {
        {"log", &options_.log},
        {"screenshot", &options_.screenshot},
        {"dump", &options_.dumpIndexed},
        {"audio", &options_.audio}};
    for (const auto &[what, path] : outputs) {
      std::string why;
      if (path->empty() || canWriteWholeFile(*path, &why)) continue;
      *error = std::string("cannot write the ") + what + " " + *path + ": " + why;
      return false;
    }
    // The log is written as the run goes, under its temporary name.
    if (!options_.log.empty() && !log_.open(options_.log, error)) return false;
    if (!options_.audio.empty()) {
      if (!wav_.open(options_.audio, kHeadlessAudioRateHz)) {
        *error = "cannot write the audio " + options_.audio + ": " + writeErrorText(errno);
        return false;
      }
      audio_ = std::make_unique<SoundGenerator>(kHeadlessAudioRateHz);
    }
    mouseDriver().setPresent(!options_.noMouse);
    return true;
  }

  int64_t nowUs() override { return clockUs_; }

  void waitUntil(int64_t deadlineUs, bool wakeOnKey) override {
    const bool keyWait = deadlineUs == INT64_MAX;
    const bool poll = wakeOnKey && !keyWait;
    if (quitting_) {
      // The run is ending: cleanup after a quit never waits, and a key that
      // can no longer come ends the run again rather than hang it.
      if (keyWait && typeAhead().empty()) throw QuitRequest{"the run is ending"};
      return;
    }
    if ((keyWait || poll) && !scriptStarted_) {
      scriptStarted_ = true;
      scriptStartUs_ = clockUs_;
    }
    const InputWake input(wakeOnKey);
    deliverDue();
    if (input.woken()) return;
    if (poll) checkPollIdle();
    for (;;) {
      const int64_t target = std::min(deadlineUs, nextEventUs());
      if (target == INT64_MAX) {
        // Waiting for a key that the script will never type.
        if (scriptStarted_) advanceTo(std::max(clockUs_, scriptEndUs()));
        quit("input used up while waiting for a key");
      }
      advanceTo(std::max(target, clockUs_));
      deliverDue();
      if (clockUs_ >= deadlineUs) return;
      if (input.woken()) return;
    }
  }

  void speakerTone(int hz) override {
    if (audio_) audio_->tone(clockUs_, hz);
  }

  void speakerOff() override {
    if (audio_) audio_->off(clockUs_);
  }

  void playLevels(const uint8_t *samples, size_t sampleBytes) override {
    if (quitting_) return;
    // Rounded to the microsecond, so the clock keeps step with the audio the
    // generator makes of the same bits.
    const int64_t durationUs = levelsDurationUs(sampleBytes);
    if (audio_) audio_->levels(clockUs_, samples, sampleBytes);
    // Keys typed during the clip are held back and land in the buffer, in
    // order, as if the keyboard interrupt had been masked meanwhile.
    const int64_t end = clockUs_ + durationUs;
    for (;;) {
      const int64_t next = nextEventUs();
      if (next > end) break;
      advanceTo(std::max(next, clockUs_));
      deliverDue();
    }
    advanceTo(end);
    deliverDue();
  }

  Display display() const override { return options_.display.value_or(Display::Vga); }

  bool openScreen() override { return true; }

  void closeScreen() override {
    if (screen().width > 0) lastShown_ = std::make_unique<Framebuffer>(screen());
  }

  void setTapAreas(const std::vector<TapArea> &areas) override { taps_.setAreas(areas); }

  void logEvent(const char *ev, const LogFields &fields) override {
    log_.write(clockUs_, ev, fields.json());
  }

  int finish(int exitStatus) override {
    if (finished_) return finishedStatus_;
    finished_ = true;
    quitting_ = true;
    logEvent("exit", {{"status", exitStatus}});
    if (log_.isOpen() && !log_.close())
      report("cannot write the log " + options_.log + ": " + writeErrorText(errno));
    const Framebuffer *fb = screen().width > 0 ? &screen() : lastShown_.get();
    if (!options_.screenshot.empty() || !options_.dumpIndexed.empty()) {
      if (!fb) report("no screen was shown, so no screenshot or dump is written");
    }
    std::string error;
    if (fb && !options_.screenshot.empty() && !writePng(options_.screenshot, rgbOf(*fb), &error))
      report(error);
    if (fb && !options_.dumpIndexed.empty()) {
      GreyImage g{fb->width, fb->height, fb->pixels};
      if (!writePgm(options_.dumpIndexed, g, &error)) report(error);
    }
    if (audio_) {
      writeAudio();
      if (!wav_.finish()) report("cannot write " + options_.audio + ": " + writeErrorText(errno));
    }
    finishedStatus_ = (exitStatus == 0 && writeFailed_) ? 2 : exitStatus;
    return finishedStatus_;
  }

 private:
  [[noreturn]] void quit(const std::string &reason) {
    quitting_ = true;
    throw QuitRequest{reason};
  }

  void advanceTo(int64_t t) {
    if (t > maxUs_) {
      clockUs_ = std::max(clockUs_, maxUs_);
      quit("the virtual clock passed --max-ms");
    }
    clockUs_ = t;
    if (audio_ && clockUs_ - audioWrittenUs_ >= kAudioChunkUs) writeAudio();
  }

  // Renders the sound up to now and adds it to the file.
  void writeAudio() {
    audioChunk_.clear();
    audio_->render(clockUs_, audioChunk_);
    audioWrittenUs_ = clockUs_;
    wav_.write(audioChunk_.data(), audioChunk_.size());
  }

  // Script times are bounded (kMaxScriptMs), but the script may start late
  // under a large --max-ms: the sum saturates rather than wrap round.
  int64_t scriptUs(int64_t atMs) const {
    const int64_t us = atMs * 1000;
    return us > INT64_MAX - scriptStartUs_ ? INT64_MAX : scriptStartUs_ + us;
  }
  int64_t eventUs(const ScriptEvent &e) const { return scriptUs(e.atMs); }
  int64_t scriptEndUs() const { return scriptUs(script_.endMs); }

  int64_t nextEventUs() const {
    if (!scriptStarted_ || next_ >= script_.events.size()) return INT64_MAX;
    return eventUs(script_.events[next_]);
  }

  // Types every scripted key whose time has come (a full buffer drops it) and
  // hands the mouse lines to the driver.
  void deliverDue() {
    while (scriptStarted_ && next_ < script_.events.size() &&
           eventUs(script_.events[next_]) <= clockUs_) {
      const ScriptEvent &e = script_.events[next_++];
      if (e.tap)
        taps_.tap(e.tap->x, e.tap->y);
      else if (e.mouse)
        moveMouse(*e.mouse);
      else
        for (const KeyStroke &k : typedKeys(script_, e)) typeAhead().push(k);
    }
  }

  // A move goes to the script's position (the driver keeps it within its
  // ranges); a press or release happens where the pointer is. A press of a
  // button that is down, or a release of one that is up, reports nothing.
  void moveMouse(const MouseAction &a) {
    MouseDriver &d = mouseDriver();
    int buttons = d.buttons();
    if (a.kind == MouseAction::Down) buttons |= a.button;
    if (a.kind == MouseAction::Up) buttons &= ~a.button;
    if (a.kind == MouseAction::Move)
      d.update(a.x, a.y, buttons, true);
    else
      d.update(d.x(), d.y(), buttons, false);
  }

  bool scriptUsedUp() const {
    return scriptStarted_ && next_ >= script_.events.size() && clockUs_ >= scriptEndUs();
  }

  // A program that only polls for keys never blocks, so a used-up script is
  // noticed here: ten virtual seconds of polls finding nothing, with nothing
  // left to type and no change on the screen, end the run. An animation that
  // still draws is left to finish.
  void checkPollIdle() {
    const uint64_t generation = screen().generation;
    if (!scriptUsedUp() || !idleTracking_ || generation != idleGeneration_) {
      idleTracking_ = scriptUsedUp();
      idleSinceUs_ = clockUs_;
      idleGeneration_ = generation;
      return;
    }
    if (clockUs_ - idleSinceUs_ >= kPollIdleLimitUs) quit("input used up while polling for a key");
  }

  RgbImage rgbOf(const Framebuffer &fb) const {
    uint32_t colourOf[256];
    for (int i = 0; i < 256; ++i) colourOf[i] = displayedRgb(fb, static_cast<uint8_t>(i));
    RgbImage image{fb.width, fb.height, {}};
    image.rgb.resize(fb.pixels.size() * 3);
    for (size_t i = 0; i < fb.pixels.size(); ++i) {
      const uint32_t c = colourOf[fb.pixels[i]];
      image.rgb[3 * i] = static_cast<uint8_t>(c >> 16);
      image.rgb[3 * i + 1] = static_cast<uint8_t>(c >> 8);
      image.rgb[3 * i + 2] = static_cast<uint8_t>(c);
    }
    return image;
  }

  void report(const std::string &message) {
    std::fprintf(stderr, "happyowl: %s\n", message.c_str());
    writeFailed_ = true;
  }

  Options options_;
  Script script_;
  PictureTaps taps_;
  int64_t maxUs_;
  int64_t clockUs_ = 0;
  bool scriptStarted_ = false;
  int64_t scriptStartUs_ = 0;
  size_t next_ = 0;
  bool idleTracking_ = false;
  int64_t idleSinceUs_ = 0;
  uint64_t idleGeneration_ = 0;
  bool quitting_ = false;
  bool finished_ = false;
  bool writeFailed_ = false;
  int finishedStatus_ = 0;
  EventLog log_;  // a run that never finished leaves none
  std::unique_ptr<SoundGenerator> audio_;
  WavWriter wav_;  // written as the run goes; complete only when it ends in order
  std::vector<int16_t> audioChunk_;
  int64_t audioWrittenUs_ = 0;
  std::unique_ptr<Framebuffer> lastShown_;
};

}  // namespace

std::unique_ptr<Host> makeHeadlessHost(const Options &options, std::string *error) {
  std::string scriptError;
  std::optional<Script> script;
  if (!options.inputFile.empty()) {
    const std::optional<std::string> text = readScriptFile(options.inputFile, error);
    if (!text) return nullptr;
    script = parseScript(*text, '\n', options.inputFile + " line", &scriptError);
  } else {
    script = parseScript(options.keys, ';', "--keys event", &scriptError);
  }
  if (!script) {
    *error = scriptError;
    return nullptr;
  }
  auto host = std::make_unique<HeadlessHost>(options, std::move(*script));
  if (!host->start(error)) return nullptr;
  return host;
}

}  // namespace platform
