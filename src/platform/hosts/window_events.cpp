// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hosts/window_events.h"

#include <algorithm>
#include <climits>

#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace platform {

namespace {

// How long a tap on an on-screen key shows at least.
constexpr int64_t kKeyFlashUs = 150000;

}  // namespace

int64_t WindowEvents::flashEndsUs() const {
  return pressedKey_ >= 0 && !pressedHeld_ ? pressedUntilUs_ : INT64_MAX;
}

void WindowEvents::endFlash(int64_t nowUs) {
  const bool flashing = pressedKey_ >= 0 && !pressedHeld_;
  if (flashing && nowUs >= pressedUntilUs_) pressedKey_ = -1;
}

void WindowEvents::pump(WindowPresenter &presenter, WindowAudio &audio) {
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
            presenter.exposed();
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            // Nothing is presented until the window shows again; waits
            // then sleep through the screen's changes.
            presenter.hidden();
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // Keys let go while another window has the keyboard are never
            // reported here: a Ctrl held at the switch must not stay held.
            keys_.releaseModifiers();
            break;
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            presenter.resized();
            break;
          default:
            break;
        }
        break;
      case SDL_AUDIODEVICEREMOVED:
      case SDL_AUDIODEVICEADDED:
        audio.deviceEvent(e.adevice);
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        presenter.renderTargetsLost();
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
        if (presenter.isOpen()) mouse_.handle(e, presenter.view(keysLook()));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        if (presenter.isOpen()) {
          TouchLayout layout;
          const WindowView v = presenter.view(keysLook(), &layout);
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

// Shown when the first input is a finger on the screen, until a key of a
// real keyboard (or always, or never, as --keyboard says); Esc alone while
// the program has the mouse.
TouchKeysShown WindowEvents::touchKeysShown() const {
  const bool on = options_.keyboard == Options::Keyboard::kOn ||
                  (options_.keyboard == Options::Keyboard::kAuto && touchSeen_);
  if (!on) return TouchKeysShown::kNone;
  return mouseDriver().handlerInstalled() ? TouchKeysShown::kEscOnly : TouchKeysShown::kAll;
}

// A finger going down on a key types the key and lights it until it lifts;
// one between the keys does nothing. Both are kept from the mouse for as
// long as they stay down. Returns false for a finger the mouse takes (on
// the picture, or beside it, where a stroke starts from the picture's edge).
bool WindowEvents::touchKeyFinger(const SDL_Event &e, const WindowView &v,
                                  const TouchLayout &layout) {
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
bool WindowEvents::touchKeyClick(const SDL_Event &e, const WindowView &v,
                                 const TouchLayout &layout) {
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
void WindowEvents::pressKey(const TouchLayout &layout, int key) {
  typeAhead().push(layout.keys[size_t(key)].stroke);
  pressedKey_ = key;
  pressedHeld_ = true;
  pressedByMouse_ = false;
  pressedUntilUs_ = clock_.nowUs() + kKeyFlashUs;
}

}  // namespace platform
