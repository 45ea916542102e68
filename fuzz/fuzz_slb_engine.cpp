// SPDX-License-Identifier: GPL-3.0-or-later
// The sound library as the program reads it: the engine opens the file from
// the data folder, looks clips up through its 4,000-byte directory window,
// loads each record into the 65,534-byte packed buffer and expands it into
// the sample buffer. The input is the whole library file; the clips asked for
// are the names its own directory holds (so that the fuzzer reaches the
// records), one of them in lower case, and a name it does not hold.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/dosfile.h"
#include "speech/slb_engine.h"
#include "speech/slb_format.h"

namespace {

// Up to max names from the directory, read as plainly as possible (the
// engine, not this, decides what is sound).
std::vector<std::string> directoryNames(const uint8_t *data, size_t size, size_t max) {
  std::vector<std::string> names;
  if (size < owl::slb::kHeaderBytes) return names;
  size_t at = owl::slb::readU32(data + owl::slb::kSignatureBytes);
  while (names.size() < max && at + 3 <= size && data[at] == owl::slb::kEntryMarker0 &&
         data[at + 1] == owl::slb::kEntryMarker1) {
    const size_t length = data[at + 2];
    if (at + 3 + length > size) break;
    names.emplace_back(reinterpret_cast<const char *>(data + at + 3), length);
    at += 3 + length + 4;
  }
  return names;
}

bool knownResult(int16_t r) {
  using namespace owl::slbResult;
  return r == kOk || r == kNotALibrary || r == kClipNotFound || r == kBadRecordType ||
         (r > 256 && r < 512);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Exactly the buffers' size, so that the address sanitizer sees one byte past them.
  static uint8_t *const packed = new uint8_t[owl::slb::kBufferBytes];
  static uint8_t *const samples = new uint8_t[owl::slb::kBufferBytes];
  static const bool ready = (platform::setDataDir(fuzz::scratchDir()), true);
  (void)ready;
  fuzz::writeScratch("FUZZ.SLB", data, size);

  owl::SpeechRequestBlock &rb = owl::speechRequestBlock();
  rb.name = "fuzz.slb";  // found without regard to case, as on DOS
  owl::slbOpen();
  if (!knownResult(rb.result)) fuzz::broken("open: unknown result");
  if (rb.result == 0) {
    std::vector<std::string> names = directoryNames(data, size, 8);
    if (!names.empty()) {
      std::string lower = names[0];
      for (char &c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
      names.push_back(lower);
    }
    names.push_back("NO SUCH CLIP");
    for (const std::string &name : names) {
      rb.name = name.c_str();
      rb.packedSegment = packed;
      rb.sampleSegment = samples;
      rb.sampleLength = 0;
      owl::slbLoadClip();
      if (!knownResult(rb.result)) fuzz::broken("load: unknown result");
      if (rb.result == 0 && rb.sampleLength > owl::slb::kBufferBytes)
        fuzz::broken("load: more samples than the buffer holds");
    }
  }
  owl::slbClose();
  if (owl::slbLibraryOpen()) fuzz::broken("close left the library open");
  return 0;
}
