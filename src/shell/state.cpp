// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/state.h"

namespace owl {

SharedState &state() {
  static SharedState s;
  return s;
}

}  // namespace owl
