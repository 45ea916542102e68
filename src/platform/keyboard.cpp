// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/keyboard.h"

#include <cstdint>
#include <string>

#include "platform/host.h"
#include "platform/pace.h"
#include "platform/timing.h"

namespace platform {

namespace {

TypeAhead buffer;

// The second code of an extended key: the BIOS hands out 0 first and the scan
// code on the next read, while the key itself already left the buffer.
int pendingScan = -1;

// Testing for a key costs a little time, as it did on a PC. A loop on the
// test therefore sleeps (window host) or moves the virtual clock (headless
// host) instead of spinning. Paid in slices of about a millisecond, so one
// test now and then costs nothing measurable.
constexpr int64_t kPollCostUs = 50;
constexpr int64_t kPollSliceUs = 1000;
int64_t pollOwedUs = 0;

// What a tap on the picture types now (keyboard.h).
std::vector<TapArea> taps;

int deliver(int code) {
  host().logEvent("key", {{"code", code}});
  return code;
}

bool somethingWaiting() {
  return pendingScan >= 0 || !buffer.empty();
}

}  // namespace

bool TypeAhead::push(KeyStroke k) {
  if (count_ == kCapacity) return false;
  keys_[(head_ + count_) % kCapacity] = k;
  ++count_;
  return true;
}

bool TypeAhead::empty() const {
  return count_ == 0;
}

KeyStroke TypeAhead::pop() {
  if (count_ == 0) return {};
  KeyStroke k = keys_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return k;
}

void TypeAhead::clear() {
  head_ = 0;
  count_ = 0;
}

TypeAhead &typeAhead() {
  return buffer;
}

int readKey() {
  settleDrawing();
  if (pendingScan >= 0) {
    const int scanCode = pendingScan;
    pendingScan = -1;
    return deliver(scanCode);
  }
  while (buffer.empty()) waitForInput();
  pollOwedUs = 0;
  const KeyStroke k = buffer.pop();
  if (k.ascii == 0) {
    pendingScan = k.scan;
    return deliver(0);
  }
  return deliver(k.ascii);
}

bool keyWaiting() {
  if (somethingWaiting()) return true;
  pollOwedUs += kPollCostUs;
  if (pollOwedUs >= kPollSliceUs) {
    const int64_t until = timelineUs() + pollOwedUs;
    pollOwedUs = 0;
    // wakeOnKey with a finite deadline: a key typed meanwhile ends the sleep
    // early; the headless host also knows from it that the program polls.
    waitOnTimeline(until, true);
  }
  return somethingWaiting();
}

void waitForKeyWaiting() {
  settleDrawing();
  while (!somethingWaiting()) waitForInput();
  pollOwedUs = 0;
}

void discardKeys() {
  while (keyWaiting()) readKey();
}

void clearKeyboard() {
  buffer.clear();
  pendingScan = -1;
  pollOwedUs = 0;
  taps.clear();
}

TapArea tapAnywhere(KeyStroke key) {
  TapArea a;
  a.right = a.bottom = INT16_MAX;
  a.key = key;
  return a;
}

TapArea tapAnywhereRandomLetter() {
  TapArea a = tapAnywhere({});
  a.randomLetter = true;
  return a;
}

void setTapAreas(const std::vector<TapArea> &areas) {
  taps = areas;
  host().setTapAreas(taps);
}

const std::vector<TapArea> &tapAreas() {
  return taps;
}

int upcase(int c) {
  return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

char readUpcasedKey() {
  return static_cast<char>(upcase(readKey()));
}

uint8_t usScanCode(char c) {
  // Each row of the US keyboard: the scan code of its first key, then the
  // characters its keys type unshifted and shifted.
  struct KeyRow {
    uint8_t firstScan;
    const char *plain;
    const char *shifted;
  };
  static constexpr KeyRow kRows[] = {
      {0x02, "1234567890-=", "!@#$%^&*()_+"},
      {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
      {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
      {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
  };
  if (c == ' ') return scan::kSpace;
  for (const KeyRow &row : kRows) {
    for (int i = 0; row.plain[i]; ++i)
      if (row.plain[i] == c || row.shifted[i] == c) return uint8_t(row.firstScan + i);
  }
  return 0;
}

}  // namespace platform
