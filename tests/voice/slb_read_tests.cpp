// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "slb_read.h"
#include "speech/slb_writer.h"

namespace {

// A library of one clip record with the given method and packed bytes.
std::vector<uint8_t> libraryWith(const std::string &name, int method,
                                 const std::vector<uint8_t> &packed) {
  std::vector<uint8_t> f;
  const std::string sig = "Corvaline Library\x1a";
  f.insert(f.end(), sig.begin(), sig.end());
  const uint32_t record = 22, directory = uint32_t(record + 12 + packed.size());
  for (int i = 0; i < 4; ++i) f.push_back(uint8_t(directory >> (8 * i)));
  const std::vector<uint8_t> head = {0,
                                     0,
                                     0,
                                     0,
                                     0xAA,
                                     0x55,
                                     1,
                                     uint8_t(method),
                                     uint8_t(packed.size()),
                                     uint8_t(packed.size() >> 8),
                                     0,
                                     0};
  f.insert(f.end(), head.begin(), head.end());
  f.insert(f.end(), packed.begin(), packed.end());
  f.push_back(0xBB);
  f.push_back(0x55);
  f.push_back(uint8_t(name.size()));
  f.insert(f.end(), name.begin(), name.end());
  for (int i = 0; i < 4; ++i) f.push_back(uint8_t(record >> (8 * i)));
  return f;
}

TEST(SlbRead, ExpandsEveryPackingMethod) {
  struct Case {
    int method;
    std::vector<uint8_t> packed, expanded;
  };
  const Case cases[] = {
      {0, {0x12, 0xFF}, {0x12, 0xFF}},
      {0, {}, {}},
      {1, {0x12, 0x85, 0x03, 0x7F}, {0x12, 0x05, 0x05, 0x05, 0x7F}},
      {1, {0x85, 0x00, 0x01}, {0x01}},
      {2, {0xE5, 0x00, 0x10, 0xE5, 0x04, 0xFF, 0x20}, {0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0x20}},
      {2, {0xE5, 0xE6, 0xE5, 0x07, 0xE5, 0xE6, 0x03, 0x00}, {0xE5, 0x07, 0x00, 0x00, 0x00}},
      {7, {0xE5, 0x00, 0xE5, 0x00, 0x33}, {}},
  };
  for (const Case &c : cases) {
    std::vector<voice::ReadClip> clips;
    std::string error;
    ASSERT_TRUE(voice::readSoundLibrary(libraryWith("X", c.method, c.packed), &clips, &error))
        << error;
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].samples, c.expanded) << "method " << c.method;
  }
}

TEST(SlbRead, RejectsMalformedLibraries) {
  std::vector<voice::ReadClip> clips;
  std::string error;
  std::vector<uint8_t> lowerCaseSignature = libraryWith("X", 0, {1});
  lowerCaseSignature[0] = 'c';
  const std::vector<std::vector<uint8_t>> bad = {
      {},
      lowerCaseSignature,
      libraryWith("X", 1, {0x12, 0x85}),                     // run without its count
      libraryWith("X", 2, {0xE5}),                           // marker cut short
      libraryWith("X", 2, {0xE5, 0x00, 0xE5}),               // run without count and value
      libraryWith("X", 1, std::vector<uint8_t>(600, 0xFF)),  // expands past 65,534 bytes
  };
  for (size_t i = 0; i < bad.size(); ++i)
    EXPECT_FALSE(voice::readSoundLibrary(bad[i], &clips, &error)) << "case " << i;
}

TEST(SlbRead, ReadsBackWhatTheLibraryWriterWrote) {
  std::vector<owl::SlbClip> clips = {
      {"A", {0xAA, 0xAA, 0xAA, 0xAA, 0x55, 0x0F}},
      {"EMPTY", {}},
      {"LONG", std::vector<uint8_t>(65534, 0xAA)},
  };
  for (int i = 0; i < 3000; ++i) clips[0].samples.push_back(uint8_t(i * 37));
  std::vector<voice::ReadClip> read;
  std::string error;
  ASSERT_TRUE(voice::readSoundLibrary(owl::buildSoundLibrary(clips), &read, &error)) << error;
  ASSERT_EQ(read.size(), clips.size());
  for (size_t i = 0; i < clips.size(); ++i) {
    EXPECT_EQ(read[i].name, clips[i].name);
    EXPECT_EQ(read[i].samples, clips[i].samples) << clips[i].name;
  }
}

}  // namespace
