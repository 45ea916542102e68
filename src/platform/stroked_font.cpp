// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/stroked_font.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace platform {

// The two Hershey files shipped in data/, built into the program (see the
// generated stroked_font_data.cpp).
extern const char kRomanJhf[];
extern const char kScriptJhf[];

namespace {

// A record's coordinates are letters counted from 'R'.
int unit(char c) {
  return c - 'R';
}

bool digitsOrSpaces(std::string_view s, int *value) {
  int v = 0;
  bool any = false;
  for (char c : s) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    any = true;
  }
  *value = v;
  return any;
}

}  // namespace

bool parseJhf(std::string_view text, std::vector<StrokeGlyph> *glyphs) {
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t eol = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, eol - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(' ') == std::string_view::npos) {  // blank line
      pos = eol + 1;
      continue;
    }
    // Columns 1-5 hold the glyph's number, 6-8 how many pairs follow: the
    // left and right edge, then the points, where " R" lifts the pen.
    int pairs = 0, number = 0;
    if (line.size() < 10 || !digitsOrSpaces(line.substr(0, 5), &number) ||
        !digitsOrSpaces(line.substr(5, 3), &pairs) || pairs < 1)
      return false;
    std::string chars(line.substr(8));
    pos = eol + 1;
    const size_t wanted = 2 * static_cast<size_t>(pairs);
    while (chars.size() < wanted && pos < text.size()) {  // the record goes on
      const size_t next = std::min(text.find('\n', pos), text.size());
      std::string_view more = text.substr(pos, next - pos);
      if (!more.empty() && more.back() == '\r') more.remove_suffix(1);
      chars += more;
      pos = next + 1;
    }
    if (chars.size() < wanted) return false;
    StrokeGlyph g;
    g.left = unit(chars[0]);
    g.right = unit(chars[1]);
    bool penUp = true;
    for (size_t i = 2; i < wanted; i += 2) {
      if (chars[i] == ' ' && chars[i + 1] == 'R') {
        penUp = true;
        continue;
      }
      if (penUp) g.strokes.emplace_back();
      penUp = false;
      g.strokes.back().push_back({unit(chars[i]), unit(chars[i + 1])});
    }
    glyphs->push_back(std::move(g));
  }
  return true;
}

StrokeScale StrokeScale::forSize(int s) {
  s = std::clamp(s, 1, 10);
  // The pen grows with the size, so that a letter of size 10 reads from
  // across a room; the capitals' 21 units then fill what is left of 7s.
  const double pen = std::max(1.0, 0.9 * s);
  return {pen, (7.0 * s - pen) / 21.0};
}

std::vector<GlyphRun> rasterizeGlyph(const StrokeGlyph &glyph, const StrokeScale &scale) {
  const double k = scale.pxPerUnit, r = scale.penPx / 2;
  struct Seg {
    double x0, y0, x1, y1;
  };
  std::vector<Seg> segs;
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  auto addSegment = [&](const StrokePoint &a, const StrokePoint &b) {
    const Seg s{(a.x - glyph.left) * k, (a.y + 12) * k + r, (b.x - glyph.left) * k,
                (b.y + 12) * k + r};
    segs.push_back(s);
    minX = std::min({minX, s.x0, s.x1});
    maxX = std::max({maxX, s.x0, s.x1});
    minY = std::min({minY, s.y0, s.y1});
    maxY = std::max({maxY, s.y0, s.y1});
  };
  for (const auto &stroke : glyph.strokes) {
    if (stroke.size() == 1) addSegment(stroke[0], stroke[0]);  // a dot
    for (size_t i = 0; i + 1 < stroke.size(); ++i) addSegment(stroke[i], stroke[i + 1]);
  }
  std::vector<GlyphRun> runs;
  if (segs.empty()) return runs;
  // A pixel is inked when its centre lies within the pen's radius of a
  // stroke: round ends and joints, the same width in every direction.
  const double r2 = r * r + 1e-9;
  const int px0 = static_cast<int>(std::floor(minX - r)),
            px1 = static_cast<int>(std::ceil(maxX + r));
  const int py0 = static_cast<int>(std::floor(minY - r)),
            py1 = static_cast<int>(std::ceil(maxY + r));
  for (int py = py0; py <= py1; ++py) {
    int runStart = 0;
    bool inRun = false;
    for (int px = px0; px <= px1 + 1; ++px) {
      bool ink = false;
      if (px <= px1) {
        const double cx = px + 0.5, cy = py + 0.5;
        for (const Seg &s : segs) {
          const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
          const double len2 = dx * dx + dy * dy;
          double t = len2 > 0 ? ((cx - s.x0) * dx + (cy - s.y0) * dy) / len2 : 0;
          t = std::clamp(t, 0.0, 1.0);
          const double ex = s.x0 + t * dx - cx, ey = s.y0 + t * dy - cy;
          if (ex * ex + ey * ey <= r2) {
            ink = true;
            break;
          }
        }
      }
      if (ink && !inRun) {
        runStart = px;
        inRun = true;
      } else if (!ink && inRun) {
        runs.push_back({static_cast<int16_t>(py), static_cast<int16_t>(runStart),
                        static_cast<int16_t>(px - 1)});
        inRun = false;
      }
    }
  }
  return runs;
}

const StrokeGlyph *strokedGlyph(StrokedFace face, unsigned char code) {
  static const auto load = [](const char *text) {
    std::vector<StrokeGlyph> glyphs;
    parseJhf(text, &glyphs);
    return glyphs;
  };
  static const std::vector<StrokeGlyph> roman = load(kRomanJhf), script = load(kScriptJhf);
  const std::vector<StrokeGlyph> &glyphs = face == StrokedFace::Roman ? roman : script;
  // The files hold the codes from 32 (the space) upwards, in order.
  if (code < 32 || static_cast<size_t>(code - 32) >= glyphs.size()) return nullptr;
  return &glyphs[code - 32];
}

const std::vector<GlyphRun> *strokedGlyphRuns(StrokedFace face, unsigned char code, int s) {
  const StrokeGlyph *glyph = strokedGlyph(face, code);
  if (!glyph) return nullptr;
  s = std::clamp(s, 1, 10);
  // The mirror patterns draw the same letter thousands of times: each glyph
  // is turned into pixels once per size.
  static std::optional<std::vector<GlyphRun>> made[2][10][256];
  auto &slot = made[face == StrokedFace::Roman ? 0 : 1][s - 1][code];
  if (!slot) slot = rasterizeGlyph(*glyph, StrokeScale::forSize(s));
  return &*slot;
}

}  // namespace platform
