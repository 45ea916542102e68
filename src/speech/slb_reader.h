// Reading a whole sound library held in memory, entry by entry, for the
// tools (listing, checking). The program itself reads through the engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace owl::slb {

struct EntryInfo {
  std::string name;  // as stored
  uint32_t recordPosition = 0;
  std::string problem;  // empty when the clip loads and expands cleanly
  uint8_t method = 0;
  uint16_t packedBytes = 0;
  std::vector<uint8_t> samples;  // the expansion (as far as it goes)
};

struct LibraryInfo {
  uint32_t directoryPosition = 0;
  std::vector<EntryInfo> entries;
  std::string
      problem;  // empty, or why the file is not a sound library / where its directory breaks
};

// Reads the header and every directory entry, and loads and expands each
// entry's clip. A fault in one clip is noted on its entry; a fault in the
// directory ends the list there and is noted on the library.
LibraryInfo readLibrary(const std::vector<uint8_t> &file);

// Whether the engine can ever find an entry of this name (1 to 40 bytes,
// no lower-case letter a..z).
bool findableName(const std::string &name);

}  // namespace owl::slb
