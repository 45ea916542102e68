// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image_files.h"

#include <png.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/whole_file.h"

namespace platform {

namespace {

bool failWith(std::string *error, const std::string &message) {
  if (error) *error = message;
  return false;
}

struct FileCloser {
  void operator()(std::FILE *f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Reads one whitespace-separated number of a PNM header, skipping comments.
bool readHeaderNumber(std::FILE *f, long *out) {
  int c = std::fgetc(f);
  for (;;) {
    while (c != EOF && std::isspace(c)) c = std::fgetc(f);
    if (c != '#') break;
    while (c != EOF && c != '\n') c = std::fgetc(f);
  }
  if (c == EOF || !std::isdigit(c)) return false;
  long v = 0;
  while (c != EOF && std::isdigit(c)) {
    v = v * 10 + (c - '0');
    if (v > 1000000) return false;
    c = std::fgetc(f);
  }
  *out = v;
  // The single whitespace character after the last header number is consumed
  // here; the caller reads the raster right after it.
  return c != EOF && std::isspace(c);
}

}  // namespace

bool writePng(const std::string &path, const RgbImage &image, std::string *error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3)
    return failWith(error, "no image to write to " + path);
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  if (!writeWholeFile(path, [&](std::FILE *f) {
        return png_image_write_to_stdio(&png, f, 0, image.rgb.data(), 0, nullptr) != 0 &&
               std::fflush(f) == 0 && !std::ferror(f);
      }))
    return failWith(error, "cannot write " + path + ": " +
                               (png.message[0] ? png.message : writeErrorText(errno)));
  return true;
}

bool readPng(const std::string &path, RgbImage *image, std::string *error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str()))
    return failWith(error, "cannot read " + path + ": " + png.message);
  png.format = PNG_FORMAT_RGB;
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  image->rgb.assign(PNG_IMAGE_SIZE(png), 0);
  if (!png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr)) {
    std::string message = png.message;
    png_image_free(&png);
    return failWith(error, "cannot read " + path + ": " + message);
  }
  return true;
}

bool writePgm(const std::string &path, const GreyImage &image, std::string *error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.grey.size() != static_cast<size_t>(image.width) * image.height)
    return failWith(error, "no image to write to " + path);
  const bool written = writeWholeFile(path, [&](std::FILE *f) {
    std::fprintf(f, "P5\n%d %d\n255\n", image.width, image.height);
    return std::fwrite(image.grey.data(), 1, image.grey.size(), f) == image.grey.size() &&
           std::fflush(f) == 0 && !std::ferror(f);
  });
  if (!written) return failWith(error, "cannot write " + path + ": " + writeErrorText(errno));
  return true;
}

bool readPgm(const std::string &path, GreyImage *image, std::string *error) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return failWith(error, "cannot read " + path + ": " + std::strerror(errno));
  long w = 0, h = 0, maxval = 0;
  if (std::fgetc(f.get()) != 'P' || std::fgetc(f.get()) != '5' || !readHeaderNumber(f.get(), &w) ||
      !readHeaderNumber(f.get(), &h) || !readHeaderNumber(f.get(), &maxval) || w <= 0 || h <= 0 ||
      maxval <= 0 || maxval > 255)
    return failWith(error, path + " is not a binary 8-bit PGM");
  image->width = static_cast<int>(w);
  image->height = static_cast<int>(h);
  image->grey.assign(static_cast<size_t>(w) * h, 0);
  if (std::fread(image->grey.data(), 1, image->grey.size(), f.get()) != image->grey.size())
    return failWith(error, path + " is cut short");
  return true;
}

}  // namespace platform
