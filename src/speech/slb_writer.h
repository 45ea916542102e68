// Writing sound libraries (for the tools; the program only reads them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace owl {

struct SlbClip {
  std::string name;              // stored upper-cased
  std::vector<uint8_t> samples;  // 1-bit samples, 8 per byte, MSB first; at most 65,534 bytes
};

// Packs each clip with the smallest packing method that can carry it and
// returns the whole library file.
std::vector<uint8_t> buildSoundLibrary(const std::vector<SlbClip> &clips);

}  // namespace owl
