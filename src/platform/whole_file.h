// SPDX-License-Identifier: GPL-3.0-or-later
// Output files written whole or not at all: the bytes go to a temporary name
// beside the file, which takes the file's name only once it is completely
// written and closed. On a full disk or any other failure the temporary is
// removed and a file of that name keeps what it held before. A device or a
// pipe named as the output (/dev/stdout) is written directly.
#pragma once

#include <functional>
#include <string>

namespace platform {

// write(tempPath) writes the whole file to tempPath and returns whether it
// succeeded. Returns true once the file is in place under path.
bool writeWholeFile(const std::string &path,
                    const std::function<bool(const std::string &tempPath)> &write);

// The temporary name beside path that its bytes are written under, for a
// file written over a while (a log) rather than by one call.
std::string wholeFileTemp(const std::string &path);

// Ends writing a file under its temporary name: when `written`, the file
// takes its name; otherwise, or when that fails, the temporary is removed.
// Returns true once the file is in place under path.
bool commitWholeFile(const std::string &path, bool written);

// Whether a file can be written whole under path: path is no folder and its
// folder takes a new file (tried with the temporary name, which is removed
// again, so nothing is left under path or beside it). On failure *why says
// what is wrong.
bool canWriteWholeFile(const std::string &path, std::string *why);

}  // namespace platform
