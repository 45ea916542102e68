// The speech calls: what they play and log, and the fatal end of a failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "speech/slb_writer.h"
#include "speech/speech.h"
#include "speech/speech_buffers.h"
#include "speech_fixture_support.h"

namespace {

using namespace speech_test;

// Writes its log to standard error as "ev fields" lines, so that a death
// test sees the log and the message of the process that ended.
class StderrLogHost : public RecordingHost {
 public:
  void logEvent(const char *ev, const std::string &fields) override {
    std::fprintf(stderr, "%s %s\n", ev, fields.c_str());
  }
};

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
  HostScope scope{&host};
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

  ASSERT_EQ(host.played.size(), 5u);
  EXPECT_EQ(host.played[0], thankYou);
  EXPECT_EQ(host.played[1], bye);
  EXPECT_EQ(host.played[2], bye);
  EXPECT_EQ(host.played[3], Bytes{7});

  std::vector<std::string> lines;
  for (const auto &e : host.log) lines.push_back(e.ev + " " + e.fields);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "open \"file\":\"banger.slb\",\"result\":0",
                       "clip \"name\":\"THANKYOU\",\"bytes\":300",
                       "clip \"name\":\"BYE\",\"bytes\":3",
                       "clip \"name\":\"BYE\",\"bytes\":3",
                       "clip \"name\":\"" + std::string(40, 'W') + "\",\"bytes\":1",
                       "clip \"name\":\"Q\\\"U\\\\OTE\",\"bytes\":1",
                       "close ",
                   }));
}

TEST_F(SpeechCalls, CloseWithNothingOpenDoesNothing) {
  owl::closeSoundLibrary();
  owl::closeSoundLibrary();
  EXPECT_TRUE(host.played.empty());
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
  EXPECT_EQ(host.played.back(), bye);
  owl::releaseSpeechBuffers();
}

TEST(SpeechFatal, PrintsTheCodeOnStandardOutputAndEndsWithStatus1) {
  RecordingHost host;
  HostScope scope(&host);
  for (int code : {-1, -3, -7, 261, 2}) {
    EXPECT_EXIT(
        {
          dup2(2, 1);  // standard output into what the death test reads
          owl::speechFatal(int16_t(code));
        },
        ::testing::ExitedWithCode(1), "^\n\nError " + std::to_string(code) + " \n$");
  }
}

struct FatalCase {
  const char *what;
  void (*calls)();
  const char *expected;  // the log and the message, as the ended process left them
};
void PrintTo(const FatalCase &c, std::ostream *os) {
  *os << c.what;
}

class SpeechCallsFatal : public SpeechCalls, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(SpeechCallsFatal, EndsTheProgramWithTheEngineCode) {
  StderrLogHost logger;
  platform::setHost(&logger);
  EXPECT_EXIT(
      {
        dup2(2, 1);
        GetParam().calls();
      },
      ::testing::ExitedWithCode(1), GetParam().expected);
  platform::setHost(&host);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpeechCallsFatal,
    ::testing::Values(
        // The failing open is in the log before the message.
        FatalCase{"missinglibrary", [] { owl::openSoundLibrary("missing.slb"); },
                  "^open \"file\":\"missing.slb\",\"result\":-1\n\n\nError -1 \n$"},
        FatalCase{"missingfolder", [] { owl::openSoundLibrary("nowhere/banger.slb"); },
                  "^open \"file\":\"nowhere/banger.slb\",\"result\":259\n\n\nError 259 \n$"},
        FatalCase{"missingclip",
                  [] {
                    owl::openSoundLibrary("banger.slb");
                    owl::sayClip("menuletter");
                  },
                  "\n\n\nError -3 \n$"},
        FatalCase{"noLibraryOpen", [] { owl::sayClip("bye"); }, "^\n\nError -1 \n$"},
        FatalCase{"afterclose",
                  [] {
                    owl::openSoundLibrary("banger.slb");
                    owl::closeSoundLibrary();
                    owl::sayClip("bye");
                  },
                  "close \n\n\nError -1 \n$"},
        FatalCase{"recordtype2",
                  [] {
                    owl::openSoundLibrary("odd.slb");
                    owl::sayClip("type2");
                  },
                  "\"result\":0\n\n\nError -7 \n$"}),
    [](const auto &info) { return std::string(info.param.what); });

}  // namespace
