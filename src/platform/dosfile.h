// SPDX-License-Identifier: GPL-3.0-or-later
// DOS-style file access for the program's data files (sound libraries, the
// word library). Bare file names are looked up in the data folder, matching
// names without regard to letter case, as DOS does. Failures carry DOS error
// numbers: 2 file not found, 3 path not found, 4 too many open files,
// 5 access denied, 6 invalid handle, 18 no more files.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

namespace doserr {
constexpr int kFileNotFound = 2, kPathNotFound = 3, kTooManyOpenFiles = 4, kAccessDenied = 5,
              kInvalidHandle = 6, kNoMoreFiles = 18;
}

// The folder that bare names are looked up in (set from --data, or the data
// folder beside the executable).
void setDataDir(const std::string &dir);
const std::string &dataDir();

// Whether dir holds a regular file of that name, matched without regard to
// case as the program's own opens match it.
bool folderHolds(const std::string &dir, const std::string &name);

// Resolves a program file name to a host path: relative names against the
// data folder, each path component matched without regard to case.
// Returns 0 and the path, or a DOS error (2 or 3).
int resolveDosPath(const char *name, std::string *path);

// Find-first for a normal file: 0 when it exists, else 2, 3 or 18.
int dosFindFirst(const char *name);

enum class DosAccess { Read, ReadWrite };
// The DOS error number that stands for a host errno (EIO and other device
// trouble: 31, general failure).
int dosErrorFromErrno(int err);

// Each returns 0 or a DOS error number.
int dosOpen(const char *name, DosAccess access, int *handle);
int dosRead(int handle, void *buffer, uint32_t count, uint32_t *got);
int dosSeek(int handle, uint32_t position);
int dosClose(int handle);

}  // namespace platform
