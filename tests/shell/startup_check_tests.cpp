// SPDX-License-Identifier: GPL-3.0-or-later
// The sound libraries checked at start-up: a missing, cut-short or damaged
// library ends the run before the menu with the message of the failed open
// or clip and status 1, whichever game would have needed it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "speech/clip_catalog.h"
#include "speech/slb_writer.h"
#include "support/headless_run.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;
using testing_support::HeadlessRun;
using testing_support::runHeadless;

// The quiet libraries, one of them replaced by bytes of the case's own.
void writeData(const std::string &dir, const std::string &library, const std::string &bytes) {
  for (const auto &e : fs::directory_iterator(testing_support::quietDataDir()))
    fs::copy_file(e.path(), fs::path(dir) / e.path().filename());
  if (library.empty()) return;
  fs::remove(fs::path(dir) / library);
  if (bytes == "missing") return;
  std::ofstream(fs::path(dir) / library, std::ios::binary) << bytes;
}

std::string fileOf(const std::string &dir, const std::string &name) {
  std::ifstream in(fs::path(dir) / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(StartUpCheck, ADamagedLibraryEndsTheRunBeforeTheMenu) {
  const std::string quiet = testing_support::quietDataDir();
  const std::string alphabet = fileOf(quiet, "alphabet.slb");
  // Every catalog clip of banger.slb one sample byte long: no speech at all.
  std::vector<owl::SlbClip> tiny;
  for (const auto &name : owl::clipCatalog()[0].clips) tiny.push_back({name, {0xAA}});
  const auto tinyBytes = owl::buildSoundLibrary(tiny);
  const struct {
    const char *name;
    std::string library, bytes;
    std::string says;
  } cases[] = {
      {"missing", "abcsong.slb", "missing",
       "Error -1 \nHappy Owl could not open the sound "
       "library abcsong.slb in the folder "},
      {"cut short", "alphabet.slb", alphabet.substr(0, alphabet.size() / 2),
       "Error -3 \nHappy Owl could not play the clip "},
      {"too short", "banger.slb", std::string(tinyBytes.begin(), tinyBytes.end()),
       "Error -3 \nHappy Owl could not play the clip TTWELCOME from the sound library "
       "banger.slb in the folder "},
  };
  for (const auto &c : cases) {
    const testing_support::ScratchDir data("startup-check");
    writeData(data.path(), c.library, c.bytes);
    // The child would pick Say the alphabet (alphabet.slb) and the ABC song.
    const HeadlessRun run = runHeadless({"--keys", "key c;wait 3000;key esc;key b"}, data.path());
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << c.name << ": " << run.output;
    EXPECT_NE(run.output.find("\"slbtool check " + data.path() + "\" tells what is wrong."),
              std::string::npos)
        << c.name << ": " << run.output;
    // Nothing was said and no key read: the menu never came.
    EXPECT_TRUE(run.clips().empty()) << c.name;
    EXPECT_TRUE(run.events("key").empty()) << c.name;
  }
}

// words1.lib is not checked: a parent may not use the word games, which
// say that it is missing when they start.
TEST(StartUpCheck, AMissingWordFileDoesNotStopTheStart) {
  const testing_support::ScratchDir data("startup-words");
  writeData(data.path(), "", "");
  ASSERT_FALSE(fs::exists(fs::path(data.path()) / "words1.lib"));
  const HeadlessRun run = runHeadless({"--keys", "key z;wait 500;key esc;key y"}, data.path());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(run.clips().empty());
}

}  // namespace
