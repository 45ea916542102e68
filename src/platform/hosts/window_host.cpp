// SPDX-License-Identifier: GPL-3.0-or-later
// The window host: the screen in an SDL window (full screen unless --window),
// keys from the SDL keyboard, the speaker through SDL audio. Everything the
// program waits for goes through waitUntil, which pumps events, presents the
// screen when it changed (at most once a display frame) and otherwise sleeps
// in SDL's event wait, so a program waiting for a key uses no CPU.
//
// Two ways to the screen: with a GPU, a renderer that copies a texture of
// the scaled picture; without one, the picture scaled straight into the
// window's own surface, only where the screen changed, and no OpenGL loaded.
// The window is shown by the first present, with its picture already in it.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/event_log.h"
#include "platform/hosts/audio_buffer_guard.h"
#include "platform/hosts/audio_clock.h"
#include "platform/hosts/hosts.h"
#include "platform/hosts/touch_keys.h"
#include "platform/hosts/window_audio_idle.h"
#include "platform/hosts/window_keys.h"
#include "platform/hosts/window_mouse.h"
#include "platform/hosts/window_picture.h"
#include "platform/hosts/window_scaler.h"
#include "platform/keyboard.h"
#include "platform/message_screen.h"
#include "platform/mouse.h"
#include "platform/sound_generator.h"
#include "platform/speaker.h"

namespace platform {

namespace {

constexpr const char *kTitle = "Happy Owl";
// The on-screen keys: the smallest a key may be, in window coordinates (which
// are about CSS pixels), and how long a tap on one shows at least.
constexpr int kMinTouchKey = 48;
constexpr int64_t kKeyFlashUs = 150000;
constexpr int kPictureW = 640, kPictureH = 480;

// Audio: buffers of 128 frames, 2.7 ms at 48 kHz, or larger on a machine
// that does not keep up with them (audio_buffer_guard.h). The first sound
// after a pause (a key's answer) starts with the next buffer the device asks
// for: heard after up to one buffer (1.3 ms on average), the generator's
// 0.6 ms and what the sound server adds (a few ms through PulseAudio). A sound
// that follows another keeps its time against it instead: heard a buffer, the
// margin of audio_clock.h and those same few ms after it was asked for.
constexpr int kAudioRateHz = 48000;
// After this long of silence (and nothing asked for meanwhile) a sound is a
// new one: it starts with the next buffer, with nothing to keep time against.
constexpr int64_t kAudioFreshAfterUs = 100000;
// After this long of exact silence the audio device is paused until the next
// tone or clip, so a program waiting for a key costs no audio work.
constexpr int64_t kAudioRestAfterUs = 250000;

// After the audio device went away, a sound tries to open one again at most
// this often (besides at once when the system reports a new device).
constexpr int64_t kAudioRetryUs = 10'000'000;

// How long a fatal message stays in the window without a key.
constexpr int64_t kFatalMessageUs = 8'000'000;

// Why no video could start, naming the usual cause on Linux.
std::string noVideoReason(const char *sdlSays) {
  const char *x11 = SDL_getenv("DISPLAY"), *wayland = SDL_getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland))
    return std::string("no display is set (DISPLAY and WAYLAND_DISPLAY are empty; ") + sdlSays +
           ")";
  return sdlSays;
}

// Without a display SDL falls back to drivers that draw nowhere; a window
// there would leave the child looking at nothing, so it counts as no display
// unless asked for by name (as the tests do).
bool showsOnAScreen() {
  const char *driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  const bool invisible = !SDL_strcmp(driver, "offscreen") || !SDL_strcmp(driver, "dummy");
  const char *asked = SDL_getenv("SDL_VIDEODRIVER");
  return !invisible || (asked && SDL_strstr(asked, driver));
}

// Drivers whose event wait sleeps until an event comes; on the others SDL's
// wait polls every millisecond.
bool hasEventWait(const char *driver) {
  if (!driver) return false;
  for (const char *d : {"x11", "wayland", "windows", "cocoa"})
    if (!SDL_strcmp(driver, d)) return true;
  return false;
}

// Where the only OpenGL is a software rasteriser, an OpenGL renderer costs
// more than it gives: Mesa's rasteriser and its LLVM take tens of megabytes,
// and every present is drawn by the CPU anyway. On Linux a GPU shows as a
// device in /dev/dri; without one the window surface is drawn directly.
bool noGpuDevice() {
#ifdef __linux__
  std::error_code error;
  return std::filesystem::directory_iterator("/dev/dri", error) ==
         std::filesystem::directory_iterator();
#else
  return false;
#endif
}

// Whether a renderer draws with the CPU: SDL's software renderer, or OpenGL
// whose driver is a software rasteriser (Mesa's llvmpipe, softpipe, swrast;
// SwiftShader).
bool drawsInSoftware(SDL_Renderer *renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (!info.name || SDL_strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char *(SDLCALL *)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned kGlRenderer = 0x1F01;
  const char *name = getString ? reinterpret_cast<const char *>(getString(kGlRenderer)) : nullptr;
  if (!name) return false;
  for (const char *soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader", "swrast"})
    if (SDL_strstr(name, soft)) return true;
  return false;
}

class WindowHost final : public Host {
 public:
  explicit WindowHost(const Options &options)
      : options_(options), start_(std::chrono::steady_clock::now()) {
    // SDL's video start reads and parses the locale's whole compose table
    // (for the X input method, or xkbcommon's on Wayland): thousands of
    // lines, about 7 ms, most of the video start, before the first picture.
    // The activities read letters, digits and keys without text, which
    // compose nothing, so an empty table serves them as well (a dead key then
    // types nothing instead of an accent); a table the user names is kept.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    // Failing here is no failure: openScreen then reports that no display
    // can be shown. Audio is opened at the first sound (ensureAudio).
    SDL_Init(SDL_INIT_EVENTS);
    mouseDriver().setPresent(!options.noMouse);
  }

  ~WindowHost() override { shutdown(); }

  int64_t nowUs() override {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start_)
        .count();
  }

  void waitUntil(int64_t deadlineUs, bool wakeOnKey) override {
    const InputWake input(wakeOnKey);
    for (;;) {
      pumpEvents();
      restAudioWhenSilent();
      int64_t now = nowUs();
      const bool flashing = pressedKey_ >= 0 && !pressedHeld_;
      if (flashing && now >= pressedUntilUs_) pressedKey_ = -1;
      bool wanted = presentWanted();
      if (wanted && now >= lastPresentUs_ + frameUs_) {
        present();
        wanted = false;
        now = nowUs();
      }
      if (now >= deadlineUs || input.woken()) return;
      int64_t wakeUs = deadlineUs;
      if (wanted) wakeUs = std::min(wakeUs, lastPresentUs_ + frameUs_);
      if (pressedKey_ >= 0 && !pressedHeld_) wakeUs = std::min(wakeUs, pressedUntilUs_);
      sleepUntil(wakeUs);
    }
  }

  void speakerTone(int hz) override {
    ensureAudio();
    if (!generator_) return;
    bool start = false;
    {
      std::lock_guard<std::mutex> lock(audioMutex_);
      const int64_t now = nowUs();
      start = wakeAudio(now);
      generator_->tone(generatorUs(now), hz);
    }
    if (start) SDL_PauseAudioDevice(audioDevice_, 0);
  }

  void speakerOff() override {
    if (!generator_) return;
    std::lock_guard<std::mutex> lock(audioMutex_);
    // A resting device is silent already; it stays at rest.
    if (!audioIdle_.resting()) generator_->off(generatorUs(nowUs()));
  }

  void playLevels(const uint8_t *samples, size_t sampleBytes) override {
    ensureAudio();
    const int64_t start = nowUs();
    if (generator_) {
      bool wake = false;
      {
        std::lock_guard<std::mutex> lock(audioMutex_);
        wake = wakeAudio(start);
        generator_->levels(generatorUs(start), samples, sampleBytes);
      }
      if (wake) SDL_PauseAudioDevice(audioDevice_, 0);
    }
    // The caller is held for the clip's length; meanwhile events are pumped
    // and the screen kept up, and keys typed go into the type-ahead buffer.
    waitUntil(start + levelsDurationUs(sampleBytes), false);
  }

  Display display() const override { return options_.display.value_or(Display::Vga); }

  bool openScreen() override {
    if (window_) closeScreen();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        screenProblem_ = noVideoReason(SDL_GetError());
        return false;
      }
      if (!showsOnAScreen()) {
        screenProblem_ = noVideoReason("SDL found no video driver that shows a picture");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
      }
      eventWaitWorks_ = hasEventWait(SDL_GetCurrentVideoDriver());
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // crisp pixels
    const bool fullScreen = !options_.window;
    if (fullScreen) SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "1");

    int w = kPictureW * 2, h = kPictureH * 2;
    SDL_DisplayMode desktop;
    if (fullScreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
      // Created at the desktop's size, so the window covers the screen even
      // where no window manager carries out the full-screen request.
      w = desktop.w;
      h = desktop.h;
    }
    SDL_Rect usable;
    if (!fullScreen && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      // Twice the picture if it fits (leaving room for the title bar), else
      // the largest 4:3 window that does.
      if (w > usable.w || h > usable.h - 64) {
        const PictureRect r = pictureRect(usable.w, std::max(usable.h - 64, 240));
        w = std::max(r.w, 320);
        h = std::max(r.h, 240);
      }
    }
    // Full screen is asked for after the first picture is shown: on X11 SDL
    // then waits up to 100 ms for a window manager to answer, which would
    // otherwise keep the first picture back. The window stays hidden until
    // then, so that it appears with its picture rather than blank.
    const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI |
                         (fullScreen ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE);
    fullScreenPending_ = fullScreen;
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
      screenProblem_ = std::string("SDL could not create a window: ") + SDL_GetError();
      return false;
    }
    // The GPU's renderer where there is one (or where a renderer is asked
    // for by name); where drawing would happen on the CPU anyway (or where
    // the window surface is asked for), the window's own surface, with no
    // OpenGL loaded at all.
    const bool rendererAsked = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    const bool surfaceAsked = !SDL_GetHintBoolean(SDL_HINT_FRAMEBUFFER_ACCELERATION, SDL_TRUE);
    if (rendererAsked || (!surfaceAsked && !noGpuDevice())) {
      renderer_ = SDL_CreateRenderer(window_, -1, 0);
      if (renderer_ && !rendererAsked && drawsInSoftware(renderer_)) {
        // The window was made for OpenGL; a new one is drawn without it.
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        SDL_DestroyWindow(window_);
        window_ =
            SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!window_) {
          screenProblem_ = std::string("SDL could not create a window: ") + SDL_GetError();
          return false;
        }
      }
      if (!renderer_ && rendererAsked) {
        screenProblem_ = std::string("SDL could not draw into the window: ") + SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
      }
    }
    if (!renderer_) {
      // Made now, while the window is hidden, so that the first present
      // only scales and shows.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      if (!SDL_GetWindowSurface(window_)) {
        screenProblem_ = std::string("SDL could not draw into the window: ") + SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
      }
    }
    if (fullScreen) SDL_ShowCursor(SDL_DISABLE);
    SDL_DisplayMode mode;
    frameUs_ = 1000000 / 60;
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
      frameUs_ = 1000000 / mode.refresh_rate;
    SDL_StartTextInput();
    exposed_ = true;
    visible_ = true;
    shown_ = false;
    surfaceStale_ = true;
    lastPresentUs_ = INT64_MIN / 2;
    return true;
  }

  void closeScreen() override {
    if (!window_) return;
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    shownSurface_ = nullptr;
    shownPixels_.clear();
    shownPointerAt_.reset();
    if (!options_.window) SDL_ShowCursor(SDL_ENABLE);
  }

  std::string screenProblem() const override { return screenProblem_; }

  // Drawn in the window, since nothing written to the output streams can be
  // seen in full screen; stays until a key, a few seconds or a close.
  void showFatalMessage(const std::string &message) override {
    if (!window_) return;
    try {
      drawMessageScreen(message);
      typeAhead().clear();
      waitUntil(nowUs() + kFatalMessageUs, true);
    } catch (const QuitRequest &) {
      // Closing the window is an answer too.
    }
  }

  // With --log the window keeps the event log too, with the real clock's
  // times (for measuring the program's pace against a headless run).
  void logEvent(const char *ev, const std::string &fields) override {
    log_.write(nowUs(), ev, fields);
  }

  int finish(int exitStatus) override {
    shutdown();
    if (log_.isOpen() && !log_.close()) {
      std::fprintf(stderr, "happyowl: cannot write the log %s\n", options_.log.c_str());
      if (exitStatus == 0) return 2;
    }
    return exitStatus;
  }

  bool openLog(std::string *error) {
    return options_.log.empty() || log_.open(options_.log, error);
  }

 private:
  // --- audio ---------------------------------------------------------------

  // Opens the audio device at the first sound rather than at start: asking
  // the sound servers and drivers takes milliseconds that would otherwise
  // come before the first picture, which is shown first if it is due. After
  // the device went away, a sound opens one again once the system reports a
  // new one, or now and then in case it does not.
  void ensureAudio() {
    if (audioDevice_) return;
    if (audioTried_) {
      const bool retry =
          audioDeviceAdded_ || (audioLost_ && nowUs() >= audioTriedUs_ + kAudioRetryUs);
      if (!retry) return;
    } else if (presentWanted() && nowUs() >= lastPresentUs_ + frameUs_) {
      present();
    }
    audioTried_ = true;
    audioDeviceAdded_ = false;
    audioTriedUs_ = nowUs();
    openAudio();
    if (audioDevice_) audioLost_ = false;
  }

  // The device went away (unplugged, its driver failed): it is closed and
  // the speaker goes on in silence. Waits keep their length, as they run on
  // the host clock, not on the device's.
  void loseAudio() {
    SDL_CloseAudioDevice(audioDevice_);  // waits for a running callback
    audioDevice_ = 0;
    audioLost_ = true;
    audioTriedUs_ = nowUs();
    std::lock_guard<std::mutex> lock(audioMutex_);
    generator_.reset();
    pending_.clear();
    audioIdle_ = AudioIdle{kAudioRestAfterUs};
    audioSamples_ = 0;
    audioQuietUs_ = 0;
    audioSounding_ = false;
    audioAnchored_ = false;
  }

  void openAudio() {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
      return;  // no audio: silence
    SDL_AudioSpec want{}, have{};
    want.freq = kAudioRateHz;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = Uint16(audioGuard_.frames());
    want.callback = &WindowHost::audioCallback;
    want.userdata = this;
    audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    // Without a device the speaker is silent. The audio subsystem is left
    // to SDL_Quit: shutting it down now would wait for a driver's device
    // watcher (ALSA's sleeps 100 ms), which would hold the program up.
    if (!audioDevice_) return;
    audioRateHz_ = have.freq;
    audioGuard_.opened(have.samples);
    generator_ = std::make_unique<SoundGenerator>(have.freq);
    // The generator's clock starts now, so a sound asked for at once starts
    // with the first buffer; the callbacks keep the clocks in line from here.
    audioOffsetUs_ = -nowUs();
    audioAnchored_ = true;
    SDL_PauseAudioDevice(audioDevice_, 0);
  }

  static void SDLCALL audioCallback(void *self, Uint8 *stream, int len) {
    static_cast<WindowHost *>(self)->fillAudio(reinterpret_cast<int16_t *>(stream), len / 2);
  }

  // Runs on SDL's audio thread. The generator's clock is the host clock plus
  // audioOffsetUs_, which each callback moves towards rendering up to just
  // before the host's present time: a state requested now is heard in the
  // next callback or the one after, and the fixed margin covers callbacks
  // that come early. (After a pause the first sound is put at the start of
  // the next buffer instead, see wakeAudio.)
  void fillAudio(int16_t *out, int frames) {
    std::lock_guard<std::mutex> lock(audioMutex_);
    const int64_t now = nowUs();
    const int64_t bufferUs = int64_t(frames) * 1000000 / audioRateHz_;
    // A device that keeps running out in sound gets a larger buffer at its
    // next rest.
    audioGuard_.callback(now, renderedUs(), bufferUs, audioSounding_);
    int64_t endSamples = audioSamples_ + frames;
    int64_t endUs = (endSamples * 1000000 + audioRateHz_ - 1) / audioRateHz_;
    // After a stall the sound asked for meanwhile is passed over, not heard late.
    if (const int64_t skipUs = audioStallSkipUs(audioOffsetUs_, audioAnchored_, now, endUs)) {
      const int64_t toSamples = audioSamples_ + skipUs * audioRateHz_ / 1000000;
      while (audioSamples_ < toSamples) {  // a second at a time, dropped
        audioSamples_ = std::min(toSamples, audioSamples_ + audioRateHz_);
        pcm_.clear();
        generator_->render((audioSamples_ * 1000000 + audioRateHz_ - 1) / audioRateHz_, pcm_);
      }
      pending_.clear();
      endSamples = audioSamples_ + frames;
      endUs = (endSamples * 1000000 + audioRateHz_ - 1) / audioRateHz_;
    }
    audioOffsetUs_ = slewAudioOffset(audioOffsetUs_, audioAnchored_, now, endUs);
    audioAnchored_ = true;
    pcm_.clear();
    generator_->render(endUs, pcm_);
    audioSamples_ = endSamples;
    pending_.insert(pending_.end(), pcm_.begin(), pcm_.end());
    int i = 0;
    for (; i < frames && !pending_.empty(); ++i) {
      out[i] = pending_.front();
      pending_.pop_front();
    }
    std::fill(out + i, out + frames, int16_t(0));
    // Exactly silent, and no clip still going on (clips can hold stretches
    // of exact silence).
    const bool quiet =
        generator_->silent() && std::all_of(out, out + frames, [](int16_t v) { return v == 0; });
    audioIdle_.rendered(quiet, bufferUs);
    audioQuietUs_ = quiet ? audioQuietUs_ + bufferUs : 0;
    audioSounding_ = !quiet;
  }

  // The generator's time up to which the callbacks have rendered.
  int64_t renderedUs() const { return (audioSamples_ * 1000000 + audioRateHz_ - 1) / audioRateHz_; }

  // Host thread, audioMutex_ held: the generator's time for a request made at
  // host time nowUs, never before what is rendered already (audioRequestOffset).
  int64_t generatorUs(int64_t nowUs) {
    audioOffsetUs_ = audioRequestOffset(audioOffsetUs_, false, nowUs, renderedUs());
    return nowUs + audioOffsetUs_;
  }

  // Host thread, audioMutex_ held: a sound is about to be asked for at host
  // time nowUs. Returns true when the device rests and must be started (after
  // the lock is let go). After a pause (the device resting, or the speaker
  // silent for kAudioFreshAfterUs) the sound starts with the next buffer the
  // device asks for (audioRequestOffset); the callbacks then bring the clocks
  // back in line a sixteenth at a time.
  bool wakeAudio(int64_t nowUs) {
    const bool fresh = generator_->silent() && audioQuietUs_ >= kAudioFreshAfterUs;
    const bool start = audioIdle_.wake();
    if (start) audioGuard_.restart();
    if (start || fresh) audioQuietUs_ = 0;
    audioOffsetUs_ = audioRequestOffset(audioOffsetUs_, start || fresh, nowUs, renderedUs());
    return start;
  }

  // Pauses the device once the speaker has been silent for a moment. SDL
  // takes the device's lock to pause it, which the callback holds while it
  // runs, so audioMutex_ is let go first. A device that asked for a larger
  // buffer is opened again with it now, while nothing sounds.
  void restAudioWhenSilent() {
    if (!generator_) return;
    bool reopen = false;
    {
      std::lock_guard<std::mutex> lock(audioMutex_);
      if (!audioIdle_.shouldRest()) return;
      audioIdle_.rest();
      reopen = audioGuard_.wantsLarger();
    }
    SDL_PauseAudioDevice(audioDevice_, 1);
    if (reopen) {
      loseAudio();
      openAudio();
      if (audioDevice_) audioLost_ = false;
    }
  }

  // --- screen and events ---------------------------------------------------

  void pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          throw QuitRequest{"window closed"};
        case SDL_WINDOWEVENT:
          switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
              throw QuitRequest{"window closed"};
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
              exposed_ = true;
              visible_ = true;
              break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
              // Nothing is presented until the window shows again; waits
              // then sleep through the screen's changes.
              visible_ = false;
              break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
              // Keys let go while another window has the keyboard are never
              // reported here: a Ctrl held at the switch must not stay held.
              keys_.releaseModifiers();
              break;
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
              // SDL makes the window's surface again at the new size.
              exposed_ = true;
              surfaceStale_ = true;
              break;
            default:
              break;
          }
          break;
        case SDL_AUDIODEVICEREMOVED:
          if (!e.adevice.iscapture && audioDevice_ && e.adevice.which == audioDevice_) loseAudio();
          break;
        case SDL_AUDIODEVICEADDED:
          if (!e.adevice.iscapture && !audioDevice_) audioDeviceAdded_ = true;
          break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
          // Some renderers lose their textures' contents (or the textures
          // themselves) when the display changes: make them again.
          if (texture_) SDL_DestroyTexture(texture_);
          texture_ = nullptr;
          exposed_ = true;
          break;
        case SDL_KEYDOWN:
          // A real keyboard: the on-screen keys give way to it for good.
          inputSeen_ = true;
          if (options_.keyboard == Options::Keyboard::kAuto) touchSeen_ = false;
          if (auto k = keys_.keyDown(e.key.keysym.sym, e.key.keysym.mod)) typeAhead().push(*k);
          break;
        case SDL_KEYUP:
          keys_.keyUp(e.key.keysym.mod);
          break;
        case SDL_TEXTINPUT:
          for (const KeyStroke &k : keys_.text(e.text.text)) typeAhead().push(k);
          break;
        case SDL_MOUSEMOTION:
          if (window_) mouse_.handle(e, view());
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
          if (window_) {
            TouchLayout layout;
            const WindowView v = view(&layout);
            const bool mouseButton = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP;
            if (!(mouseButton ? touchKeyClick(e, v, layout) : touchKeyFinger(e, v, layout)))
              mouse_.handle(e, v);
          }
          break;
        default:
          break;
      }
    }
  }

  bool presentWanted() const {
    // A window not yet shown is presented whatever was reported about it:
    // its first present is what shows it.
    return window_ && (visible_ || !shown_) &&
           (exposed_ || screen().generation != shownGeneration_ ||
            mouseDriver().pointerGeneration() != shownPointer_ || touchKeysState() != shownKeys_);
  }

  // --- the on-screen keyboard (touch_keys.h) ---------------------------------

  // Shown when the first input is a finger on the screen, until a key of a
  // real keyboard (or always, or never, as --keyboard says); Esc alone while
  // the program has the mouse.
  TouchKeysShown touchKeysShown() const {
    const bool on = options_.keyboard == Options::Keyboard::kOn ||
                    (options_.keyboard == Options::Keyboard::kAuto && touchSeen_);
    if (!on) return TouchKeysShown::kNone;
    return mouseDriver().handlerInstalled() ? TouchKeysShown::kEscOnly : TouchKeysShown::kAll;
  }

  TouchLayout touchLayout(int outW, int outH, int winW) const {
    TouchLayoutRequest r;
    r.viewW = outW;
    r.viewH = outH;
    // A high-density screen has more output pixels than window coordinates.
    r.minKey = winW > 0 && outW > winW ? kMinTouchKey * outW / winW : kMinTouchKey;
    r.shown = touchKeysShown();
    return layoutTouchKeys(r);
  }

  // What the keys on the screen look like: the picture's place, the keys
  // shown and the one lit.
  struct KeysState {
    PictureRect picture;
    size_t keys = 0;
    int pressed = -1;
    int outW = 0, outH = 0;
    bool operator==(const KeysState &o) const {
      return picture.x == o.picture.x && picture.y == o.picture.y && picture.w == o.picture.w &&
             picture.h == o.picture.h && keys == o.keys && pressed == o.pressed && outW == o.outW &&
             outH == o.outH;
    }
    bool operator!=(const KeysState &o) const { return !(*this == o); }
  };
  KeysState touchKeysState() const {
    TouchLayout layout;
    const WindowView v = view(&layout);
    return KeysState{v.picture, layout.keys.size(), pressedKey_, v.outW, v.outH};
  }

  // A finger going down on a key types the key and lights it until it lifts;
  // one between the keys does nothing. Both are kept from the mouse for as
  // long as they stay down. Returns false for a finger the mouse takes (on
  // the picture, or beside it, where a stroke starts from the picture's edge).
  bool touchKeyFinger(const SDL_Event &e, const WindowView &v, const TouchLayout &layout) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
      const SDL_TouchDeviceType type = SDL_GetTouchDeviceType(e.tfinger.touchId);
      if (type == SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE || type == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE)
        return false;  // a touchpad: the mouse's own business
    }
    const int64_t id = e.tfinger.fingerId;
    const auto kept = std::find(keyFingers_.begin(), keyFingers_.end(), id);
    if (e.type != SDL_FINGERDOWN) {
      if (kept == keyFingers_.end()) return false;
      if (e.type == SDL_FINGERUP) {
        keyFingers_.erase(kept);
        if (pressedHeld_ && !pressedByMouse_ && pressedFinger_ == id) pressedHeld_ = false;
      }
      return true;
    }
    // A first input by a finger shows the keys; it lands on what was on the
    // screen.
    if (!inputSeen_) touchSeen_ = inputSeen_ = true;
    const TouchHit hit =
        hitTouch(layout, double(e.tfinger.x) * v.outW, double(e.tfinger.y) * v.outH, v.fbW, v.fbH);
    if (hit.kind == TouchHit::kPicture) return false;
    keyFingers_.push_back(id);
    if (hit.kind == TouchHit::kKey) {
      pressKey(layout, hit.key);
      pressedFinger_ = id;
    }
    return true;
  }

  // A left click on a key types it as a tap does (where the keys show for a
  // mouse too, with --keyboard on); between the keys it does nothing.
  bool touchKeyClick(const SDL_Event &e, const WindowView &v, const TouchLayout &layout) {
    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
    if (e.type == SDL_MOUSEBUTTONUP) {
      if (!clickOnKeys_) return false;
      clickOnKeys_ = false;
      if (pressedByMouse_) pressedHeld_ = pressedByMouse_ = false;
      return true;
    }
    const double outPerWinX = v.winW > 0 ? double(v.outW) / v.winW : 1.0;
    const double outPerWinY = v.winH > 0 ? double(v.outH) / v.winH : 1.0;
    const TouchHit hit =
        hitTouch(layout, e.button.x * outPerWinX, e.button.y * outPerWinY, v.fbW, v.fbH);
    if (hit.kind == TouchHit::kPicture) return false;
    clickOnKeys_ = true;
    if (hit.kind == TouchHit::kKey) {
      pressKey(layout, hit.key);
      pressedByMouse_ = true;
    }
    return true;
  }

  // Types the key and lights it while it is held, and a moment at least.
  void pressKey(const TouchLayout &layout, int key) {
    typeAhead().push(layout.keys[size_t(key)].stroke);
    pressedKey_ = key;
    pressedHeld_ = true;
    pressedByMouse_ = false;
    pressedUntilUs_ = nowUs() + kKeyFlashUs;
  }

  void drawTouchKeys(SDL_Renderer *renderer, const TouchLayout &layout) {
    for (const TouchPaint &p : paintTouchKeys(layout, pressedKey_)) {
      SDL_SetRenderDrawColor(renderer, Uint8(p.rgb >> 16), Uint8(p.rgb >> 8), Uint8(p.rgb), 255);
      const SDL_Rect r{p.rect.x, p.rect.y, p.rect.w, p.rect.h};
      SDL_RenderFillRect(renderer, &r);
    }
  }

  void drawTouchKeys(SDL_Surface *surface, const TouchLayout &layout) {
    for (const TouchPaint &p : paintTouchKeys(layout, pressedKey_)) {
      const SDL_Rect r{p.rect.x, p.rect.y, p.rect.w, p.rect.h};
      SDL_FillRect(
          surface, &r,
          SDL_MapRGB(surface->format, Uint8(p.rgb >> 16), Uint8(p.rgb >> 8), Uint8(p.rgb)));
    }
  }

  // Where the picture is: the largest 4:3 rectangle of the output, beside the on-screen keys when
  // they show.
  WindowView view(TouchLayout *layout = nullptr) const {
    WindowView v;
    if (renderer_) {
      SDL_GetRendererOutputSize(renderer_, &v.outW, &v.outH);
    } else if (SDL_Surface *s = SDL_GetWindowSurface(window_)) {
      v.outW = s->w;
      v.outH = s->h;
    }
    SDL_GetWindowSize(window_, &v.winW, &v.winH);
    TouchLayout own;
    if (!layout) layout = &own;
    *layout = touchLayout(v.outW, v.outH, v.winW);
    v.picture = layout->picture;
    v.fbW = screen().width;
    v.fbH = screen().height;
    return v;
  }

  void present() {
    const Framebuffer &fb = screen();
    const bool hasPicture =
        fb.width > 0 && fb.height > 0 && fb.pixels.size() >= size_t(fb.width) * fb.height;
    if (renderer_)
      presentThroughRenderer(fb, hasPicture);
    else
      presentIntoSurface(fb, hasPicture);
    // In a window the system's cursor stands in for the pointer while the
    // program shows none.
    const bool systemCursor = options_.window && !mouseDriver().pointerVisible();
    if (SDL_ShowCursor(SDL_QUERY) != (systemCursor ? SDL_ENABLE : SDL_DISABLE))
      SDL_ShowCursor(systemCursor ? SDL_ENABLE : SDL_DISABLE);
    shownPointer_ = mouseDriver().pointerGeneration();
    shownGeneration_ = fb.generation;
    shownKeys_ = touchKeysState();
    exposed_ = false;
    if (fullScreenPending_) {
      fullScreenPending_ = false;
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
      // A child's key-mashing must not switch away from the program.
      SDL_SetWindowKeyboardGrab(window_, SDL_TRUE);
    }
    lastPresentUs_ = nowUs();
  }

  // Shows the window the first time, just before its first picture goes out.
  void showWindow() {
    if (shown_) return;
    shown_ = true;
    SDL_ShowWindow(window_);
  }

  void presentThroughRenderer(const Framebuffer &fb, bool hasPicture) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    TouchLayout layout;
    const WindowView v = view(&layout);
    if (hasPicture) {
      if (updateTexture(fb, v.picture)) {
        const SDL_Rect dst{v.picture.x, v.picture.y, v.picture.w, v.picture.h};
        SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
        const MouseDriver &mouse = mouseDriver();
        if (mouse.pointerVisible()) drawPointer(renderer_, v, mouse.x(), mouse.y());
      }
    }
    drawTouchKeys(renderer_, layout);
    showWindow();
    SDL_RenderPresent(renderer_);
  }

  // Scales the framebuffer straight into the window's surface: all of it
  // when the surface is new or the colours changed, otherwise only the part
  // that changed since the last present (with the pointer's old and new
  // places), and sends only that part to the screen.
  void presentIntoSurface(const Framebuffer &fb, bool hasPicture) {
    SDL_Surface *surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    if (surface != shownSurface_ || surface->w != shownSurfaceW_ || surface->h != shownSurfaceH_) {
      surfaceStale_ = true;
      shownSurface_ = surface;
      shownSurfaceW_ = surface->w;
      shownSurfaceH_ = surface->h;
    }
    TouchLayout layout;
    const WindowView v = view(&layout);
    const PictureRect &r = v.picture;
    const MouseDriver &mouse = mouseDriver();
    const bool pointer = hasPicture && mouse.pointerVisible();
    // The on-screen keys: drawn again when one lights or goes out, and all
    // of the window when they come, go or move the picture.
    const KeysState keys = touchKeysState();
    const bool keysChanged = keys != shownKeys_;
    KeysState unlit = keys;
    unlit.pressed = shownKeys_.pressed;
    if (unlit != shownKeys_) surfaceStale_ = true;

    // Which framebuffer pixels to scale again: [x0, x1) x [y0, y1).
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    auto include = [&](int ax, int ay, int bx, int by) {
      x0 = std::min(x0, ax);
      y0 = std::min(y0, ay);
      x1 = std::max(x1, bx);
      y1 = std::max(y1, by);
    };
    bool all = surfaceStale_ || !hasPicture;
    if (hasPicture) {
      uint32_t lut[256];
      colourTable(fb, lut);
      if (!std::equal(lut, lut + 256, shownLut_) || shownPixels_.size() != fb.pixels.size() ||
          fb.width != shownFbW_) {
        all = true;
        std::copy(lut, lut + 256, shownLut_);
      }
      if (all) {
        include(0, 0, fb.width, fb.height);
      } else {
        for (int y = 0; y < fb.height; ++y) {
          const uint8_t *now = fb.pixels.data() + size_t(y) * fb.width;
          const uint8_t *was = shownPixels_.data() + size_t(y) * fb.width;
          if (std::equal(now, now + fb.width, was)) continue;
          int a = 0, b = fb.width;
          while (now[a] == was[a]) ++a;
          while (now[b - 1] == was[b - 1]) --b;
          include(a, y, b, y + 1);
        }
      }
      if (shownPointerAt_) {
        const auto [px, py] = *shownPointerAt_;
        include(px, py, px + kPointerW, py + kPointerH);
      }
      if (pointer) include(mouse.x(), mouse.y(), mouse.x() + kPointerW, mouse.y() + kPointerH);
    }

    SDL_Rect sent{0, 0, surface->w, surface->h};
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    if (!hasPicture)
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    else if (all)
      fillBars(surface, r);
    if (hasPicture && x0 < x1 && y0 < y1) {
      x0 = std::max(x0, 0);
      y0 = std::max(y0, 0);
      x1 = std::min(x1, fb.width);
      y1 = std::min(y1, fb.height);
      const PictureRect part = scaler_.covered(fb.width, fb.height, r.w, r.h, x0, y0, x1, y1);
      if (part.w > 0 && part.h > 0) {
        colourPixels_.resize(size_t(fb.width) * fb.height);
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x) {
            const size_t i = size_t(y) * fb.width + size_t(x);
            colourPixels_[i] = shownLut_[fb.pixels[i]];
          }
        scaleInto(surface, r, part);
        if (!all) sent = SDL_Rect{r.x + part.x, r.y + part.y, part.w, part.h};
      }
      shownPixels_ = fb.pixels;
      shownFbW_ = fb.width;
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    shownPointerAt_.reset();
    if (pointer) {
      drawPointer(surface, v, mouse.x(), mouse.y());
      shownPointerAt_ = std::pair{mouse.x(), mouse.y()};
    }
    if (all || keysChanged) drawTouchKeys(surface, layout);
    surfaceStale_ = false;
    showWindow();
    if (exposed_ || all || keysChanged)
      SDL_UpdateWindowSurface(window_);
    else if (sent.w > 0 && sent.h > 0)
      SDL_UpdateWindowSurfaceRects(window_, &sent, 1);
  }

  // Blackens the surface around the picture r (the picture itself is
  // scaled over whole, so it is not filled first).
  static void fillBars(SDL_Surface *surface, const PictureRect &r) {
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const SDL_Rect bars[] = {{0, 0, surface->w, r.y},
                             {0, r.y + r.h, surface->w, surface->h - r.y - r.h},
                             {0, r.y, r.x, r.h},
                             {r.x + r.w, r.y, surface->w - r.x - r.w, r.h}};
    for (const SDL_Rect &bar : bars)
      if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
  }

  // The part of the picture r (in the surface at r.x, r.y) from colourPixels_.
  // Straight into the surface where it holds 32-bit RGB; otherwise through a
  // buffer that SDL converts into the surface's format.
  void scaleInto(SDL_Surface *surface, const PictureRect &r, const PictureRect &part) {
    const Framebuffer &fb = screen();
    const Uint32 format = surface->format->format;
    auto *base = static_cast<uint8_t *>(surface->pixels) + size_t(r.y + part.y) * surface->pitch;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
      auto *out = reinterpret_cast<uint32_t *>(base) + (r.x + part.x);
      scaler_.scalePart(colourPixels_.data(), fb.width, fb.height, r.w, r.h, part, out,
                        size_t(surface->pitch) / 4);
      return;
    }
    partPixels_.resize(size_t(part.w) * part.h);
    scaler_.scalePart(colourPixels_.data(), fb.width, fb.height, r.w, r.h, part, partPixels_.data(),
                      size_t(part.w));
    SDL_ConvertPixels(part.w, part.h, SDL_PIXELFORMAT_ARGB8888, partPixels_.data(), part.w * 4,
                      format, base + size_t(r.x + part.x) * surface->format->BytesPerPixel,
                      surface->pitch);
  }

  // The 0xFFRRGGBB colour of every stored value.
  static void colourTable(const Framebuffer &fb, uint32_t lut[256]) {
    const int colours = std::clamp(fb.colours, 1, 256);
    for (int i = 0; i < colours; ++i) lut[i] = 0xFF000000u | displayedRgb(fb, uint8_t(i));
    for (int i = colours; i < 256; ++i) lut[i] = lut[i % colours];  // never stored; kept harmless
  }

  // Makes the texture the picture at its size on the screen: the stored
  // colour indices in their colours, scaled sharply (window_scaler.h); once
  // per change of the screen or of the picture's size. The renderer then
  // only copies it.
  bool updateTexture(const Framebuffer &fb, const PictureRect &r) {
    if (r.w <= 0 || r.h <= 0) return false;
    if (!texture_ || textureW_ != r.w || textureH_ != r.h) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   r.w, r.h);
      if (!texture_) return false;
      SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
      textureW_ = r.w;
      textureH_ = r.h;
      textureGeneration_ = fb.generation - 1;
    }
    if (textureGeneration_ == fb.generation) return true;

    uint32_t lut[256];
    colourTable(fb, lut);
    colourPixels_.resize(size_t(fb.width) * fb.height);
    for (size_t i = 0; i < colourPixels_.size(); ++i) colourPixels_[i] = lut[fb.pixels[i]];

    void *pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
    scaler_.scale(colourPixels_.data(), fb.width, fb.height, static_cast<uint32_t *>(pixels), r.w,
                  r.h, size_t(pitch) / 4);
    SDL_UnlockTexture(texture_);
    textureGeneration_ = fb.generation;
    return true;
  }

  // Sleeps until wakeUs or the next event, whichever comes first.
  void sleepUntil(int64_t wakeUs) {
    const int64_t remainUs = wakeUs - nowUs();
    if (remainUs <= 0) return;
    if (remainUs >= 1000) {
      // Capped so that a quit signal (which SDL only notices when events are
      // next pumped) is acted on promptly.
      const int ms = int(std::min<int64_t>(remainUs / 1000, 200));
      if (window_ && eventWaitWorks_) {
        SDL_WaitEventTimeout(nullptr, ms);
      } else if (window_) {
        // SDL would poll every millisecond here; a coarser poll costs less.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 10)));
      } else {
        // No window, no keys: only a quit signal can come. Look for it now and then.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 100)));
      }
      return;
    }
    // The last fraction of a millisecond, below SDL's timeout resolution.
    std::this_thread::sleep_for(std::chrono::microseconds(remainUs));
  }

  void shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    if (audioDevice_) {
      SDL_CloseAudioDevice(audioDevice_);  // waits for a running callback
      audioDevice_ = 0;
    }
    closeScreen();
    if (SDL_WasInit(0)) SDL_Quit();
  }

  Options options_;
  EventLog log_;
  std::string screenProblem_;
  bool shutDown_ = false;
  std::chrono::steady_clock::time_point start_;
  KeyTranslator keys_;
  WindowMouse mouse_;
  // The on-screen keyboard: whether a finger or a key came yet, whether the
  // first was a finger and no key came since, the fingers kept from the
  // mouse (down on a key or between keys), the key lit (and whether its
  // finger is still down), and the keys as last presented.
  bool inputSeen_ = false;
  bool touchSeen_ = false;
  std::vector<int64_t> keyFingers_;
  int pressedKey_ = -1;
  bool pressedHeld_ = false;
  bool pressedByMouse_ = false;  // lit by a click, not a finger
  bool clickOnKeys_ = false;     // the left button went down on the keys
  int64_t pressedFinger_ = 0;
  int64_t pressedUntilUs_ = 0;
  KeysState shownKeys_;

  SDL_Window *window_ = nullptr;
  SDL_Renderer *renderer_ = nullptr;
  SDL_Texture *texture_ = nullptr;
  int textureW_ = 0, textureH_ = 0;
  uint64_t textureGeneration_ = 0;
  std::vector<uint32_t> colourPixels_;  // the framebuffer in its colours
  SharpScaler scaler_;
  bool shown_ = false;   // the window has been shown (by its first present)
  bool visible_ = true;  // not minimised or hidden since
  // The window surface as last presented into: the surface, its size, the
  // stored values and colours it shows, where the pointer was drawn.
  SDL_Surface *shownSurface_ = nullptr;
  int shownSurfaceW_ = 0, shownSurfaceH_ = 0;
  bool surfaceStale_ = true;  // new or resized: everything is drawn again
  std::vector<uint8_t> shownPixels_;
  int shownFbW_ = 0;
  uint32_t shownLut_[256] = {};
  std::optional<std::pair<int, int>> shownPointerAt_;
  std::vector<uint32_t> partPixels_;  // a part scaled for a surface of another format
  uint64_t shownGeneration_ = 0;
  uint64_t shownPointer_ = 0;  // the mouse driver's pointer generation last shown
  bool exposed_ = false;
  bool fullScreenPending_ = false;
  bool eventWaitWorks_ = false;
  int64_t lastPresentUs_ = 0;
  int64_t frameUs_ = 1000000 / 60;

  bool audioTried_ = false;
  bool audioLost_ = false;         // the device went away; none is open since
  bool audioDeviceAdded_ = false;  // the system reported a new output device since
  int64_t audioTriedUs_ = 0;       // when a device was last opened or lost
  SDL_AudioDeviceID audioDevice_ = 0;
  int audioRateHz_ = kAudioRateHz;
  std::mutex audioMutex_;
  AudioIdle audioIdle_{kAudioRestAfterUs};
  AudioBufferGuard audioGuard_;
  std::unique_ptr<SoundGenerator> generator_;
  int64_t audioOffsetUs_ = 0;  // generator clock minus host clock
  bool audioAnchored_ = false;
  int64_t audioSamples_ = 0;    // samples handed to the device
  int64_t audioQuietUs_ = 0;    // silence rendered since the last sound
  bool audioSounding_ = false;  // the last buffer was not silent
  std::vector<int16_t> pcm_;
  std::deque<int16_t> pending_;
};

}  // namespace

std::unique_ptr<Host> makeWindowHost(const Options &options, std::string *error) {
  auto host = std::make_unique<WindowHost>(options);
  if (!host->openLog(error)) return nullptr;
  return host;
}

}  // namespace platform
