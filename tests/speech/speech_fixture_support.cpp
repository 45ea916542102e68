// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech_fixture_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/dosfile.h"

namespace fs = std::filesystem;

namespace speech_test {

ScratchDataDir::ScratchDataDir() : ScratchDir("speech") {
  platform::setDataDir(path());
}

void ScratchDataDir::write(const std::string &name, const Bytes &bytes) const {
  const fs::path p = fs::path(path()) / name;
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + p.string());
}

namespace {
void put16(Bytes &b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put32(Bytes &b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
}  // namespace

RawLibrary::RawLibrary() {
  const char *sig = "Corvaline Library\x1A";
  bytes.assign(sig, sig + 18);
  put32(bytes, 0);
}

uint32_t RawLibrary::record(const Bytes &packed, uint8_t method, uint8_t type, uint16_t signature) {
  const uint32_t at = uint32_t(bytes.size());
  put32(bytes, 0xDEADBEEF);  // not interpreted: any value must do
  put16(bytes, signature);
  bytes.push_back(type);
  bytes.push_back(method);
  put16(bytes, uint32_t(packed.size()));
  put16(bytes, 0xBEEF);
  bytes.insert(bytes.end(), packed.begin(), packed.end());
  return at;
}

uint32_t RawLibrary::recordClaiming(uint16_t p, const Bytes &follow, uint8_t method) {
  const uint32_t at = record(follow, method);
  bytes[at + 8] = uint8_t(p);
  bytes[at + 9] = uint8_t(p >> 8);
  return at;
}

void RawLibrary::startDirectory() {
  const uint32_t d = uint32_t(bytes.size());
  for (int i = 0; i < 4; ++i) bytes[18 + i] = uint8_t(d >> (8 * i));
}

void RawLibrary::entry(const std::string &name, uint32_t position, uint16_t marker) {
  put16(bytes, marker);
  bytes.push_back(uint8_t(name.size()));
  bytes.insert(bytes.end(), name.begin(), name.end());
  put32(bytes, position);
}

}  // namespace speech_test
