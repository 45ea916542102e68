#include "fake_host_support.h"

namespace gfx_test {

void FakeHost::waitUntil(int64_t deadlineUs, bool) {
  waits.push_back(deadlineUs);
  if (deadlineUs > clockUs) clockUs = deadlineUs;
}

bool FakeHost::openScreen() {
  ++opens;
  return screenAvailable;
}

ScopedFakeHost::ScopedFakeHost() {
  platform::setHost(&host_);
}
ScopedFakeHost::~ScopedFakeHost() {
  platform::setHost(nullptr);
}

}  // namespace gfx_test
