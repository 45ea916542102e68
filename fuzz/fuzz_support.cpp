// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fuzz {

namespace {

// Kept for the whole run (never destroyed), so that the removal at exit
// still finds the name.
const std::string *makeScratch() {
  const char *tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/happyowl-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data())) broken("cannot make a scratch folder");
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(scratchDir(), ec);
  });
  return new std::string(pattern);
}

}  // namespace

const std::string &scratchDir() {
  static const std::string *const dir = makeScratch();
  return *dir;
}

std::string writeScratch(const std::string &name, const uint8_t *data, size_t size) {
  const std::string path = scratchDir() + "/" + name;
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) broken("cannot write a scratch file");
  if (size && std::fwrite(data, 1, size, f) != size) broken("cannot write a scratch file");
  std::fclose(f);
  return path;
}

void broken(const char *what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

}  // namespace fuzz
