// SPDX-License-Identifier: GPL-3.0-or-later
// The browser host: the program in a web page, built with Emscripten. The
// screen goes to the page's canvas, keys come from the whole page, the mouse
// from pointer events on the canvas (mouse, pen and touch), and the speaker
// through Web Audio. The page (browser/index.html) owns the canvas, the audio
// graph and the start and goodbye screens; this host reaches it only through
// the Module.owl* functions that the page gives the module when it makes it.
//
// Every wait of the program yields to the browser (Asyncify): waitUntil
// sleeps on a promise that a timer, a key, a pointer event or a resize
// settles, so the tab stays responsive and a program waiting for a key costs
// no CPU at all.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/hosts/browser_input.h"
#include "platform/hosts/hosts.h"
#include "platform/hosts/touch_keys.h"
#include "platform/hosts/wait_loop.h"
#include "platform/hosts/window_picture.h"
#include "platform/keyboard.h"
#include "platform/message_screen.h"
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

// Wakes a sleeping jsSleep (called from input handlers while it sleeps).
// The program no longer waits at a prompt from this moment, though it runs
// only once the browser resumes it: the page is told at once, so that a key
// or a pointer report that the program handles quickly is never taken for
// the prompt it came back to.
EM_JS(void, jsWake, (), {
  if (!Module.owlWake) return;
  if (Module.owlKeyWait) Module.owlKeyWait(false);
  Module.owlWake(true);
});

// Shows w x h pixels of RGBA on the canvas.
EM_JS(void, jsPresent, (const uint8_t *rgba, int w, int h), {
  Module.owlPresent(HEAPU8.subarray(rgba, rgba + w * h * 4), w, h);
});

// Whether the program waits at a key prompt (for the page's tests).
EM_JS(void, jsKeyWait, (int waiting), {
  if (Module.owlKeyWait) Module.owlKeyWait(!!waiting);
});

// The speaker's events, stamped with the program's clock (microseconds),
// to the page's audio worklet, which renders them (speaker-worklet.js).
EM_JS(void, jsSoundTone, (double tUs, int hz), {
  if (Module.owlSound) Module.owlSound('tone', tUs, hz, null);
});
EM_JS(void, jsSoundOff, (double tUs), {
  if (Module.owlSound) Module.owlSound('off', tUs, 0, null);
});
EM_JS(void, jsSoundLevels, (double tUs, const uint8_t *bits, int count), {
  if (Module.owlSound) Module.owlSound('levels', tUs, 0, HEAPU8.slice(bits, bits + count));
});

EM_JS(void, jsToggleFullScreen, (), {
  if (Module.owlToggleFullScreen) Module.owlToggleFullScreen();
});

EM_JS(void, jsLogEvent, (double t, const char *ev, const char *fields), {
  if (Module.owlEvent) Module.owlEvent(t, UTF8ToString(ev), UTF8ToString(fields));
});

// clang-format on

// A present at most once a display frame.
constexpr int64_t kFrameUs = 1000000 / 60;
// A program that runs on through waits already due (catching up with its
// own clock) still lets the browser paint, take input and feed the sound
// this often.
constexpr int64_t kYieldEveryUs = 8000;

// How long a fatal message stays without a key.
constexpr int64_t kFatalMessageUs = 8'000'000;

class BrowserHost;
BrowserHost *theHost = nullptr;

class BrowserHost final : public Host {
 public:
  explicit BrowserHost(const Options &options) : options_(options), startMs_(emscripten_get_now()) {
    theHost = this;
    mouseDriver().setPresent(!options.noMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, 0, &BrowserHost::onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, 0, &BrowserHost::onKey);
  }

  ~BrowserHost() override {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 0, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 0, nullptr);
    if (theHost == this) theHost = nullptr;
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

  // The page's audio worklet renders the speaker from these events as the
  // sound is asked for: nothing is rendered ahead here.
  void speakerTone(int hz) override {
    if (hz <= 0) return speakerOff();
    jsSoundTone(double(nowUs()), hz);
    soundOn_ = true;
  }

  void speakerOff() override {
    if (!soundOn_) return;
    jsSoundOff(double(nowUs()));
    soundOn_ = false;
  }

  void playLevels(const uint8_t *samples, size_t sampleBytes) override {
    const int64_t start = nowUs();
    if (samples && sampleBytes > 0) jsSoundLevels(double(start), samples, int(sampleBytes));
    // (The speaker is silent after a clip's last bit.)
    soundOn_ = false;
    // The caller is held for the clip's length; meanwhile the screen is kept
    // up and keys typed go into the type-ahead buffer.
    waitUntil(start + levelsDurationUs(sampleBytes), false);
  }

  Display display() const override { return options_.display.value_or(Display::Vga); }

  bool openScreen() override {
    exposed_ = true;
    lastPresentUs_ = INT64_MIN / 2;
    return true;
  }

  void closeScreen() override {}

  void showFatalMessage(const std::string &message) override {
    try {
      drawMessageScreen(message);
      typeAhead().clear();
      waitUntil(nowUs() + kFatalMessageUs, true);
    } catch (const QuitRequest &) {
    }
  }

  void logEvent(const char *ev, const std::string &fields) override {
    jsLogEvent(double(nowUs()) / 1000.0, ev, fields.c_str());
  }

  int finish(int exitStatus) override {
    speakerOff();
    return exitStatus;
  }

  // --- from the page ----------------------------------------------------------

  void pointer(int kind, int id, bool touch, double fx, double fy, int buttons) {
    const Framebuffer &fb = screen();
    pointer_.handle(BrowserPointer::Kind(kind), id, touch, fx, fy, buttons, fb.width, fb.height);
    jsWake();
  }

 private:
  static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent *e, void *self) {
    return static_cast<BrowserHost *>(self)->key(type, *e);
  }

  // True when the page must not do what the browser would do with the key.
  bool key(int type, const EmscriptenKeyboardEvent &e) {
    const std::string_view key = e.key;
    if (key == "F11") {
      // Full screen, as F11 does in a browser, but of the picture alone.
      if (type == EMSCRIPTEN_EVENT_KEYDOWN && !e.repeat) jsToggleFullScreen();
      return true;
    }
    // The menu key, and Alt alone (which some browsers take to their menu
    // bar), type nothing here and would open a menu over the program.
    if (key == "ContextMenu" || key == "Alt") return true;
    const int mods = (e.ctrlKey ? dom_modifier::kCtrl : 0) |
                     (e.shiftKey ? dom_modifier::kShift : 0) | (e.altKey ? dom_modifier::kAlt : 0);
    if (e.metaKey) return false;  // the system's own chords
    const auto stroke = domKeyDown(key, e.code, mods);
    if (type == EMSCRIPTEN_EVENT_KEYDOWN && stroke) {
      typeAhead().push(*stroke);
      jsWake();
    }
    // Keys the program takes, and Ctrl chords (which type nothing here), are
    // kept from the browser: no Backspace going back, no Tab moving the
    // focus, no space scrolling, no F-key actions, no Ctrl+letter shortcuts
    // where the browser lets a page keep them.
    return stroke.has_value() || e.ctrlKey;
  }

  // The browser host's part in a wait (wait_loop.h).
  struct WaitSteps {
    BrowserHost &host;
    int64_t tend() { return host.nowUs(); }
    int64_t nowUs() { return host.nowUs(); }
    bool presentWanted() { return host.presentWanted(); }
    int64_t nextFrameUs() { return host.lastPresentUs_ + kFrameUs; }
    void present() { host.present(); }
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

  // --- screen -----------------------------------------------------------------

  bool presentWanted() const {
    const Framebuffer &fb = screen();
    return fb.width > 0 && (exposed_ || fb.generation != shownGeneration_ ||
                            mouseDriver().pointerGeneration() != shownPointer_);
  }

  // The stored colour indices in their colours, with the pointer over them
  // (never in the framebuffer itself), at the framebuffer's size; the page
  // scales it to the canvas.
  void present() {
    const Framebuffer &fb = screen();
    const size_t count = size_t(fb.width) * fb.height;
    if (fb.pixels.size() < count) return;
    uint32_t lut[256];
    const int colours = std::clamp(fb.colours, 1, 256);
    for (int i = 0; i < 256; ++i) {
      const uint32_t rgb = displayedRgb(fb, uint8_t(i % colours));
      // RGBA bytes in memory order, as ImageData holds them.
      lut[i] = 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
    }
    rgba_.resize(count);
    for (size_t i = 0; i < count; ++i) rgba_[i] = lut[fb.pixels[i]];
    const MouseDriver &mouse = mouseDriver();
    if (mouse.pointerVisible()) drawPointer(fb.width, fb.height, mouse.x(), mouse.y());
    jsPresent(reinterpret_cast<const uint8_t *>(rgba_.data()), fb.width, fb.height);
    shownGeneration_ = fb.generation;
    shownPointer_ = mouse.pointerGeneration();
    exposed_ = false;
    lastPresentUs_ = nowUs();
  }

  void drawPointer(int w, int h, int x, int y) {
    for (int row = 0; row < int(std::size(kPointerArrow)); ++row) {
      for (int col = 0; kPointerArrow[row][col]; ++col) {
        const char shade = kPointerArrow[row][col];
        const int px = x + col, py = y + row;
        if (shade == '.' || px < 0 || py < 0 || px >= w || py >= h) continue;
        rgba_[size_t(py) * w + px] = shade == 'o' ? 0xFF000000u : 0xFFFFFFFFu;
      }
    }
  }

  Options options_;
  double startMs_;
  BrowserPointer pointer_;

  bool exposed_ = false;
  uint64_t shownGeneration_ = 0;
  uint64_t shownPointer_ = 0;
  int64_t lastPresentUs_ = INT64_MIN / 2;
  int64_t lastYieldUs_ = 0;
  std::vector<uint32_t> rgba_;

  bool soundOn_ = false;  // a tone sounds (an off is due)
};

}  // namespace

std::unique_ptr<Host> makeBrowserHost(const Options &options, std::string *error) {
  return std::make_unique<BrowserHost>(options);
}

}  // namespace platform

// Called by the page.
extern "C" {

// A pointer event on the canvas: kind 0 down, 1 move, 2 up, 3 cancel; the
// position as fractions across the picture; DOM buttons.
EMSCRIPTEN_KEEPALIVE void owl_pointer(int kind, int id, int touch, double fx, double fy,
                                      int buttons) {
  if (platform::theHost) platform::theHost->pointer(kind, id, touch != 0, fx, fy, buttons);
}

// A key of the on-screen keyboard (touch_keys.h): its stroke goes into the
// type-ahead buffer and wakes the program, as the physical key's does.
EMSCRIPTEN_KEEPALIVE void owl_touch_key(int ascii, int scan) {
  if (!platform::theHost) return;
  platform::typeAhead().push(platform::KeyStroke{uint8_t(ascii), uint8_t(scan)});
  platform::jsWake();
}

// Whether the program has the mouse (Easy Draw): the page then shows Esc alone.
EMSCRIPTEN_KEEPALIVE int owl_mouse_wanted() {
  return platform::mouseDriver().handlerInstalled() ? 1 : 0;
}

// Lays the page out (touch_keys.h), in CSS pixels: shown 0 no keys, 1 all,
// 2 Esc alone; spare: the Full screen button's size (0 x 0: not shown).
// Returns the number of keys; owl_touch_value reads the layout.
static platform::TouchLayout touchLayout;
EMSCRIPTEN_KEEPALIVE int owl_touch_layout(int viewW, int viewH, int minKey, int shown, int spareW,
                                          int spareH) {
  platform::TouchLayoutRequest r;
  r.viewW = viewW;
  r.viewH = viewH;
  r.minKey = minKey;
  r.shown = shown == 1   ? platform::TouchKeysShown::kAll
            : shown == 2 ? platform::TouchKeysShown::kEscOnly
                         : platform::TouchKeysShown::kNone;
  r.spareW = spareW;
  r.spareH = spareH;
  touchLayout = platform::layoutTouchKeys(r);
  return int(touchLayout.keys.size());
}

// item -1: the picture, -2: the spare control, 0..: a key; field 0..3: x, y,
// w, h; a key's 4: its character code, 5: its scan code, 6 on: its label's
// characters (0 past the end).
EMSCRIPTEN_KEEPALIVE int owl_touch_value(int item, int field) {
  const platform::TouchLayout &l = touchLayout;
  if (item < -2 || item >= int(l.keys.size())) return 0;
  const platform::PictureRect &r = item == -1   ? l.picture
                                   : item == -2 ? l.spare
                                                : l.keys[size_t(item)].rect;
  switch (field) {
    case 0:
      return r.x;
    case 1:
      return r.y;
    case 2:
      return r.w;
    case 3:
      return r.h;
    default:
      break;
  }
  if (item < 0) return 0;
  const platform::TouchKey &k = l.keys[size_t(item)];
  if (field == 4) return k.stroke.ascii;
  if (field == 5) return k.stroke.scan;
  const std::string_view label = k.label;
  const size_t i = size_t(field - 6);
  return i < label.size() ? label[i] : 0;
}

}  // extern "C"
