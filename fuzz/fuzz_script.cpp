// SPDX-License-Identifier: GPL-3.0-or-later
// The headless host's input script, as read from an --input file (one event a
// line) and from --keys (events separated by ';').
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/hosts/script.h"

namespace {

void check(std::string_view text, char separator) {
  std::string error;
  const auto script = platform::parseScript(text, separator, "input line", &error);
  if (!script) {
    if (error.empty()) fuzz::broken("refused without a message");
    return;
  }
  int64_t last = 0;
  for (const platform::ScriptEvent &e : script->events) {
    if (e.atMs < last) fuzz::broken("events out of time order");
    last = e.atMs;
  }
  if (script->endMs < last) fuzz::broken("the script ends before its last event");
  if (script->endMs > platform::kMaxScriptMs) fuzz::broken("waits past the script's limit");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  check(text, '\n');
  check(text, ';');
  return 0;
}
