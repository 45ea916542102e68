// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/activity_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "platform/font8x8.h"
#include "platform/image_files.h"

namespace testing_support {

HeadlessRun runScript(const std::vector<std::string> &script, const std::vector<std::string> &extra,
                      const std::string &dataDir) {
  std::string keys;
  for (const auto &event : script) keys += (keys.empty() ? "" : ";") + event;
  std::vector<std::string> args = {"--keys", keys};
  bool seeded = false;
  for (const auto &a : extra) seeded = seeded || a == "--seed";
  if (!seeded) args.insert(args.end(), {"--seed", "7"});
  args.insert(args.end(), extra.begin(), extra.end());
  return runHeadless(args, dataDir);
}

std::vector<std::string> spacedKeys(const std::string &key, int count, int waitMs) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    out.push_back("wait " + std::to_string(waitMs));
    out.push_back("key " + key);
  }
  return out;
}

std::vector<std::string> clipsBetween(const HeadlessRun &run, size_t from, size_t to) {
  std::vector<std::string> out;
  for (size_t i = from; i < run.log.size() && i < to; ++i) {
    if (run.log[i].ev != "clip") continue;
    std::string name = run.log[i].str("name");
    for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name != "TTWELCOME") out.push_back(name);
  }
  return out;
}

std::vector<int> tonesBetween(const HeadlessRun &run, size_t from, size_t to) {
  std::vector<int> out;
  for (size_t i = from; i < to && i < run.log.size(); ++i)
    if (run.log[i].ev == "tone") out.push_back(run.log[i].num("hz"));
  return out;
}

std::vector<int> risingTones(int steps) {
  static const int table[10][2] = {{61, 81},   {124, 164}, {189, 249}, {256, 336}, {325, 425},
                                   {396, 516}, {469, 609}, {544, 704}, {621, 801}, {700, 900}};
  std::vector<int> out;
  for (int i = 0; i < steps; ++i) out.insert(out.end(), {table[i][0], table[i][1]});
  return out;
}

std::vector<int> keysRead(const HeadlessRun &run) {
  return fieldOf(run, "key", "code");
}

std::vector<size_t> indicesOf(const HeadlessRun &run, const std::string &ev) {
  std::vector<size_t> out;
  for (size_t i = 0; i < run.log.size(); ++i)
    if (run.log[i].ev == ev) out.push_back(i);
  return out;
}

std::vector<int> fieldOf(const HeadlessRun &run, const std::string &ev, const std::string &field) {
  std::vector<int> out;
  for (const auto &e : run.log)
    if (e.ev == ev) out.push_back(e.num(field));
  return out;
}

std::vector<std::string> libraryEvents(const HeadlessRun &run) {
  std::vector<std::string> out;
  for (const auto &e : run.log) {
    if (e.ev == "open") out.push_back("open " + e.str("file"));
    if (e.ev == "close") out.push_back("close");
  }
  return out;
}

bool showsText(const IndexedFrame &frame, int left, int top, const std::string &text, int size) {
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t *rows = platform::glyph8x8(static_cast<unsigned char>(text[i]));
    for (int y = 0; y < 8 * size; ++y) {
      for (int x = 0; x < 8 * size; ++x) {
        const int fx = left + static_cast<int>(i) * 8 * size + x, fy = top + y;
        if (fx < 0 || fy < 0 || fx >= frame.width || fy >= frame.height) return false;
        const bool stroke = rows[y / size] & (0x80 >> (x / size));
        if (stroke != (frame.at(fx, fy) != 0)) return false;
      }
    }
  }
  return true;
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

double contrastOfRgb(uint32_t a, uint32_t b) {
  const auto luminance = [](uint32_t rgb) {
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    double l = 0;
    for (int i = 0; i < 3; ++i) {
      const double c = ((rgb >> (16 - 8 * i)) & 255) / 255.0;
      l += weights[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return l;
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

ShownColours coloursShown(const std::string &png, int bx, int by, int x1, int y1, int x2, int y2) {
  platform::RgbImage image;
  std::string error;
  EXPECT_TRUE(platform::readPng(png, &image, &error)) << error;
  ShownColours shown;
  if (image.width == 0) return shown;
  const auto at = [&](int x, int y) {
    const uint8_t *p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
    return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  };
  shown.background = at(bx, by);
  std::set<uint32_t> others;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (at(x, y) != shown.background) others.insert(at(x, y));
  shown.others.assign(others.begin(), others.end());
  return shown;
}

}  // namespace testing_support
