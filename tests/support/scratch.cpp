// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scratch.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace testing_support {

namespace {

std::string makeFolder(const std::string &prefix) {
  std::string pattern = (fs::temp_directory_path() / ("owl-" + prefix + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder like " + pattern);
  return pattern;
}

// The process-lifetime folders, removed at exit by their maker.
struct ProcessFolders {
  pid_t owner = getpid();
  std::vector<std::string> paths;
  ~ProcessFolders() {
    if (getpid() != owner) return;
    for (const auto &p : paths) removeFolder(p);
  }
};

ProcessFolders &processFolders() {
  static ProcessFolders folders;
  return folders;
}

}  // namespace

void removeFolder(const std::string &path) {
  std::error_code ec;
  for (auto &e : fs::recursive_directory_iterator(path, ec))
    fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path, ec);
}

ScratchDir::ScratchDir(const std::string &prefix) : path_(makeFolder(prefix)) {}

ScratchDir::~ScratchDir() {
  removeFolder(path_);
}

std::string processScratchDir(const std::string &prefix) {
  ProcessFolders &folders = processFolders();
  folders.paths.push_back(makeFolder(prefix));
  return folders.paths.back();
}

}  // namespace testing_support
