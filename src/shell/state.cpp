#include "shell/state.h"

namespace owl {

SharedState &state() {
  static SharedState s;
  return s;
}

}  // namespace owl
