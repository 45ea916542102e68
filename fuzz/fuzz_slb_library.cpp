// SPDX-License-Identifier: GPL-3.0-or-later
// The sound library as the tools read it: slbtool pack's base library, list
// and check. Every entry is loaded and expanded; a fault is noted, never read
// past. The reading without samples (list, check), which expands a record
// shared by several entries once, must agree with the reading with them.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "speech/slb_format.h"
#include "speech/slb_reader.h"

namespace {

class Bytes : public owl::slb::LibrarySource {
 public:
  Bytes(const uint8_t *data, size_t size) : data_(data), size_(size) {}
  uint64_t size() const override { return size_; }
  bool read(uint64_t at, uint8_t *out, size_t n) override {
    if (at > size_ || n > size_ - at) fuzz::broken("a read past the end of the library");
    if (n) std::memcpy(out, data_ + at, n);
    return true;
  }

 private:
  const uint8_t *data_;
  size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  const owl::slb::LibraryInfo info = owl::slb::readLibrary(file);
  for (const auto &e : info.entries) {
    if (e.samples.size() > owl::slb::kBufferBytes) fuzz::broken("a clip over the buffer's size");
    if (e.samples.size() != e.sampleBytes) fuzz::broken("samples and their count disagree");
    (void)owl::slb::findableName(e.name);
  }
  Bytes source(data, size);
  size_t i = 0;
  const std::string problem = owl::slb::readLibrary(
      source,
      [&](const owl::slb::EntryInfo &e) {
        if (i >= info.entries.size()) fuzz::broken("more entries without samples");
        const owl::slb::EntryInfo &with = info.entries[i++];
        if (e.sampleBytes != with.sampleBytes || e.problem != with.problem ||
            e.packedBytes != with.packedBytes)
          fuzz::broken("the readings with and without samples disagree");
        return true;
      },
      false);
  if (problem != info.problem || i != info.entries.size())
    fuzz::broken("the readings with and without samples end differently");
  return 0;
}
