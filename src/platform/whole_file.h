// SPDX-License-Identifier: GPL-3.0-or-later
// Output files written whole or not at all: the bytes go to a new temporary
// file beside the output, which takes the output's name only once it is
// completely written and closed. On a full disk or any other failure the
// temporary is removed and a file of that name keeps what it held before. A
// device or a pipe named as the output (/dev/stdout) is written directly.
//
// The temporary is always a file made new for this writer: its name (the
// output's name, ".part" and random letters) is unpredictable, and it is
// created only where nothing of that name exists, never through a link, so
// no file or link planted beside the output is ever opened or changed. It
// gets the mode a newly created file gets (0666 less the umask).
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace platform {

class WholeFile {
 public:
  WholeFile() = default;
  WholeFile(const WholeFile &) = delete;
  WholeFile &operator=(const WholeFile &) = delete;
  ~WholeFile();  // a file still open is abandoned: its temporary is removed

  // Opens a new temporary beside path for writing, or path itself when it is
  // a device or a pipe. False (with errno set) when it cannot.
  bool open(const std::string &path);
  std::FILE *file() const { return file_; }
  // Whether the output is a device or a pipe, written directly (no seeking).
  bool isStream() const { return stream_; }
  // The name the bytes are written under until commit().
  const std::string &tempPath() const { return temp_; }

  // Closes the file. When `written` and the close succeeds, the file takes
  // its name; otherwise the temporary is removed. Returns true once the file
  // is in place; on failure errno tells the first thing that went wrong.
  bool commit(bool written);

 private:
  std::FILE *file_ = nullptr;
  std::string path_, temp_;
  bool stream_ = false;
};

// write(file) writes the whole file and returns whether it succeeded. Returns
// true once the file is in place under path; on failure errno tells why.
bool writeWholeFile(const std::string &path, const std::function<bool(std::FILE *)> &write);

// Whether a file can be written whole under path: path is no folder and its
// folder takes a new file (tried with a new temporary, which is removed
// again; no file that exists is opened). On failure *why says what is wrong.
bool canWriteWholeFile(const std::string &path, std::string *why);

// What a failed write's errno means, as a message says it ("the disk is
// full" for a full disk, the system's own words otherwise).
std::string writeErrorText(int error);

}  // namespace platform
