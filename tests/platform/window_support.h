// SPDX-License-Identifier: GPL-3.0-or-later
// What the window host's tests share: the host on SDL drivers that need no
// display or sound card (events pushed into SDL's queue stand for the user),
// the window's shown pixels, and the wide window the letterbox cases use.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "platform/framebuffer.h"
#include "platform/host.h"
#include "platform/hosts/window_picture.h"
#include "platform/options.h"

namespace window_test {

// A 1000 x 500 window shows the 640 x 350 screen as a 666 x 500 picture from
// x = 167, between black bars.
inline constexpr int kWideWindowW = 1000, kWideWindowH = 500;
inline constexpr platform::PictureRect kWidePicture{167, 0, 666, 500};

// The window host on SDL's offscreen video and dummy audio drivers, showing a
// blank 640 x 350 framebuffer. Skips the test where offscreen video is missing.
class WindowHostFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the host from options, installs it and opens its screen; then
  // opened().
  void start();
  // The test's own set-up once the screen is open.
  virtual void opened() {}
  // Starts the host again on a clock that moves only by what its waits ask
  // to sleep (makeWindowHostOnSleptClock), with its screen open: how long a
  // wait or a clip holds the caller is then exact, however busy the machine.
  void restartOnSleptClock();
  // How the window draws: through SDL's software renderer, so that its pixels
  // can be read back.
  virtual void chooseDrawing();

  int background = 0;  // the framebuffer's background colour at the start
  platform::Options options;
  std::unique_ptr<platform::Host> host;
  platform::Framebuffer *fb = nullptr;

 private:
  bool sleptClock_ = false;
};

// The host's window (null when there is none).
SDL_Window *theWindow();
// The pixel the window shows at (x, y), as 0xRRGGBB (0xDEADBEEF when it
// cannot be read).
uint32_t windowPixel(int x, int y);

}  // namespace window_test
