// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fake_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "platform/speaker.h"

namespace testing_support {

namespace {
const char kKeysUsedUp[] = "keys used up";
}  // namespace

void FakeHost::deliverDue() {
  while (!pending_.empty() && pending_.front().us <= now_) {
    platform::typeAhead().push(pending_.front().key);
    pending_.erase(pending_.begin());
  }
}

void FakeHost::endRun(const std::string &why) {
  if (why != kKeysUsedUp)
    ADD_FAILURE() << "fake host: " << why;
  else if (!endWhenKeysRunOut_)
    ADD_FAILURE() << "fake host: the program waits for a key and none is scripted";
  throw platform::QuitRequest{why};
}

void FakeHost::waitUntil(int64_t deadlineUs, bool wakeOnKey) {
  if (!wakeOnKey && deadlineUs != INT64_MAX) waits.push_back(deadlineUs);
  for (;;) {
    deliverDue();
    if (wakeOnKey && !platform::typeAhead().empty()) return;
    if (now_ >= deadlineUs) return;
    if (deadlineUs == INT64_MAX && pending_.empty()) {
      if (!wakeOnKey) endRun("a wait without a deadline or a key would never end");
      endRun(kKeysUsedUp);
    }
    const int64_t next = pending_.empty() ? deadlineUs : std::min(deadlineUs, pending_.front().us);
    now_ = std::max(now_, next);
    if (now_ > kLongestRunUs && deadlineUs != INT64_MAX)
      endRun("the program waited for over an hour of virtual time");
  }
}

void FakeHost::playLevels(const uint8_t *samples, size_t sampleBytes) {
  if (recordClips) played.emplace_back(samples, samples + sampleBytes);
  // Keys typed meanwhile wait in the buffer, as on the real hosts.
  now_ += platform::levelsDurationUs(sampleBytes);
  deliverDue();
}

bool FakeHost::openScreen() {
  ++opens;
  return screenAvailable;
}

void FakeHost::logEvent(const char *ev, const platform::LogFields &fields) {
  // Through the same parser as the headless host's log, so a malformed
  // field fails here too.
  const std::string line = "{\"t\":" + std::to_string(now_ / 1000) + "." +
                           std::to_string(1000 + now_ % 1000).substr(1) + ",\"ev\":\"" + ev + "\"" +
                           (fields.json().empty() ? "" : "," + fields.json()) + "}";
  if (auto e = parseLogLine(line)) events.push_back(*e);
}

void FakeHost::typeAt(int64_t atMs, uint8_t ascii, uint8_t scan) {
  Pending p{atMs * 1000, {ascii, scan}};
  auto at = std::upper_bound(pending_.begin(), pending_.end(), p.us,
                             [](int64_t us, const Pending &q) { return us < q.us; });
  pending_.insert(at, p);
  deliverDue();
}

void FakeHost::type(const std::string &text, int64_t atMs) {
  for (char c : text) typeAt(atMs, static_cast<uint8_t>(c), c == 27 ? 0x01 : 0);
}

}  // namespace testing_support
