// SPDX-License-Identifier: GPL-3.0-or-later
// The test that picks the data folder: a folder counts only when it holds the
// named file as a regular file, matched without regard to case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/dosfile.h"
#include "support/scratch.h"

namespace {

TEST(DataFolder, HoldsTheFileWhateverItsCase) {
  testing_support::ScratchDir dir("data-folder");
  std::ofstream(dir.file("BANGER.SLB")) << "x";
  std::filesystem::create_directory(dir.file("abcsong.slb"));
  std::ofstream(dir.file("alphabet.slb.bak")) << "x";

  EXPECT_TRUE(platform::folderHolds(dir.path(), "banger.slb"));
  EXPECT_TRUE(platform::folderHolds(dir.path() + "/", "Banger.Slb"));
  EXPECT_FALSE(platform::folderHolds(dir.path(), "abcsong.slb")) << "a folder is not a file";
  EXPECT_FALSE(platform::folderHolds(dir.path(), "alphabet.slb")) << "only the whole name matches";
  EXPECT_FALSE(platform::folderHolds(dir.file("missing"), "banger.slb"));
  EXPECT_FALSE(platform::folderHolds(dir.file("BANGER.SLB"), "banger.slb"))
      << "a file is no folder";
}

}  // namespace
