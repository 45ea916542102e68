// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

namespace platform {

namespace {

// A device or a pipe (standard output, /dev/null) is written as it is: it
// holds no file that could be left half-written, and a temporary renamed
// over it would replace the device itself.
bool isStreamMode(mode_t mode) {
  return !S_ISREG(mode) && !S_ISDIR(mode);
}

constexpr int kNoStream = -2;

// Opens path for writing when it is a device or a pipe (followed through a
// link, as /dev/stdout is one): the descriptor, or -1 (errno set) when it
// cannot be opened. kNoStream when path is anything else. Nothing is created
// or emptied.
int openStream(const std::string &path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !isStreamMode(st.st_mode)) return kNoStream;
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;  // never a temporary renamed over a device
  if (fstat(fd, &st) != 0 || !isStreamMode(st.st_mode)) {
    close(fd);  // replaced by a file in the meantime: written as a file
    return kNoStream;
  }
  return fd;
}

// Eight letters or digits that no other writer can guess: from the system's
// random source, with a count so that two temporaries of one run differ.
std::string randomSuffix() {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::atomic<uint64_t> count{0};
  std::random_device source;
  uint64_t bits = (uint64_t(source()) << 32) ^ source() ^ (count++ * 0x9E3779B97F4A7C15ull);
  std::string s;
  for (int i = 0; i < 8; ++i, bits /= 62) s += kLetters[bits % 62];
  return s;
}

// Creates a new, empty temporary beside path: O_EXCL makes it fail on any
// name that exists (a file or a link, which is not followed), so it is
// tried again with other letters. Mode 0666 less the umask, as any new file.
int createTemp(const std::string &path, std::string *temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp = path + ".part" + randomSuffix();
    const int fd =
        ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

WholeFile::~WholeFile() {
  if (file_) commit(false);
}

bool WholeFile::open(const std::string &path) {
  if (file_) commit(false);
  path_ = path;
  int fd = openStream(path);
  stream_ = fd != kNoStream;
  if (stream_)
    temp_ = path;
  else
    fd = createTemp(path, &temp_);
  if (fd < 0) return false;
  file_ = fdopen(fd, "wb");
  if (file_) return true;
  const int error = errno;
  close(fd);
  if (!stream_) unlink(temp_.c_str());
  errno = error;
  return false;
}

bool WholeFile::commit(bool written) {
  if (!file_) return false;
  int error = written ? 0 : EIO;
  if (std::fclose(file_) != 0 && error == 0) error = errno;
  file_ = nullptr;
  if (stream_) {
    errno = error;
    return error == 0;
  }
  if (error == 0 && std::rename(temp_.c_str(), path_.c_str()) != 0) error = errno;
  if (error == 0) return true;
  unlink(temp_.c_str());
  errno = error;
  return false;
}

bool writeWholeFile(const std::string &path, const std::function<bool(std::FILE *)> &write) {
  WholeFile file;
  if (!file.open(path)) return false;
  errno = 0;
  const bool written = write(file.file());
  const int error = errno;
  const bool placed = file.commit(written);
  // A failed write says why before anything else does (the writer's errno).
  if (!written && error != 0) errno = error;
  return placed;
}

bool canWriteWholeFile(const std::string &path, std::string *why) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    *why = std::strerror(EISDIR);
    return false;
  }
  // A device or pipe is not opened here: a pipe would wait for its reader.
  if (stat(path.c_str(), &st) == 0 && isStreamMode(st.st_mode)) {
    if (access(path.c_str(), W_OK) == 0) return true;
    *why = std::strerror(errno);
    return false;
  }
  std::string temp;
  const int fd = createTemp(path, &temp);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  close(fd);
  unlink(temp.c_str());
  return true;
}

std::string writeErrorText(int error) {
  if (error == ENOSPC) return "the disk is full";
  if (error == EDQUOT) return "the disk quota is used up";
  return std::strerror(error);
}

}  // namespace platform
