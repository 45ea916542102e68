// SPDX-License-Identifier: GPL-3.0-or-later
// The browser host: the program in a web page, built with Emscripten. The
// screen goes to the page's canvas (browser_presenter.h), keys come from the
// whole page, the mouse from pointer events on the canvas (mouse, pen and
// touch; browser_events.h), and the speaker through Web Audio
// (browser_audio.h). The page (browser/index.html) owns the canvas, the audio
// graph and the start and goodbye screens; this host reaches it only through
// the Module.owl* functions that the page gives the module when it makes it.
//
// Every wait of the program yields to the browser (Asyncify): waitUntil
// sleeps on a promise that a timer, a key, a pointer event or a resize
// settles, so the tab stays responsive and a program waiting for a key costs
// no CPU at all.
#include <emscripten.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/hosts/browser_audio.h"
#include "platform/hosts/browser_events.h"
#include "platform/hosts/browser_presenter.h"
#include "platform/hosts/fatal_message.h"
#include "platform/hosts/hosts.h"
#include "platform/hosts/wait_loop.h"
#include "platform/mouse.h"
#include "platform/speaker.h"

namespace platform {

namespace {

// The page's side of the host, in JavaScript. (Kept as written: the C++
// formatter would split JavaScript operators such as =>.)
// clang-format off

// Sleeps until the page's wake-up (a key, a pointer event) or ms
// milliseconds, whichever comes first; ms < 0: until the wake-up only; 0:
// only lets the browser run what is waiting (paint, input, audio messages).
// After a timer or a yield the program resumes from a message on a channel
// of its own, never from inside a timer: browsers hold a timer set from a
// timer's callback, after a few such nestings, to at least 4 ms, which would
// stretch every short wait of the drawing. Woken by input, it resumes as
// soon as the input's handler returns: a message would wait behind the
// browser's paint of the tap, and a key's sound with it.
EM_ASYNC_JS(void, jsSleep, (double ms), {
  if (!Module.owlResume) {
    var channel = new MessageChannel();
    var resumes = [];
    channel.port1.onmessage = function() {
      var resume = resumes.shift();
      if (resume) resume();
    };
    Module.owlResume = function(resolve) {
      resumes.push(resolve);
      channel.port2.postMessage(0);
    };
  }
  await new Promise(function(resolve) {
    var timer = 0;
    Module.owlWake = function(byInput) {
      if (timer) clearTimeout(timer);
      Module.owlWake = null;
      if (byInput) resolve();
      else Module.owlResume(resolve);
    };
    if (ms == 0) Module.owlWake();
    else if (ms > 0) timer = setTimeout(Module.owlWake, ms);
  });
});

// Whether the program waits at a key prompt (for the page's tests).
EM_JS(void, jsKeyWait, (int waiting), {
  if (Module.owlKeyWait) Module.owlKeyWait(!!waiting);
});

EM_JS(void, jsLogEvent, (double t, const char *ev, const char *fields), {
  if (Module.owlEvent) Module.owlEvent(t, UTF8ToString(ev), UTF8ToString(fields));
});

// clang-format on

// A present at most once a display frame.
constexpr int64_t kFrameUs = 1000000 / 60;
// A program that runs on through waits already due (catching up with its
// own clock) still lets the browser paint and take input this often.
constexpr int64_t kYieldEveryUs = 8000;

class BrowserHost final : public Host {
 public:
  explicit BrowserHost(const Options &options) : options_(options), startMs_(emscripten_get_now()) {
    mouseDriver().setPresent(!options.noMouse);
  }

  int64_t nowUs() override { return int64_t((emscripten_get_now() - startMs_) * 1000.0); }

  // Waits on timers, and resumes through sleep() (wait_loop.h); a wait
  // already due returns at once, yielding to the browser only when it has not
  // had a turn for a while. The program's clock (timing.h) takes a timer's
  // lateness out of the next wait, so many short waits keep their pace
  // together.
  void waitUntil(int64_t deadlineUs, bool wakeOnKey) override {
    WaitSteps steps{*this};
    waitFramePaced(steps, deadlineUs, wakeOnKey);
  }

  void speakerTone(int hz) override { audio_.tone(nowUs(), hz); }

  void speakerOff() override { audio_.off(nowUs()); }

  void playLevels(const uint8_t *samples, size_t sampleBytes) override {
    const int64_t start = nowUs();
    audio_.levels(start, samples, sampleBytes);
    // The caller is held for the clip's length; meanwhile the screen is kept
    // up and keys typed go into the type-ahead buffer.
    waitUntil(start + levelsDurationUs(sampleBytes), false);
  }

  Display display() const override { return options_.display.value_or(Display::Vga); }

  bool openScreen() override {
    presenter_.open();
    return true;
  }

  void closeScreen() override {}

  void showFatalMessage(const std::string &message) override {
    showFatalMessageOnScreen(*this, message);
  }

  void setTapAreas(const std::vector<TapArea> &areas) override { events_.setTapAreas(areas); }

  void logEvent(const char *ev, const LogFields &fields) override {
    jsLogEvent(double(nowUs()) / 1000.0, ev, fields.json().c_str());
  }

  int finish(int exitStatus) override {
    speakerOff();
    return exitStatus;
  }

 private:
  // The browser host's part in a wait (wait_loop.h).
  struct WaitSteps {
    BrowserHost &host;
    int64_t tend() { return host.nowUs(); }
    int64_t nowUs() { return host.nowUs(); }
    bool presentWanted() { return host.presenter_.presentWanted(); }
    int64_t nextFrameUs() { return host.presenter_.lastPresentUs() + kFrameUs; }
    void present() { host.presenter_.present(host); }
    // A program that runs on through waits already due still gives the
    // browser a turn every kYieldEveryUs.
    bool yieldWhenDue(int64_t now) {
      if (now - host.lastYieldUs_ < kYieldEveryUs) return false;
      host.sleep(0);
      return true;
    }
    int64_t wakeUs(int64_t now, int64_t atUs) { return atUs; }
    // A wait for input alone is a key prompt, which the page is told of; it
    // sleeps without a timer.
    void sleep(int64_t now, int64_t wakeUs, bool inputOnly) {
      if (inputOnly) jsKeyWait(1);
      // A timer cannot end a sleep sooner than a millisecond.
      host.sleep(wakeUs == INT64_MAX ? -1.0 : std::max(double(wakeUs - now) / 1000.0, 1.0));
      if (inputOnly) jsKeyWait(0);
    }
  };

  void sleep(double ms) {
    jsSleep(ms);
    lastYieldUs_ = nowUs();
  }

  Options options_;
  double startMs_;
  BrowserEvents events_;
  BrowserAudio audio_;
  BrowserPresenter presenter_;
  int64_t lastYieldUs_ = 0;
};

}  // namespace

std::unique_ptr<Host> makeBrowserHost(const Options &options, std::string *error) {
  return std::make_unique<BrowserHost>(options);
}

}  // namespace platform
