// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dosfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

namespace platform {

namespace {

std::string &dataDirStore() {
  static std::string dir = ".";
  return dir;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string join(const std::string &dir, const std::string &name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Finds the entry of dir whose name matches component without regard to
// case. Several such entries (possible on a case-sensitive host) resolve to
// the first in byte order, so the choice never depends on directory order.
int findIgnoringCase(const std::string &dir, const std::string &component, std::string *found) {
  DIR *d = opendir(dir.c_str());
  if (!d)
    return errno == ENOENT || errno == ENOTDIR ? doserr::kPathNotFound : dosErrorFromErrno(errno);
  bool any = false;
  while (const dirent *e = readdir(d)) {
    const std::string_view name = e->d_name;
    if (sameIgnoringCase(name, component) && (!any || name < *found)) {
      *found = std::string(name);
      any = true;
    }
  }
  closedir(d);
  return any ? 0 : doserr::kFileNotFound;
}

}  // namespace

void setDataDir(const std::string &dir) {
  dataDirStore() = dir;
}
const std::string &dataDir() {
  return dataDirStore();
}

bool folderHolds(const std::string &dir, const std::string &name) {
  std::string found;
  if (findIgnoringCase(dir, name, &found) != 0) return false;
  struct stat st;
  return stat(join(dir, found).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int dosErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return doserr::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return doserr::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return doserr::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return doserr::kAccessDenied;
    case EBADF:
      return doserr::kInvalidHandle;
    case ENOMEM:
      return 8;  // insufficient memory
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return 21;  // drive not ready
    default:
      // EIO and the rest: what DOS reports once a critical error is failed.
      return 31;  // general failure
  }
}

int resolveDosPath(const char *name, std::string *path) {
  if (!name || !*name) return doserr::kFileNotFound;
  std::string rest(name);
  for (char &c : rest)
    if (c == '\\') c = '/';  // DOS separators too

  std::vector<std::string> components;
  for (size_t at = 0; at <= rest.size();) {
    size_t end = rest.find('/', at);
    if (end == std::string::npos) end = rest.size();
    std::string part = rest.substr(at, end - at);
    if (!part.empty() && part != ".") components.push_back(part);
    at = end + 1;
  }
  if (components.empty()) return doserr::kFileNotFound;

  std::string current = rest[0] == '/' ? "/" : dataDir();
  for (size_t i = 0; i < components.size(); ++i) {
    const bool last = i + 1 == components.size();
    std::string next = join(current, components[i]);
    struct stat st;
    if (stat(next.c_str(), &st) != 0) {
      if (errno != ENOENT) return dosErrorFromErrno(errno);
      std::string found;
      const int e = components[i] == ".." ? doserr::kFileNotFound
                                          : findIgnoringCase(current, components[i], &found);
      if (e == doserr::kFileNotFound) return last ? doserr::kFileNotFound : doserr::kPathNotFound;
      if (e) return e;
      next = join(current, found);
      if (stat(next.c_str(), &st) != 0)
        return last ? dosErrorFromErrno(errno) : doserr::kPathNotFound;
    }
    if (!last && !S_ISDIR(st.st_mode)) return doserr::kPathNotFound;
    current = next;
  }
  *path = current;
  return 0;
}

int dosFindFirst(const char *name) {
  std::string path;
  if (int e = resolveDosPath(name, &path)) return e;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return dosErrorFromErrno(errno);
  // A search for normal files passes over directories and devices.
  return S_ISREG(st.st_mode) ? 0 : doserr::kNoMoreFiles;
}

int dosOpen(const char *name, DosAccess access, int *handle) {
  std::string path;
  if (int e = resolveDosPath(name, &path)) return e;
  const int fd = open(path.c_str(), (access == DosAccess::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) return dosErrorFromErrno(errno);
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {  // DOS never opens a directory as a file
    close(fd);
    return doserr::kAccessDenied;
  }
  *handle = fd;
  return 0;
}

int dosRead(int handle, void *buffer, uint32_t count, uint32_t *got) {
  *got = 0;
  auto *out = static_cast<uint8_t *>(buffer);
  while (*got < count) {
    const ssize_t n = read(handle, out + *got, count - *got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return dosErrorFromErrno(errno);
    }
    if (n == 0) break;  // end of file: a short count, not an error
    *got += uint32_t(n);
  }
  return 0;
}

int dosSeek(int handle, uint32_t position) {
  if (lseek(handle, off_t(position), SEEK_SET) < 0) return dosErrorFromErrno(errno);
  return 0;
}

int dosClose(int handle) {
  if (close(handle) != 0 && errno != EINTR) return dosErrorFromErrno(errno);
  return 0;
}

}  // namespace platform
