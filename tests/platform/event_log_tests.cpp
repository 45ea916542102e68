// SPDX-License-Identifier: GPL-3.0-or-later
// Strings in the event log: any byte a file can hold (a clip's or a word's
// name need not be UTF-8) is written as ASCII JSON and read back as that byte.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/event_log.h"
#include "platform/host.h"
#include "support/log_event.h"
#include "support/scratch.h"

namespace {

// Whether the tests' reader refuses the line: no event, and the test failed
// once with "bad log line" (the failure is caught here, not reported).
bool refused(const std::string &line) {
  ::testing::TestPartResultArray failures;
  bool parsed;
  {
    ::testing::ScopedFakeTestPartResultReporter catcher(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    parsed = testing_support::parseLogLine(line).has_value();
  }
  return !parsed && failures.size() == 1 &&
         std::string(failures.GetTestPartResult(0).message()).find("bad log line") !=
             std::string::npos;
}

TEST(EventLogStrings, EscapedAsAsciiJson) {
  const struct {
    const char *text, *json;
  } cases[] = {
      {"A", R"("A")"},
      {"", R"("")"},
      {"say \"hi\\\"", R"("say \"hi\\\"")"},
      {"\x01", R"("\u0001")"},
      {"\t\n", R"("\t\n")"},
      {"\x7f", R"("\u007f")"},
      {"caf\xe9", R"("caf\u00e9")"},
      {"\x80\xff", R"("\u0080\u00ff")"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(platform::LogFields({{"text", c.text}}).json(), std::string("\"text\":") + c.json)
        << c.json;
}

// Fields come out in the order given (not sorted by name), numbers as whole
// numbers of their own type and truth values as JSON's true and false.
TEST(EventLogStrings, FieldsInTheOrderGiven) {
  EXPECT_EQ(platform::LogFields().json(), "");
  const uint16_t bytes = 65535;
  const int16_t result = -32768;
  const int64_t ms = int64_t{1} << 40;
  EXPECT_EQ(platform::LogFields({{"name", std::string("WAYTOGO")},
                                 {"bytes", bytes},
                                 {"result", result},
                                 {"code", static_cast<unsigned char>('\xe9')},
                                 {"ms", ms},
                                 {"aborted", false},
                                 {"on", true}})
                .json(),
            R"("name":"WAYTOGO","bytes":65535,"result":-32768,"code":233,"ms":1099511627776,)"
            R"("aborted":false,"on":true)");
}

TEST(EventLogStrings, EveryByteReadsBackAsItself) {
  for (int b = 1; b < 256; ++b) {
    const std::string text = {'<', char(b), '>'};
    const auto e = testing_support::parseLogLine(
        R"({"t":0,"ev":"word",)" + platform::LogFields({{"text", text}}).json() + "}");
    ASSERT_TRUE(e) << b;
    EXPECT_EQ(e->str("text"), text) << b;
  }
}

// The tests' reader fails the test on a line the log must never hold, so a
// field written wrongly anywhere in the program is caught where it is logged.
TEST(EventLogStrings, TheReaderRefusesMalformedLines) {
  for (const char *line : {
           R"({"t":0,"ev":"tone","hz":})",          // no value
           R"({"t":0,"ev":"tone","hz":440)",        // not closed
           R"({"ev":"tone","t":0})",                // t not first
           R"({"t":"0","ev":"tone"})",              // t not a number
           R"({"t":0,"ev":"tone","hz":[440]})",     // not flat
           R"({"t":0,"ev":"tone","hz":440} junk)",  // after the object
       }) {
    EXPECT_TRUE(refused(line)) << line;
  }
  const auto e = testing_support::parseLogLine(R"({"t":1.5,"ev":"tone","hz":440,"on":true})");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->t, 1.5);
  EXPECT_EQ(e->line(), R"(tone "hz":440,"on":true)");
  EXPECT_EQ(e->num("hz"), 440);
  EXPECT_EQ(e->str("on"), "true");
}

// Times are milliseconds with the microseconds as three decimals, so that a
// reader sees the program's own clock exactly.
TEST(EventLogLines, TimeNameAndFieldsInOrder) {
  const testing_support::ScratchDir scratch("event-log");
  const std::string path = scratch.file("run.jsonl");
  platform::EventLog log;
  std::string error;
  ASSERT_TRUE(log.open(path, &error)) << error;
  log.write(0, "start", "");
  log.write(12005, "tone", R"("hz":440)");
  log.write(1500000, "clip", R"("name":"A","bytes":64)");
  log.write(7000250, "nosound", "");
  ASSERT_TRUE(log.close());
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "{\"t\":0,\"ev\":\"start\"}\n"
            "{\"t\":12.005,\"ev\":\"tone\",\"hz\":440}\n"
            "{\"t\":1500,\"ev\":\"clip\",\"name\":\"A\",\"bytes\":64}\n"
            "{\"t\":7000.250,\"ev\":\"nosound\"}\n");
}

}  // namespace
