// SPDX-License-Identifier: GPL-3.0-or-later
// How a host that shows a screen (the window, the browser) shows the message
// a fatal error leaves: on the screen, until a key or kFatalMessageUs.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/message_screen.h"

namespace platform {

// How long a fatal message stays without a key.
constexpr int64_t kFatalMessageUs = 8'000'000;

inline void showFatalMessageOnScreen(Host &host, const std::string &message) {
  try {
    drawMessageScreen(message);
    typeAhead().clear();
    host.waitUntil(host.nowUs() + kFatalMessageUs, true);
  } catch (const QuitRequest &) {
    // Closing the window is an answer too.
  }
}

}  // namespace platform
