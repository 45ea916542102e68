// SPDX-License-Identifier: GPL-3.0-or-later
// Image files the headless host writes and tests read back: 8-bit RGB PNG
// (the screen as the display shows it) and binary 8-bit PGM (the stored
// pixel values as grey levels).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3 bytes, rows top to bottom
};

struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> grey;  // width * height bytes
};

// Each returns false and sets *error (when given) on failure.
bool writePng(const std::string &path, const RgbImage &image, std::string *error);
bool readPng(const std::string &path, RgbImage *image,
             std::string *error);  // any PNG, as 8-bit RGB
bool writePgm(const std::string &path, const GreyImage &image,
              std::string *error);                                            // P5, maxval 255
bool readPgm(const std::string &path, GreyImage *image, std::string *error);  // P5, maxval <= 255

}  // namespace platform
