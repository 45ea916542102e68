// SPDX-License-Identifier: GPL-3.0-or-later
// Folders for test files under the temporary directory. Every one is removed
// with its contents, so a test run leaves the temporary directory as it
// found it.
#pragma once

#include <string>

namespace testing_support {

// A fresh folder, owl-PREFIX-XXXXXX, removed when the object goes (with
// any permissions a test took away given back first).
class ScratchDir {
 public:
  explicit ScratchDir(const std::string &prefix = "test");
  ~ScratchDir();
  ScratchDir(const ScratchDir &) = delete;
  ScratchDir &operator=(const ScratchDir &) = delete;
  const std::string &path() const { return path_; }
  // path()/name
  std::string file(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A fresh folder that lasts until the test process ends, then is removed
// (by the process that made it, not by a forked child). For data made once
// and shared by the tests of one process.
std::string processScratchDir(const std::string &prefix);

// Removes a folder and its contents, giving back permissions first.
void removeFolder(const std::string &path);

}  // namespace testing_support
