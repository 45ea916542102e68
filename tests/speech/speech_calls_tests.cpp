// SPDX-License-Identifier: GPL-3.0-or-later
// The speech calls: what they play and log, and the fatal end of a failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/process.h"
#include "speech/slb_writer.h"
#include "speech/speech.h"
#include "speech/speech_buffers.h"
#include "speech_fixture_support.h"

namespace {

using namespace speech_test;

class SpeechCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("banger.slb", owl::buildSoundLibrary({{"THANKYOU", thankYou},
                                                    {"BYE", bye},
                                                    {std::string(40, 'W'), {7}},
                                                    {"Q\"U\\OTE", {8}}}));
    RawLibrary odd;
    const uint32_t at = odd.record({1}, 0, 2);
    odd.startDirectory();
    odd.entry("TYPE2", at);
    dir.write("odd.slb", odd.bytes);
  }
  void TearDown() override { owl::closeSoundLibrary(); }

  const Bytes thankYou = Bytes(300, 0xA5), bye = {0xF0, 0x0F, 0x00};
  ScratchDataDir dir;
  RecordingHost host;
};

TEST_F(SpeechCalls, SayPlaysTheClipAndLogsIt) {
  owl::openSoundLibrary("banger.slb");
  owl::sayClip("thankyou");
  owl::sayClip("bye");
  owl::sayClip("BYE");
  owl::sayClip(std::string(45, 'w').c_str());  // only the first 40 characters count
  owl::sayClip("q\"u\\ote");
  owl::closeSoundLibrary();
  EXPECT_EQ(owl::lastSpeechError, 0);

  ASSERT_EQ(host->played.size(), 5u);
  EXPECT_EQ(host->played[0], thankYou);
  EXPECT_EQ(host->played[1], bye);
  EXPECT_EQ(host->played[2], bye);
  EXPECT_EQ(host->played[3], Bytes{7});

  std::vector<std::string> lines;
  for (const auto &e : host->events) lines.push_back(e.line());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "open \"file\":\"banger.slb\",\"result\":0",
                       "clip \"name\":\"THANKYOU\",\"bytes\":300",
                       "clip \"name\":\"BYE\",\"bytes\":3",
                       "clip \"name\":\"BYE\",\"bytes\":3",
                       "clip \"name\":\"" + std::string(40, 'W') + "\",\"bytes\":1",
                       "clip \"name\":\"Q\\\"U\\\\OTE\",\"bytes\":1",
                       "close",
                   }));
}

// Library file names are not clip names: they are not cut to 40 characters.
// The name copies hold 64 characters; a longer name is cut there.
TEST_F(SpeechCalls, LibraryNamesOf41To64CharactersOpen) {
  for (size_t length : {41, 52, 64}) {
    const std::string name = std::string(length - 4, 'L') + ".slb";
    dir.write(name, owl::buildSoundLibrary({{"BYE", bye}}));
    owl::openSoundLibrary(name.c_str());
    owl::sayClip("bye");
    EXPECT_EQ(owl::lastSpeechError, 0) << length;
    EXPECT_EQ(host->played.back(), bye) << length;
    owl::closeSoundLibrary();
  }
  const std::string name65 = std::string(61, 'M') + ".slb";
  dir.write(name65, owl::buildSoundLibrary({{"BYE", bye}}));
  dir.write(name65.substr(0, 64), owl::buildSoundLibrary({{"BYE", thankYou}}));
  owl::openSoundLibrary(name65.c_str());
  owl::sayClip("bye");
  EXPECT_EQ(host->played.back(), thankYou) << "the name is cut to its first 64 characters";
}

TEST_F(SpeechCalls, CloseWithNothingOpenDoesNothing) {
  owl::closeSoundLibrary();
  owl::closeSoundLibrary();
  EXPECT_TRUE(host->played.empty());
}

TEST_F(SpeechCalls, BuffersAreAllocatedAndReleased) {
  ASSERT_TRUE(owl::allocateSpeechBuffers());
  ASSERT_NE(owl::packedBuffer, nullptr);
  ASSERT_NE(owl::sampleBuffer, nullptr);
  // Both buffers hold 65,534 bytes (ASan checks the last one is there).
  owl::packedBuffer[65533] = 1;
  owl::sampleBuffer[65533] = 1;
  owl::releaseSpeechBuffers();
  EXPECT_EQ(owl::packedBuffer, nullptr);
  EXPECT_EQ(owl::sampleBuffer, nullptr);
  // A say without the start-up allocation gets its buffers all the same.
  owl::openSoundLibrary("banger.slb");
  owl::sayClip("BYE");
  EXPECT_EQ(host->played.back(), bye);
  owl::releaseSpeechBuffers();
}

// The message of a fatal end: the classic line exactly, then one plain line.
std::string fatalMessageOf(void (*calls)()) {
  try {
    calls();
  } catch (const platform::FatalExit &fatal) {
    EXPECT_EQ(fatal.status, 1);
    return fatal.message;
  }
  ADD_FAILURE() << "no fatal end";
  return "";
}

TEST(SpeechFatal, TheCodeComesFirstOnALineOfItsOwn) {
  RecordingHost host;
  for (int code : {-1, -3, -7, 261, 2}) {
    try {
      owl::speechFatal(int16_t(code));
      ADD_FAILURE() << "speechFatal returned";
    } catch (const platform::FatalExit &fatal) {
      EXPECT_EQ(fatal.status, 1);
      const std::string first = "\n\nError " + std::to_string(code) + " \n";
      EXPECT_EQ(fatal.message.substr(0, first.size()), first);
      // One more line, and only one.
      const std::string rest = fatal.message.substr(first.size());
      EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 1) << rest;
      EXPECT_EQ(rest.back(), '\n');
    }
  }
}

struct FatalCase {
  const char *what;
  void (*calls)();
  int code;
  const char *lastEvent;  // the last event logged before the end ("" for none)
  const char *plainLine;  // after the code's line; DIR stands for the data folder
};
void PrintTo(const FatalCase &c, std::ostream *os) {
  *os << c.what;
}

class SpeechCallsFatal : public SpeechCalls, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(SpeechCallsFatal, EndsTheRunWithTheEngineCodeAndNamesTheLibraryAndFolder) {
  const FatalCase &c = GetParam();
  std::string expected = c.plainLine;
  for (size_t at; (at = expected.find("DIR")) != std::string::npos;)
    expected.replace(at, 3, dir.path());
  EXPECT_EQ(fatalMessageOf(c.calls),
            "\n\nError " + std::to_string(c.code) + " \n" + expected + "\n");
  EXPECT_EQ(host->events.empty() ? "" : host->events.back().line(), c.lastEvent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpeechCallsFatal,
    ::testing::Values(
        // The failing open is in the log before the end.
        FatalCase{"missinglibrary", [] { owl::openSoundLibrary("missing.slb"); }, -1,
                  "open \"file\":\"missing.slb\",\"result\":-1",
                  "Happy Owl could not open the sound library missing.slb in the folder DIR; "
                  "\"slbtool check DIR\" tells what is wrong."},
        FatalCase{"missingfolder", [] { owl::openSoundLibrary("nowhere/banger.slb"); }, 259,
                  "open \"file\":\"nowhere/banger.slb\",\"result\":259",
                  "Happy Owl could not open the sound library nowhere/banger.slb in the folder "
                  "DIR; \"slbtool check DIR\" tells what is wrong."},
        FatalCase{"missingclip",
                  [] {
                    owl::openSoundLibrary("banger.slb");
                    owl::sayClip("menuletter");
                  },
                  -3, "open \"file\":\"banger.slb\",\"result\":0",
                  "Happy Owl could not play the clip menuletter from the sound library banger.slb "
                  "in the folder DIR; \"slbtool check DIR\" tells what is wrong."},
        FatalCase{"afterclose",
                  [] {
                    owl::openSoundLibrary("banger.slb");
                    owl::closeSoundLibrary();
                    owl::sayClip("bye");
                  },
                  -1, "close",
                  "Happy Owl could not play the clip bye from the sound library banger.slb in "
                  "the folder DIR; \"slbtool check DIR\" tells what is wrong."},
        FatalCase{"recordtype2",
                  [] {
                    owl::openSoundLibrary("odd.slb");
                    owl::sayClip("type2");
                  },
                  -7, "open \"file\":\"odd.slb\",\"result\":0",
                  "Happy Owl could not play the clip type2 from the sound library odd.slb in the "
                  "folder DIR; \"slbtool check DIR\" tells what is wrong."}),
    [](const auto &info) { return std::string(info.param.what); });

}  // namespace
