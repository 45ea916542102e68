// SPDX-License-Identifier: GPL-3.0-or-later
// The window host: key translation to PC keys, the letterboxed picture, and
// the host itself on SDL's offscreen video and dummy audio drivers (events
// pushed into SDL's queue stand for the user).
#include <SDL.h>
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "mouse_reports.h"
#include "platform/framebuffer.h"
#include "platform/hosts/audio_clock.h"
#include "platform/hosts/hosts.h"
#include "platform/hosts/touch_keys.h"
#include "platform/hosts/window_keys.h"
#include "platform/hosts/window_mouse.h"
#include "platform/hosts/window_picture.h"
#include "platform/hosts/window_scaler.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "support/scratch.h"
#include "window_support.h"

namespace {

using platform::KeyStroke;
using platform::KeyTranslator;
using window_test::kWidePicture;
using window_test::kWideWindowH;
using window_test::kWideWindowW;
using window_test::theWindow;
using window_test::windowPixel;

std::vector<std::pair<int, int>> codes(const std::vector<KeyStroke> &keys) {
  std::vector<std::pair<int, int>> out;
  for (const KeyStroke &k : keys) out.emplace_back(k.ascii, k.scan);
  return out;
}

std::pair<int, int> codes(const std::optional<KeyStroke> &k) {
  return k ? std::pair<int, int>(k->ascii, k->scan) : std::pair<int, int>(-1, -1);
}

// 16-bit samples of a raw PCM file (SDL's disk audio driver writes one).
std::vector<int16_t> readPcm(const std::string &path) {
  std::vector<int16_t> pcm;
  if (FILE *f = fopen(path.c_str(), "rb")) {
    int16_t buf[4096];
    size_t n;
    while ((n = fread(buf, 2, 4096, f)) > 0) pcm.insert(pcm.end(), buf, buf + n);
    fclose(f);
  }
  return pcm;
}

struct KeyDownCase {
  SDL_Keycode sym;
  uint16_t mod;
  int ascii, scan;  // -1: no key from the key press (its text event gives it)
};

// Character codes and scan codes of the PC keyboard (scan code set 1, as the
// BIOS reports them).
TEST(WindowKeys, KeysWithoutTextGiveTheirPcCodes) {
  const KeyDownCase cases[] = {
      {SDLK_ESCAPE, 0, 27, 0x01},
      {SDLK_RETURN, 0, 13, 0x1C},
      {SDLK_KP_ENTER, 0, 13, 0x1C},
      {SDLK_BACKSPACE, 0, 8, 0x0E},
      {SDLK_TAB, 0, 9, 0x0F},
      {SDLK_TAB, KMOD_LSHIFT, 0, 0x0F},
      {SDLK_RETURN, KMOD_LCTRL, 10, 0x1C},
      {SDLK_UP, 0, 0, 0x48},
      {SDLK_DOWN, 0, 0, 0x50},
      {SDLK_LEFT, 0, 0, 0x4B},
      {SDLK_RIGHT, 0, 0, 0x4D},
      {SDLK_HOME, 0, 0, 0x47},
      {SDLK_END, 0, 0, 0x4F},
      {SDLK_PAGEUP, 0, 0, 0x49},
      {SDLK_PAGEDOWN, 0, 0, 0x51},
      {SDLK_INSERT, 0, 0, 0x52},
      {SDLK_DELETE, 0, 0, 0x53},
      {SDLK_F1, 0, 0, 0x3B},
      {SDLK_F5, 0, 0, 0x3F},
      {SDLK_F10, 0, 0, 0x44},
      {SDLK_F11, 0, 0, 0x85},
      {SDLK_F12, 0, 0, 0x86},
      {SDLK_KP_8, 0, 0, 0x48},
      {SDLK_KP_0, 0, 0, 0x52},
      {SDLK_KP_PERIOD, 0, 0, 0x53},
      {SDLK_KP_8, KMOD_NUM, -1, -1},  // Num Lock on: the keypad types a digit
      {SDLK_a, KMOD_LCTRL, 1, 0x1E},
      {SDLK_y, KMOD_RCTRL, 25, 0x15},
      {SDLK_z, KMOD_LCTRL, 26, 0x2C},
      {SDLK_a, 0, -1, -1},
      {SDLK_a, KMOD_LSHIFT, -1, -1},
      {SDLK_SPACE, 0, -1, -1},
      {SDLK_LSHIFT, KMOD_LSHIFT, -1, -1},
      {SDLK_CAPSLOCK, 0, -1, -1},
  };
  for (const auto &c : cases) {
    KeyTranslator t;
    EXPECT_EQ(codes(t.keyDown(c.sym, c.mod)), std::make_pair(c.ascii, c.scan))
        << SDL_GetKeyName(c.sym) << " mod " << c.mod;
  }
}

TEST(WindowKeys, TextGivesPrintableCharactersWithTheirUsScanCodes) {
  KeyTranslator t;
  EXPECT_EQ(codes(t.text("a")), (std::vector<std::pair<int, int>>{{'a', 0x1E}}));
  EXPECT_EQ(codes(t.text("Q")), (std::vector<std::pair<int, int>>{{'Q', 0x10}}));
  EXPECT_EQ(codes(t.text(" ")), (std::vector<std::pair<int, int>>{{' ', 0x39}}));
  EXPECT_EQ(codes(t.text("1!0)")),
            (std::vector<std::pair<int, int>>{{'1', 0x02}, {'!', 0x02}, {'0', 0x0B}, {')', 0x0B}}));
  EXPECT_EQ(codes(t.text("mM,<")),
            (std::vector<std::pair<int, int>>{{'m', 0x32}, {'M', 0x32}, {',', 0x33}, {'<', 0x33}}));
  EXPECT_EQ(codes(t.text("/?\\|`~")),
            (std::vector<std::pair<int, int>>{
                {'/', 0x35}, {'?', 0x35}, {'\\', 0x2B}, {'|', 0x2B}, {'`', 0x29}, {'~', 0x29}}));
  EXPECT_EQ(codes(t.text("[]{};':\"-=_+")), (std::vector<std::pair<int, int>>{{'[', 0x1A},
                                                                              {']', 0x1B},
                                                                              {'{', 0x1A},
                                                                              {'}', 0x1B},
                                                                              {';', 0x27},
                                                                              {'\'', 0x28},
                                                                              {':', 0x27},
                                                                              {'"', 0x28},
                                                                              {'-', 0x0C},
                                                                              {'=', 0x0D},
                                                                              {'_', 0x0C},
                                                                              {'+', 0x0D}}));
  // Every letter: the three letter rows of the PC keyboard.
  const char *rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const int firsts[] = {0x10, 0x1E, 0x2C};
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i]; ++i)
      EXPECT_EQ(platform::usScanCode(rows[r][i]), firsts[r] + i) << rows[r][i];
}

TEST(WindowKeys, TextWithoutAPcKeyIsDropped) {
  KeyTranslator t;
  EXPECT_TRUE(t.text("\xC3\xA9").empty());      // é
  EXPECT_TRUE(t.text("\xE2\x82\xAC").empty());  // €
  EXPECT_EQ(codes(t.text("a\xC3\xA9z")),
            (std::vector<std::pair<int, int>>{{'a', 0x1E}, {'z', 0x2C}}));
  EXPECT_TRUE(t.text("\x7F").empty());
}

// Ctrl+Y is the control code 25 alone: a text event for the same chord (some
// systems send one) must not add a 'y'.
TEST(WindowKeys, CtrlChordGivesOnlyItsControlCode) {
  KeyTranslator t;
  EXPECT_EQ(codes(t.keyDown(SDLK_y, KMOD_LCTRL)), std::make_pair(25, 0x15));
  EXPECT_TRUE(t.text("y").empty());
  t.keyUp(0);  // Ctrl released
  EXPECT_EQ(codes(t.text("y")), (std::vector<std::pair<int, int>>{{'y', 0x15}}));
  // AltGr reported as Ctrl+Right Alt types its character.
  EXPECT_FALSE(t.keyDown(SDLK_q, KMOD_LCTRL | KMOD_RALT));
  EXPECT_EQ(codes(t.text("@")), (std::vector<std::pair<int, int>>{{'@', 0x03}}));
}

struct RectCase {
  int windowW, windowH;
  platform::PictureRect expected;
};

// The generator's offset from the host clock after each audio callback.
// Lined up, a callback renders up to the host's present time minus the margin.
TEST(AudioClock, OffsetMovesASixteenthTowardsLinedUpAndRealignsAfterAStall) {
  using platform::slewAudioOffset;
  const int64_t now = 2'000'000, end = 500'000;
  const int64_t lined = end - now + platform::kAudioMarginUs;
  EXPECT_EQ(slewAudioOffset(12345, false, now, end), lined) << "the first callback lines up";
  EXPECT_EQ(slewAudioOffset(lined, true, now, end), lined);
  EXPECT_EQ(slewAudioOffset(lined + 1600, true, now, end), lined + 1500);
  EXPECT_EQ(slewAudioOffset(lined - 1600, true, now, end), lined - 1500);
  EXPECT_EQ(slewAudioOffset(lined + 100'000, true, now, end), lined + 100'000 - 6250);
  EXPECT_EQ(slewAudioOffset(lined + 100'001, true, now, end), lined) << "a stall: at once";
  EXPECT_EQ(slewAudioOffset(lined - 100'001, true, now, end), lined);

  // A device whose clock runs 0.2 % fast, called every 5.33 ms with 2 ms of
  // jitter: the offset follows, and no callback ever jumps by more than a
  // sixteenth of the error.
  int64_t offset = 0, deviceUs = 0;
  bool anchored = false;
  int64_t worst = 0;
  for (int i = 0; i < 3000; ++i) {
    deviceUs += 5333;
    const int64_t hostUs = deviceUs * 1000 / 1002 + (i % 3 - 1) * 2000;
    const int64_t next = slewAudioOffset(offset, anchored, hostUs, deviceUs);
    if (anchored) worst = std::max(worst, std::abs(next - offset));
    offset = next;
    anchored = true;
    if (i > 500) {
      const int64_t behind = offset - (deviceUs - hostUs + platform::kAudioMarginUs);
      ASSERT_LT(std::abs(behind), 5000) << "callback " << i;
    }
  }
  EXPECT_LT(worst, 500) << "no audible jump";
}

TEST(WindowPicture, LargestCentredFourByThree) {
  const RectCase cases[] = {
      {1280, 960, {0, 0, 1280, 960}},      // exactly 4:3
      {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
      {1280, 1024, {0, 32, 1280, 960}},    // tall: bars above and below
      {641, 480, {0, 0, 640, 480}},        // odd spare pixel goes right
      {100, 1000, {0, 462, 100, 75}},     {0, 480, {0, 0, 0, 0}},
  };
  for (const auto &c : cases) {
    const platform::PictureRect r = platform::pictureRect(c.windowW, c.windowH);
    EXPECT_EQ(std::tie(r.x, r.y, r.w, r.h),
              std::tie(c.expected.x, c.expected.y, c.expected.w, c.expected.h))
        << c.windowW << "x" << c.windowH;
  }
}

// The host itself, on drivers that need no display or sound card.
class WindowHost : public window_test::WindowHostFixture {
 protected:
  static void pushKey(SDL_Keycode sym, uint16_t mod, const char *text) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    if (text) {
      SDL_Event t{};
      t.type = SDL_TEXTINPUT;
      SDL_strlcpy(t.text.text, text, sizeof t.text.text);
      SDL_PushEvent(&t);
    }
  }
};

// Text that comes with no key event of its own (from an input method) after
// Ctrl was let go is typed: the release counts, not only the next key.
TEST_F(WindowHost, TextAfterCtrlIsLetGoIsTyped) {
  pushKey(SDLK_LCTRL, KMOD_LCTRL, nullptr);
  SDL_Event up{};
  up.type = SDL_KEYUP;
  up.key.keysym.sym = SDLK_LCTRL;
  up.key.keysym.mod = 0;
  SDL_PushEvent(&up);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  SDL_strlcpy(text.text.text, "h", sizeof text.text.text);
  SDL_PushEvent(&text);
  host->waitUntil(host->nowUs() + 20000, false);
  auto &keys = platform::typeAhead();
  ASSERT_EQ(keys.size(), 1);
  EXPECT_EQ(keys.pop().ascii, 'h');
}

// A fatal error in full screen: nothing written to the output streams can
// be seen, so the message is drawn in the window until a key (or a few
// seconds) goes by. Without a window there is nothing to show it in.
TEST_F(WindowHost, FatalMessageIsShownInTheWindowUntilAKey) {
  const std::string message =
      "\n\nError -1 \nHappy Owl could not open the sound library banger.slb in the folder "
      "/nowhere; \"slbtool check /nowhere\" tells what is wrong.\n";
  pushKey(SDLK_q, 0, "q");
  const auto start = std::chrono::steady_clock::now();
  host->showFatalMessage(message);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4))
      << "ended by the key";
  // White text at twice the size, one character in from the corner: the
  // first line is "Error -1".
  int ink = 0;
  for (int y = 16; y < 32; ++y)
    for (int x = 16; x < 16 + 8 * 16; ++x) ink += fb->pixels[size_t(y) * 640 + x] == 15;
  EXPECT_GT(ink, 100);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(fb->pixels[size_t(20) * 640 + x], 0) << x;

  host->closeScreen();
  std::fill(fb->pixels.begin(), fb->pixels.end(), 0);
  host->showFatalMessage(message);
  EXPECT_EQ(std::count(fb->pixels.begin(), fb->pixels.end(), 15), 0);
}

TEST_F(WindowHost, KeysReachTheTypeAheadBufferAndWakeAKeyWait) {
  pushKey(SDLK_h, 0, "h");
  pushKey(SDLK_ESCAPE, 0, nullptr);
  pushKey(SDLK_F1, 0, nullptr);
  pushKey(SDLK_c, KMOD_LCTRL, nullptr);
  host->waitUntil(INT64_MAX, true);  // returns: keys are waiting
  auto &keys = platform::typeAhead();
  ASSERT_EQ(keys.size(), 4);
  EXPECT_EQ(keys.pop().ascii, 'h');
  EXPECT_EQ(keys.pop().ascii, 27);
  const KeyStroke f1 = keys.pop();
  EXPECT_EQ(std::make_pair(int(f1.ascii), int(f1.scan)), std::make_pair(0, 0x3B));
  EXPECT_EQ(keys.pop().ascii, 3);
}

// Straight into the window's surface, as where there is no GPU.
class WindowHostOnSurface : public WindowHost {
 protected:
  void chooseDrawing() override {
    unsetenv("SDL_RENDER_DRIVER");
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  }
  void TearDown() override {
    WindowHost::TearDown();
    unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
  }
};

void pushWindowEvent(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  e.window.windowID = SDL_GetWindowID(theWindow());
  SDL_PushEvent(&e);
}

// The framebuffer's colour indices are shown in their palette colours (index 0
// as the background colour) on the largest 4:3 picture the window holds,
// centred between black bars; a change is on the screen after the next wait.
void showsTheScreenAsAFourByThreePictureBetweenBlackBars(platform::Host *host,
                                                         platform::Framebuffer *fb) {
  fb->bkcolor = 1;  // index 0 shows blue
  for (int y = 0; y < 175; ++y)
    for (int x = 0; x < 320; ++x) fb->pixels[size_t(y) * 640 + x] = 4;  // red top-left quarter
  ++fb->generation;
  SDL_Window *window = theWindow();
  for (auto [w, h] : {std::pair{kWideWindowW, kWideWindowH}, std::pair{600, 900}}) {
    SCOPED_TRACE(w);
    SDL_SetWindowSize(window, w, h);
    host->waitUntil(host->nowUs() + 60000, false);
    int outW = 0, outH = 0;
    if (SDL_Renderer *renderer = SDL_GetRenderer(window)) {
      SDL_GetRendererOutputSize(renderer, &outW, &outH);
    } else if (SDL_Surface *surface = SDL_GetWindowSurface(window)) {
      outW = surface->w;
      outH = surface->h;
    }
    ASSERT_EQ(std::make_pair(outW, outH), std::make_pair(w, h));
    // The wide window's picture, or 600x900's 600x450 one from y = 225.
    const bool wide = w == kWideWindowW;
    const int px = wide ? kWidePicture.x : 0, py = wide ? kWidePicture.y : 225,
              pw = wide ? kWidePicture.w : 600, ph = wide ? kWidePicture.h : 450;
    EXPECT_EQ(windowPixel(px + 5, py + 5), 0xAA0000u);  // red corner
    EXPECT_EQ(windowPixel(px + pw / 2 - 3, py + ph / 2 - 3), 0xAA0000u);
    EXPECT_EQ(windowPixel(px + pw / 2 + 3, py + ph / 2 + 3), 0x0000AAu);  // the rest: background
    EXPECT_EQ(windowPixel(px + pw - 2, py + ph - 2), 0x0000AAu);
    if (px > 0) {
      EXPECT_EQ(windowPixel(px - 2, h / 2), 0u);  // bars
      EXPECT_EQ(windowPixel(px + pw + 1, h / 2), 0u);
    } else {
      EXPECT_EQ(windowPixel(w / 2, py - 2), 0u);
      EXPECT_EQ(windowPixel(w / 2, py + ph + 1), 0u);
    }
  }
  // A palette change alone (the background colour) shows on the next wait.
  fb->bkcolor = 2;
  ++fb->generation;
  host->waitUntil(host->nowUs() + 40000, false);
  EXPECT_EQ(windowPixel(450, 600), 0x00AA00u);
  EXPECT_EQ(windowPixel(150, 300), 0xAA0000u);
}

TEST_F(WindowHost, ShowsTheScreenAsAFourByThreePictureBetweenBlackBars) {
  showsTheScreenAsAFourByThreePictureBetweenBlackBars(host.get(), fb);
}

TEST_F(WindowHostOnSurface, ShowsTheScreenAsAFourByThreePictureBetweenBlackBars) {
  ASSERT_EQ(SDL_GetRenderer(theWindow()), nullptr) << "no renderer on this path";
  showsTheScreenAsAFourByThreePictureBetweenBlackBars(host.get(), fb);
}

// The window shows exactly the whole screen scaled, however little changed
// between presents: changes at the corners, one pixel, a palette change, the
// pointer moving away from where it was (what it covered comes back) and
// hidden. The window appears with its first picture.
TEST_F(WindowHostOnSurface, EveryPresentLeavesTheWholePictureRight) {
  SDL_Window *window = theWindow();
  EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) << "hidden until its picture";
  pushWindowEvent(SDL_WINDOWEVENT_HIDDEN);  // as some systems report a window made hidden
  SDL_SetWindowSize(window, 900, 500);
  for (size_t i = 0; i < fb->pixels.size(); ++i)
    fb->pixels[i] = uint8_t((i * 2654435761u) >> 13) & 15;
  ++fb->generation;
  auto present = [&] { host->waitUntil(host->nowUs() + 40000, false); };
  auto check = [&](const char *after) {
    SCOPED_TRACE(after);
    SDL_Surface *s = SDL_GetWindowSurface(window);
    ASSERT_TRUE(s);
    ASSERT_EQ(std::make_pair(s->w, s->h), std::make_pair(900, 500));
    const platform::PictureRect r = platform::pictureRect(s->w, s->h);
    std::vector<uint32_t> colours(fb->pixels.size()), want(size_t(r.w) * r.h);
    for (size_t i = 0; i < colours.size(); ++i)
      colours[i] = platform::displayedRgb(*fb, fb->pixels[i]);
    platform::SharpScaler().scale(colours.data(), 640, 350, want.data(), r.w, r.h, size_t(r.w));
    const auto &mouse = platform::mouseDriver();
    int wrong = 0;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        const bool inPicture = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
        uint32_t expected =
            inPicture ? want[size_t(y - r.y) * r.w + size_t(x - r.x)] & 0xFFFFFF : 0;
        if (mouse.pointerVisible()) {
          // The pointer's own pixels are checked apart.
          const int fx = (x - r.x) * 640 / r.w, fy = (y - r.y) * 350 / r.h;
          if (fx >= mouse.x() - 1 && fx <= mouse.x() + platform::kPointerW && fy >= mouse.y() - 1 &&
              fy <= mouse.y() + platform::kPointerH)
            continue;
        }
        if (windowPixel(x, y) != expected && ++wrong <= 3)
          ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << windowPixel(x, y)
                        << " not " << expected;
      }
    EXPECT_EQ(wrong, 0);
  };
  present();
  EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) << "shown with its picture";
  check("the first picture");
  fb->pixels[0] ^= 1;
  fb->pixels[fb->pixels.size() - 1] ^= 2;
  ++fb->generation;
  present();
  check("the corners");
  fb->pixels[size_t(200) * 640 + 333] ^= 4;
  ++fb->generation;
  present();
  check("one pixel");
  fb->bkcolor = 4;
  ++fb->generation;
  present();
  check("the background colour");

  auto &mouse = platform::mouseDriver();
  mouse.setPresent(true);
  mouse.reset();
  mouse.show();
  mouse.update(100, 100, 0, true);
  present();
  check("the pointer shown");
  EXPECT_EQ(windowPixel(platform::pictureRect(900, 500).x + 101 * 667 / 640 + 1, 110 * 500 / 350),
            0xFFFFFFu)
      << "the pointer's white inside";
  mouse.update(400, 300, 0, true);
  present();
  check("the pointer moved");
  mouse.hide();
  present();
  check("the pointer hidden");
}

TEST_F(WindowHost, WaitLastsUntilItsDeadline) {
  const int64_t start = host->nowUs();
  host->waitUntil(start + 30000, true);  // no key comes
  EXPECT_GE(host->nowUs(), start + 30000);
  // A wait whose deadline has passed returns at once, even when keys wait.
  pushKey(SDLK_a, 0, "a");
  host->waitUntil(0, false);
  EXPECT_EQ(platform::typeAhead().size(), 1);
}

TEST_F(WindowHost, ClosingTheWindowOrQuittingEndsTheRun) {
  for (int kind : {0, 1}) {
    SDL_Event e{};
    if (kind == 0) {
      e.type = SDL_QUIT;
    } else {
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_CLOSE;
    }
    SDL_PushEvent(&e);
    EXPECT_THROW(host->waitUntil(INT64_MAX, true), platform::QuitRequest) << kind;
  }
}

// A clip holds the caller for 8 ticks a byte, a tick being 72 clocks of the
// 1,193,182 Hz timer; keys typed meanwhile are kept for after it. Judged on
// the host's slept clock, so the hold is exact however busy the machine.
TEST_F(WindowHost, ClipBlocksForItsLengthAndKeepsKeysForAfter) {
  restartOnSleptClock();
  std::vector<uint8_t> clip(2072, 0xAA);  // 16,576 ticks: 1,000,243 µs
  pushKey(SDLK_b, 0, "b");
  const int64_t start = host->nowUs();
  host->playLevels(clip.data(), clip.size());
  EXPECT_EQ(host->nowUs() - start, 1000243);
  ASSERT_EQ(platform::typeAhead().size(), 1);
  EXPECT_EQ(platform::typeAhead().pop().ascii, 'b');

  const int64_t before = host->nowUs();
  host->playLevels(clip.data(), 0);  // an empty clip takes no time
  EXPECT_EQ(host->nowUs(), before);
}

TEST_F(WindowHost, RunsSilentWithoutAnAudioDevice) {
  host->finish(0);
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::string error;
  host = platform::makeWindowHost(options, &error);
  ASSERT_TRUE(host);
  platform::setHost(host.get());
  host->speakerTone(440);
  std::vector<uint8_t> clip(207, 0x55);  // 0.1 s
  const int64_t start = host->nowUs();
  host->playLevels(clip.data(), clip.size());
  EXPECT_GE(host->nowUs() - start, 99900);
  host->speakerOff();
}

// The audio devices open in this process (SDL numbers them from 1).
std::vector<SDL_AudioDeviceID> openAudioDevices() {
  std::vector<SDL_AudioDeviceID> open;
  for (SDL_AudioDeviceID id = 1; id < 32; ++id)
    if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) open.push_back(id);
  return open;
}

// The pitch of the loud part of pcm (rising zero crossings from its first
// loud sample to its last), and how many samples are loud.
struct Heard {
  double hz = 0;
  int loud = 0;
};
Heard heardTone(const std::vector<int16_t> &pcm) {
  Heard h;
  size_t first = pcm.size(), last = 0;
  for (size_t i = 0; i < pcm.size(); ++i)
    if (std::abs(int(pcm[i])) > 3000) {
      ++h.loud;
      first = std::min(first, i);
      last = i;
    }
  int crossings = 0;
  for (size_t i = first + 1; i <= last; ++i) crossings += pcm[i - 1] < 0 && pcm[i] >= 0;
  if (last > first) h.hz = crossings * 48000.0 / double(last - first);
  return h;
}

// Sounds a tone until the file the disk driver writes holds a tenth of a
// second of it, however long a busy machine takes to write it.
Heard toneUntilHeard(platform::Host &host, const std::string &path, int hz) {
  host.speakerTone(hz);
  for (int i = 0; i < 400 && heardTone(readPcm(path)).loud < 4800; ++i)
    host.waitUntil(host.nowUs() + 50000, false);
  host.speakerOff();
  return heardTone(readPcm(path));
}

// The speaker reaches the audio device: the first sound opens SDL's device
// (its disk driver, which writes what it plays to a file) and the tone is
// heard there at its pitch. When and how long sounds are heard is judged on
// a clock of the test's own (window_audio_tests.cpp): the disk driver keeps
// the machine's time, which a busy machine holds up.
TEST_F(WindowHost, SpeakerPlaysThroughTheAudioDevice) {
  host->finish(0);
  // A folder of this test's own: test runs beside this one use the same driver.
  const testing_support::ScratchDir scratch("window-audio");
  const std::string path = scratch.file("audio.raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  std::string error;
  host = platform::makeWindowHost(options, &error);
  platform::setHost(host.get());
  host->waitUntil(host->nowUs() + 100000, false);
  EXPECT_TRUE(openAudioDevices().empty()) << "no device before the first sound";
  host->speakerTone(1000);  // the first sound opens the device
  const char *driver = SDL_GetCurrentAudioDriver();
  if (!driver || SDL_strcmp(driver, "disk") != 0)
    GTEST_SKIP() << "SDL built without its disk audio driver";
  EXPECT_EQ(openAudioDevices().size(), 1u);
  const Heard tone = toneUntilHeard(*host, path, 1000);
  host->finish(0);
  EXPECT_GE(tone.loud, 4800);
  EXPECT_NEAR(tone.hz, 1000, 15);
}

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The window loses the keyboard with Ctrl held and is minimised; Ctrl is let
// go in another window. While minimised nothing is presented and a wait
// sleeps; a clip started then keeps its length while the window comes back
// in its middle. Every key arrives once, in order, and what is typed after
// the switch arrives as itself (not taken for a Ctrl chord). The clip's
// length is judged on the host's slept clock.
TEST_F(WindowHostOnSurface, FocusLossAndMinimisingLoseNoKeyAndKeepTheClipsTime) {
  restartOnSleptClock();
  host->waitUntil(host->nowUs() + 40000, false);
  const platform::PictureRect r = platform::pictureRect(1280, 960);
  ASSERT_EQ(windowPixel(r.x + 10, r.y + 10), 0u);

  pushKey(SDLK_h, 0, "h");  // typed before the switch
  pushKey(SDLK_LCTRL, KMOD_LCTRL, nullptr);
  pushKey(SDLK_y, KMOD_LCTRL, nullptr);  // Ctrl+Y
  pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  std::fill(fb->pixels.begin(), fb->pixels.end(), 4);  // the screen turns red meanwhile
  ++fb->generation;
  const double cpuBefore = threadCpuMs();
  host->waitUntil(host->nowUs() + 300000, false);
  EXPECT_LT(threadCpuMs() - cpuBefore, 100) << "a minimised window's wait sleeps";
  EXPECT_EQ(windowPixel(r.x + 10, r.y + 10), 0u) << "nothing presented while minimised";

  std::atomic<int64_t> backAtUs{0};
  std::thread comesBack([this, &backAtUs] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    // Text an input method hands over as the window comes back, with no key
    // event of its own before it.
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "y", sizeof text.text.text);
    SDL_PushEvent(&text);
    pushKey(SDLK_ESCAPE, 0, nullptr);
    backAtUs = host->nowUs();
  });
  std::vector<uint8_t> clip(1036, 0xAA);  // 8,288 ticks: 500,122 µs
  const int64_t start = host->nowUs();
  host->playLevels(clip.data(), clip.size());
  const int64_t took = host->nowUs() - start;
  comesBack.join();
  EXPECT_EQ(took, 500122);
  // A machine too busy to run the thread in time brought the window back
  // after the clip: the next wait takes its events in.
  if (backAtUs > start + took) host->waitUntil(host->nowUs() + 40000, false);
  EXPECT_EQ(windowPixel(r.x + 10, r.y + 10), 0xAA0000u) << "presented once back";
  auto &keys = platform::typeAhead();
  ASSERT_EQ(keys.size(), 4);
  EXPECT_EQ(keys.pop().ascii, 'h');
  EXPECT_EQ(keys.pop().ascii, 25);
  EXPECT_EQ(keys.pop().ascii, 'y');
  EXPECT_EQ(keys.pop().ascii, 27);
}

// The audio device goes away while the speaker plays (SDL reports it
// removed; the report is pushed here, on SDL's disk driver): the device is
// let go, the program goes on in silence and a clip keeps its length (on the
// host's slept clock). Once the system reports a device again, the next sound
// opens one and is heard.
TEST_F(WindowHost, AudioDeviceThatGoesAwayIsOpenedAgainWhenOneComesBack) {
  host->finish(0);
  const testing_support::ScratchDir scratch("window-audio-lost");
  const std::string first = scratch.file("first.raw"), second = scratch.file("second.raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", first.c_str(), 1);
  std::string error;
  host = platform::makeWindowHostOnSleptClock(options, &error);
  platform::setHost(host.get());
  host->speakerTone(1000);
  const char *driver = SDL_GetCurrentAudioDriver();
  if (!driver || SDL_strcmp(driver, "disk") != 0)
    GTEST_SKIP() << "SDL built without its disk audio driver";
  host->waitUntil(host->nowUs() + 200000, false);
  const std::vector<SDL_AudioDeviceID> open = openAudioDevices();
  ASSERT_EQ(open.size(), 1u);

  SDL_Event removed{};
  removed.type = SDL_AUDIODEVICEREMOVED;
  removed.adevice.which = open[0];
  SDL_PushEvent(&removed);
  host->waitUntil(host->nowUs() + 50000, false);
  EXPECT_TRUE(openAudioDevices().empty()) << "the lost device is let go";
  const size_t heard = readPcm(first).size();
  std::vector<uint8_t> clip(1036, 0xAA);  // 500,122 µs
  const int64_t start = host->nowUs();
  host->playLevels(clip.data(), clip.size());
  EXPECT_EQ(host->nowUs() - start, 500122);
  host->speakerTone(500);
  host->waitUntil(host->nowUs() + 100000, false);
  host->speakerOff();
  EXPECT_EQ(readPcm(first).size(), heard) << "silence: nothing more played";

  // A device comes back.
  setenv("SDL_DISKAUDIOFILE", second.c_str(), 1);
  SDL_Event added{};
  added.type = SDL_AUDIODEVICEADDED;
  SDL_PushEvent(&added);
  host->waitUntil(host->nowUs() + 50000, false);
  const Heard tone = toneUntilHeard(*host, second, 1000);
  host->finish(0);
  EXPECT_GE(tone.loud, 4800) << "the tone after the device came back";
  EXPECT_NEAR(tone.hz, 1000, 15) << "at its pitch";
}

// The on-screen keyboard on a touch screen: the first finger shows the keys
// outside the picture, a tap on a key types what the physical key types, a
// finger on the picture (or beside it) still draws while the program has the
// mouse, with Esc alone shown then, and a key of a real keyboard hides them.
void touchKeysTypeAndLeaveThePictureToTheFinger(platform::Host *host, platform::Framebuffer *fb) {
  using platform::TouchKeysShown;
  constexpr int kW = 1024, kH = 768;
  SDL_SetWindowSize(theWindow(), kW, kH);
  std::fill(fb->pixels.begin(), fb->pixels.end(), 1);  // blue
  ++fb->generation;
  auto present = [&] { host->waitUntil(host->nowUs() + 40000, false); };
  auto finger = [](Uint32 type, SDL_FingerID id, double x, double y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = float(x / kW);
    e.tfinger.y = float(y / kH);
    SDL_PushEvent(&e);
  };
  auto layout = [](TouchKeysShown shown) {
    platform::TouchLayoutRequest r;
    r.viewW = kW;
    r.viewH = kH;
    r.shown = shown;
    return platform::layoutTouchKeys(r);
  };
  auto &keys = platform::typeAhead();
  auto &mouse = platform::mouseDriver();
  mouse.install(0, nullptr);  // no program has the mouse yet
  present();
  const platform::PictureRect whole = platform::pictureRect(kW, kH);
  EXPECT_EQ(windowPixel(whole.x + 5, whole.y + whole.h - 5), 0x0000AAu) << "no keys before a touch";

  finger(SDL_FINGERDOWN, 1, kW / 2, kH / 3);
  finger(SDL_FINGERUP, 1, kW / 2, kH / 3);
  present();
  EXPECT_TRUE(keys.empty()) << "the first touch types nothing";
  const platform::TouchLayout all = layout(TouchKeysShown::kAll);
  const platform::PictureRect &p = all.picture, &k = all.keys['K' - 'A'].rect;
  EXPECT_EQ(windowPixel(p.x + 5, p.y + p.h - 5), 0x0000AAu) << "the picture, smaller";
  EXPECT_EQ(windowPixel(k.x, k.y), 0x7F93CFu) << "K's edge";
  EXPECT_EQ(windowPixel(k.x + 4, k.y + 4), 0x23315Eu) << "K's face";

  finger(SDL_FINGERDOWN, 2, k.x + k.w / 2.0, k.y + k.h / 2.0);
  host->waitUntil(INT64_MAX, true);
  ASSERT_EQ(keys.size(), 1);
  const KeyStroke typed = keys.pop();
  EXPECT_EQ(std::make_pair(int(typed.ascii), int(typed.scan)), std::make_pair(int('k'), 0x25));
  present();
  EXPECT_EQ(windowPixel(k.x + 4, k.y + 4), 0xF2C230u) << "lit while held";
  finger(SDL_FINGERMOTION, 2, p.x + 100.0, p.y + 100.0);  // slides off: still the key's
  finger(SDL_FINGERUP, 2, p.x + 100.0, p.y + 100.0);
  host->waitUntil(host->nowUs() + 300000, false);
  EXPECT_EQ(windowPixel(k.x + 4, k.y + 4), 0x23315Eu) << "out once lifted";
  const platform::PictureRect &esc = all.keys[26].rect;
  finger(SDL_FINGERDOWN, 3, esc.x + 2.0, esc.y + 2.0);
  finger(SDL_FINGERUP, 3, esc.x + 2.0, esc.y + 2.0);
  const platform::PictureRect &a = all.keys[0].rect;
  finger(SDL_FINGERDOWN, 4, a.x + a.w + 1.0, a.y + 4.0);  // between A and B: nothing
  finger(SDL_FINGERUP, 4, a.x + a.w + 1.0, a.y + 4.0);
  present();
  EXPECT_EQ(windowPixel(esc.x + 4, esc.y + 4), 0xF2C230u) << "a quick tap still lights its key";
  ASSERT_EQ(keys.size(), 1);
  EXPECT_EQ(keys.pop().scan, 0x01);
  host->waitUntil(host->nowUs() + 300000, false);
  EXPECT_NE(windowPixel(esc.x + 4, esc.y + 4), 0xF2C230u) << "and goes out a moment later";
  // A left click on a key types it too.
  const platform::PictureRect &b = all.keys[1].rect;
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event click{};
    click.type = type;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = b.x + b.w / 2;
    click.button.y = b.y + b.h / 2;
    SDL_PushEvent(&click);
  }
  present();
  ASSERT_EQ(keys.size(), 1);
  EXPECT_EQ(keys.pop().ascii, 'b');
  host->waitUntil(host->nowUs() + 300000, false);
  EXPECT_NE(windowPixel(b.x + 4, b.y + 4), 0xF2C230u) << "out once the button is up";

  // The program takes the mouse: Esc alone, and the picture larger.
  mouse.setPresent(true);
  mouse.reset();
  mouse_reports::reports.clear();
  mouse.install(0x7F, mouse_reports::recordReport);
  present();
  const platform::TouchLayout draw = layout(TouchKeysShown::kEscOnly);
  EXPECT_GT(draw.picture.h, p.h);
  EXPECT_EQ(windowPixel(k.x + 4, k.y + 4), 0x0000AAu) << "the picture where K was";
  EXPECT_EQ(windowPixel(draw.keys[0].rect.x, draw.keys[0].rect.y), 0xCF7F7Fu) << "Esc's edge";
  const platform::PictureRect &q = draw.picture;
  finger(SDL_FINGERDOWN, 5, q.x + q.w * 0.75, q.y + q.h / 2.0);
  present();
  finger(SDL_FINGERUP, 5, q.x + q.w * 0.75, q.y + q.h / 2.0);
  present();
  // Below the picture, beside Esc: the stroke starts at the bottom edge.
  finger(SDL_FINGERDOWN, 6, q.x + q.w / 4.0, kH - 2.0);
  present();
  finger(SDL_FINGERUP, 6, q.x + q.w / 4.0, kH - 2.0);
  present();
  using mouse_reports::Report;
  namespace ev = platform::mouse_event;
  const std::vector<Report> expected = {
      {ev::kMoved, 0, 480, 175}, {ev::kLeftPressed, 1, 480, 175}, {ev::kLeftReleased, 0, 480, 175},
      {ev::kMoved, 0, 160, 349}, {ev::kLeftPressed, 1, 160, 349}, {ev::kLeftReleased, 0, 160, 349}};
  EXPECT_EQ(mouse_reports::reports, expected);
  EXPECT_TRUE(keys.empty());
  mouse.install(0, nullptr);

  // A real key: the keys go, the picture is whole again.
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&key);
  present();
  EXPECT_EQ(windowPixel(whole.x + 5, whole.y + whole.h - 5), 0x0000AAu);
  EXPECT_EQ(windowPixel(esc.x + 4, esc.y + 4), 0x0000AAu);
  finger(SDL_FINGERDOWN, 7, kW / 2, kH / 3);
  finger(SDL_FINGERUP, 7, kW / 2, kH / 3);
  present();
  EXPECT_EQ(windowPixel(esc.x + 4, esc.y + 4), 0x0000AAu) << "a later touch brings no keys back";
  keys.clear();
}

TEST_F(WindowHost, TouchKeysTypeAndLeaveThePictureToTheFinger) {
  touchKeysTypeAndLeaveThePictureToTheFinger(host.get(), fb);
}

TEST_F(WindowHostOnSurface, TouchKeysTypeAndLeaveThePictureToTheFinger) {
  touchKeysTypeAndLeaveThePictureToTheFinger(host.get(), fb);
}

// Taps on the picture: a finger going down, or a left click, on an area the
// program named types the area's key and wakes a key wait; elsewhere, while
// the program has the mouse, or once the areas are cleared, nothing.
TEST_F(WindowHost, TapsOnThePictureTypeTheKeysTheProgramNamed) {
  constexpr int kW = 1024, kH = 768;
  SDL_SetWindowSize(theWindow(), kW, kH);
  auto &keys = platform::typeAhead();
  auto &mouse = platform::mouseDriver();
  mouse.setPresent(true);
  mouse.reset();  // no handler: the program does not want the mouse
  keys.clear();
  platform::TapArea left;  // the framebuffer's left half types m
  left.right = 319;
  left.bottom = 349;
  left.key = {'m', 0x32};
  host->setTapAreas({left});
  auto present = [&] { host->waitUntil(host->nowUs() + 40000, false); };
  present();
  auto finger = [](Uint32 type, SDL_FingerID id, double x, double y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = float(x / kW);
    e.tfinger.y = float(y / kH);
    SDL_PushEvent(&e);
  };
  auto click = [](Uint8 button, int x, int y) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.button = button;
      e.button.x = x;
      e.button.y = y;
      SDL_PushEvent(&e);
    }
  };
  // Where the picture's left and right quarters are: the first finger
  // brings the on-screen keys, which make the picture smaller.
  const platform::PictureRect whole = platform::pictureRect(kW, kH);
  finger(SDL_FINGERDOWN, 1, whole.x + whole.w / 4.0, whole.y + whole.h / 2.0);
  host->waitUntil(INT64_MAX, true);
  ASSERT_EQ(keys.size(), 1) << "the first finger on the picture types at once";
  EXPECT_EQ(keys.pop().ascii, 'm');
  finger(SDL_FINGERUP, 1, whole.x + whole.w / 4.0, whole.y + whole.h / 2.0);
  platform::TouchLayoutRequest r;
  r.viewW = kW;
  r.viewH = kH;
  r.shown = platform::TouchKeysShown::kAll;
  const platform::PictureRect p = platform::layoutTouchKeys(r).picture;
  const int leftX = p.x + p.w / 4, rightX = p.x + 3 * p.w / 4, midY = p.y + p.h / 2;
  finger(SDL_FINGERDOWN, 2, rightX, midY);  // off the area
  finger(SDL_FINGERUP, 2, rightX, midY);
  click(SDL_BUTTON_RIGHT, leftX, midY);  // not the left button
  click(SDL_BUTTON_LEFT, rightX, midY);
  present();
  EXPECT_TRUE(keys.empty());
  click(SDL_BUTTON_LEFT, leftX, midY);
  host->waitUntil(INT64_MAX, true);
  ASSERT_EQ(keys.size(), 1) << "a left click on the area";
  EXPECT_EQ(keys.pop().ascii, 'm');

  mouse.install(platform::mouse_event::kLeftPressed, mouse_reports::recordReport);
  finger(SDL_FINGERDOWN, 3, leftX, midY);
  finger(SDL_FINGERUP, 3, leftX, midY);
  present();
  EXPECT_TRUE(keys.empty()) << "the program has the mouse";
  mouse.reset();
  host->setTapAreas({});
  finger(SDL_FINGERDOWN, 4, leftX, midY);
  finger(SDL_FINGERUP, 4, leftX, midY);
  present();
  EXPECT_TRUE(keys.empty()) << "the areas cleared";
}

TEST_F(WindowHost, DisplayIsVgaUnlessChosen) {
  EXPECT_EQ(host->display(), platform::Display::Vga);
  options.display = platform::Display::Herc;
  host->finish(0);
  std::string error;
  host = platform::makeWindowHost(options, &error);
  platform::setHost(host.get());
  EXPECT_EQ(host->display(), platform::Display::Herc);
}

}  // namespace

namespace {

// With no display to show on, SDL still offers drivers that draw nowhere; the
// host must not pick one, so the program can say that no graphics were found.
TEST(WindowHostWithoutDisplay, OpenScreenFails) {
  if (access("/dev/dri/card0", R_OK | W_OK) == 0)
    GTEST_SKIP() << "a console display may be reachable";
  struct Saved {
    const char *name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved;
  for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char *v = getenv(name);
    saved.push_back({name, v ? v : "", v != nullptr});
    unsetenv(name);
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  platform::Options options;
  options.window = true;
  std::string error;
  auto host = platform::makeWindowHost(options, &error);
  ASSERT_TRUE(host);
  EXPECT_FALSE(host->openScreen());
  host->finish(0);
  for (const Saved &s : saved)
    if (s.set) setenv(s.name, s.value.c_str(), 1);
}

}  // namespace
