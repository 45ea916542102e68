// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets share: a scratch folder for the inputs that must be
// files, removed when the fuzzer ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// A folder of our own under $TMPDIR (or /tmp), made on first use.
const std::string &scratchDir();

// Writes the bytes to scratchDir()/name and returns the path.
std::string writeScratch(const std::string &name, const uint8_t *data, size_t size);

// Stops the run with a message when an invariant of the reader's result does
// not hold (libFuzzer then keeps the input as a crash).
[[noreturn]] void broken(const char *what);

}  // namespace fuzz
