// Output files written whole or not at all: the bytes go to a temporary name
// beside the file, which takes the file's name only once it is completely
// written and closed. On a full disk or any other failure the temporary is
// removed and a file of that name keeps what it held before.
#pragma once

#include <functional>
#include <string>

namespace platform {

// write(tempPath) writes the whole file to tempPath and returns whether it
// succeeded. Returns true once the file is in place under path.
bool writeWholeFile(const std::string &path,
                    const std::function<bool(const std::string &tempPath)> &write);

}  // namespace platform
