// The sound library as the tools read it whole: slbtool pack's base library,
// list and check. Every entry is loaded and expanded; a fault is noted, never
// read past.
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "speech/slb_format.h"
#include "speech/slb_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  const owl::slb::LibraryInfo info = owl::slb::readLibrary(file);
  for (const auto &e : info.entries) {
    if (e.samples.size() > owl::slb::kBufferBytes) fuzz::broken("a clip over the buffer's size");
    (void)owl::slb::findableName(e.name);
  }
  return 0;
}
