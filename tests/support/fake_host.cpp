#include "support/fake_host.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace testing_support {

int Recorded::num(const std::string &key) const {
  const std::string tag = "\"" + key + "\":";
  const auto at = fields.find(tag);
  return at == std::string::npos ? -1 : std::atoi(fields.c_str() + at + tag.size());
}

void FakeHost::deliverDue() {
  while (!pending_.empty() && pending_.front().us <= now_) {
    platform::typeAhead().push(pending_.front().key);
    pending_.erase(pending_.begin());
  }
}

void FakeHost::waitUntil(int64_t deadlineUs, bool wakeOnKey) {
  for (;;) {
    deliverDue();
    if (wakeOnKey && !platform::typeAhead().empty()) return;
    if (now_ >= deadlineUs) return;
    if (pending_.empty() && deadlineUs == INT64_MAX) throw platform::QuitRequest{"keys used up"};
    const int64_t next = pending_.empty() ? deadlineUs : std::min(deadlineUs, pending_.front().us);
    now_ = std::max(now_, next);
  }
}

void FakeHost::playLevels(const uint8_t *, size_t sampleBytes) {
  now_ += static_cast<int64_t>(sampleBytes * 8 * 1e6 / 16571.97);
  deliverDue();
}

void FakeHost::typeAt(int64_t atMs, uint8_t ascii, uint8_t scan) {
  Pending p{origin_ + atMs * 1000, {ascii, scan}};
  auto at = std::upper_bound(pending_.begin(), pending_.end(), p.us,
                             [](int64_t us, const Pending &q) { return us < q.us; });
  pending_.insert(at, p);
  deliverDue();
}

void FakeHost::type(const std::string &text, int64_t atMs) {
  for (char c : text) typeAt(atMs, static_cast<uint8_t>(c), c == 27 ? 0x01 : 0);
}

std::vector<Recorded> FakeHost::of(const std::string &ev) const {
  std::vector<Recorded> out;
  for (const auto &e : events)
    if (e.ev == ev) out.push_back(e);
  return out;
}

}  // namespace testing_support
