// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

// A device or a pipe (standard output, /dev/null) is written as it is: it
// holds no file that could be left half-written, and a temporary renamed
// over it would replace the device itself.
bool isStream(const std::string &path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
         !std::filesystem::is_directory(status);
}

}  // namespace

std::string wholeFileTemp(const std::string &path) {
  if (isStream(path)) return path;
  return path + ".part" + std::to_string(getpid());
}

bool commitWholeFile(const std::string &path, bool written) {
  const std::string temp = wholeFileTemp(path);
  if (temp == path) return written;
  if (written && std::rename(temp.c_str(), path.c_str()) == 0) return true;
  std::remove(temp.c_str());
  return false;
}

bool writeWholeFile(const std::string &path,
                    const std::function<bool(const std::string &tempPath)> &write) {
  return commitWholeFile(path, write(wholeFileTemp(path)));
}

bool canWriteWholeFile(const std::string &path, std::string *why) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    *why = std::strerror(EISDIR);
    return false;
  }
  if (isStream(path)) {
    if (access(path.c_str(), W_OK) == 0) return true;
    *why = std::strerror(errno);
    return false;
  }
  const std::string temp = wholeFileTemp(path);
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  close(fd);
  std::remove(temp.c_str());
  return true;
}

}  // namespace platform
