// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/font8x8.h"

#include <array>

namespace platform {

namespace {

// Each glyph is drawn as eight rows of eight cells, 'X' for a set pixel and
// '.' for a clear one, in the classic PC look: strokes two pixels wide, the
// rightmost column and the bottom row left free as spacing (only descenders
// use the bottom row).
struct GlyphArt {
  unsigned char code;
  const char *rows[8];
};

// clang-format off
constexpr GlyphArt kArt[] = {
    // Picture characters the activities draw.
    {1, {".XXXXXX.", "X......X", "X.X..X.X", "X......X", "X.XXXX.X", "X..XX..X", "X......X", ".XXXXXX."}},  // smiling face
    {2, {".XXXXXX.", "XXXXXXXX", "XX.XX.XX", "XXXXXXXX", "XX....XX", "XXX..XXX", "XXXXXXXX", ".XXXXXX."}},  // face, inverse
    {3, {".XX.XX..", "XXXXXXX.", "XXXXXXX.", "XXXXXXX.", ".XXXXX..", "..XXX...", "...X....", "........"}},  // heart
    {4, {"...X....", "..XXX...", ".XXXXX..", "XXXXXXX.", ".XXXXX..", "..XXX...", "...X....", "........"}},  // diamond
    {5, {"..XXX...", ".XXXXX..", "..XXX...", "XXXXXXX.", "XXXXXXX.", "X.XXX.X.", "..XXX...", ".XXXXX.."}},  // club
    {6, {"...X....", "..XXX...", ".XXXXX..", "XXXXXXX.", "XXXXXXX.", ".X.X.X..", "..XXX...", ".XXXXX.."}},  // spade
    {16, {"X.......", "XXX.....", "XXXXX...", "XXXXXXX.", "XXXXX...", "XXX.....", "X.......", "........"}},  // right-pointing triangle
    {17, {"......X.", "....XXX.", "..XXXXX.", "XXXXXXX.", "..XXXXX.", "....XXX.", "......X.", "........"}},  // left-pointing triangle
    {24, {"..XX....", ".XXXX...", "XXXXXX..", "..XX....", "..XX....", "..XX....", "..XX....", "........"}},  // up arrow
    {25, {"..XX....", "..XX....", "..XX....", "..XX....", "XXXXXX..", ".XXXX...", "..XX....", "........"}},  // down arrow
    {26, {"........", "...XX...", "....XX..", "XXXXXXX.", "....XX..", "...XX...", "........", "........"}},  // right arrow
    {27, {"........", "..XX....", ".XX.....", "XXXXXXX.", ".XX.....", "..XX....", "........", "........"}},  // left arrow
    {30, {"........", "...X....", "..XXX...", ".XXXXX..", "XXXXXXX.", "XXXXXXX.", "........", "........"}},  // up triangle
    {31, {"........", "XXXXXXX.", "XXXXXXX.", ".XXXXX..", "..XXX...", "...X....", "........", "........"}},  // down triangle
    {219, {"XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX"}},  // full block

    // Printable ASCII.
    {' ', {"........", "........", "........", "........", "........", "........", "........", "........"}},
    {'!', {"..XX....", ".XXXX...", ".XXXX...", "..XX....", "..XX....", "........", "..XX....", "........"}},
    {'"', {".XX..XX.", ".XX..XX.", "..X...X.", "........", "........", "........", "........", "........"}},
    {'#', {".XX.XX..", ".XX.XX..", "XXXXXXX.", ".XX.XX..", "XXXXXXX.", ".XX.XX..", ".XX.XX..", "........"}},
    {'$', {"..XX....", ".XXXXX..", "XX......", ".XXXX...", ".....XX.", "XXXXXX..", "..XX....", "........"}},
    {'%', {"........", "XX...XX.", "XX..XX..", "...XX...", "..XX....", ".XX..XX.", "XX...XX.", "........"}},
    {'&', {"..XXX...", ".XX.XX..", "..XXX...", ".XXX.XX.", "XX.XXX..", "XX..XX..", ".XXX.XX.", "........"}},
    {'\'', {"..XX....", "..XX....", ".XX.....", "........", "........", "........", "........", "........"}},
    {'(', {"....XX..", "...XX...", "..XX....", "..XX....", "..XX....", "...XX...", "....XX..", "........"}},
    {')', {".XX.....", "..XX....", "...XX...", "...XX...", "...XX...", "..XX....", ".XX.....", "........"}},
    {'*', {"........", ".XX..XX.", "..XXXX..", "XXXXXXXX", "..XXXX..", ".XX..XX.", "........", "........"}},
    {'+', {"........", "..XX....", "..XX....", "XXXXXX..", "..XX....", "..XX....", "........", "........"}},
    {',', {"........", "........", "........", "........", "........", "..XX....", "..XX....", ".XX....."}},
    {'-', {"........", "........", "........", "XXXXXX..", "........", "........", "........", "........"}},
    {'.', {"........", "........", "........", "........", "........", "..XX....", "..XX....", "........"}},
    {'/', {".....XX.", "....XX..", "...XX...", "..XX....", ".XX.....", "XX......", "X.......", "........"}},
    {'0', {".XXXXX..", "XX...XX.", "XX..XXX.", "XX.XXXX.", "XXXX.XX.", "XXX..XX.", ".XXXXX..", "........"}},
    {'1', {"..XX....", ".XXX....", "..XX....", "..XX....", "..XX....", "..XX....", "XXXXXX..", "........"}},
    {'2', {".XXXX...", "XX..XX..", "....XX..", "..XXX...", ".XX.....", "XX..XX..", "XXXXXX..", "........"}},
    {'3', {".XXXX...", "XX..XX..", "....XX..", "..XXX...", "....XX..", "XX..XX..", ".XXXX...", "........"}},
    {'4', {"...XXX..", "..XXXX..", ".XX.XX..", "XX..XX..", "XXXXXXX.", "....XX..", "...XXXX.", "........"}},
    {'5', {"XXXXXX..", "XX......", "XXXXX...", "....XX..", "....XX..", "XX..XX..", ".XXXX...", "........"}},
    {'6', {"..XXX...", ".XX.....", "XX......", "XXXXX...", "XX..XX..", "XX..XX..", ".XXXX...", "........"}},
    {'7', {"XXXXXX..", "XX..XX..", "....XX..", "...XX...", "..XX....", "..XX....", "..XX....", "........"}},
    {'8', {".XXXX...", "XX..XX..", "XX..XX..", ".XXXX...", "XX..XX..", "XX..XX..", ".XXXX...", "........"}},
    {'9', {".XXXX...", "XX..XX..", "XX..XX..", ".XXXXX..", "....XX..", "...XX...", ".XXX....", "........"}},
    {':', {"........", "..XX....", "..XX....", "........", "........", "..XX....", "..XX....", "........"}},
    {';', {"........", "..XX....", "..XX....", "........", "........", "..XX....", "..XX....", ".XX....."}},
    {'<', {"...XX...", "..XX....", ".XX.....", "XX......", ".XX.....", "..XX....", "...XX...", "........"}},
    {'=', {"........", "........", "XXXXXX..", "........", "........", "XXXXXX..", "........", "........"}},
    {'>', {".XX.....", "..XX....", "...XX...", "....XX..", "...XX...", "..XX....", ".XX.....", "........"}},
    {'?', {".XXXX...", "XX..XX..", "....XX..", "...XX...", "..XX....", "........", "..XX....", "........"}},
    {'@', {".XXXXX..", "XX...XX.", "XX.XXXX.", "XX.XXXX.", "XX.XXX..", "XX......", ".XXXX...", "........"}},
    {'A', {"..XX....", ".XXXX...", "XX..XX..", "XX..XX..", "XXXXXX..", "XX..XX..", "XX..XX..", "........"}},
    {'B', {"XXXXXX..", ".XX..XX.", ".XX..XX.", ".XXXXX..", ".XX..XX.", ".XX..XX.", "XXXXXX..", "........"}},
    {'C', {"..XXXX..", ".XX..XX.", "XX......", "XX......", "XX......", ".XX..XX.", "..XXXX..", "........"}},
    {'D', {"XXXXX...", ".XX.XX..", ".XX..XX.", ".XX..XX.", ".XX..XX.", ".XX.XX..", "XXXXX...", "........"}},
    {'E', {"XXXXXXX.", ".XX...X.", ".XX.X...", ".XXXX...", ".XX.X...", ".XX...X.", "XXXXXXX.", "........"}},
    {'F', {"XXXXXXX.", ".XX...X.", ".XX.X...", ".XXXX...", ".XX.X...", ".XX.....", "XXXX....", "........"}},
    {'G', {"..XXXX..", ".XX..XX.", "XX......", "XX......", "XX..XXX.", ".XX..XX.", "..XXXXX.", "........"}},
    {'H', {"XX..XX..", "XX..XX..", "XX..XX..", "XXXXXX..", "XX..XX..", "XX..XX..", "XX..XX..", "........"}},
    {'I', {".XXXX...", "..XX....", "..XX....", "..XX....", "..XX....", "..XX....", ".XXXX...", "........"}},
    {'J', {"...XXXX.", "....XX..", "....XX..", "....XX..", "XX..XX..", "XX..XX..", ".XXXX...", "........"}},
    {'K', {"XXX..XX.", ".XX..XX.", ".XX.XX..", ".XXXX...", ".XX.XX..", ".XX..XX.", "XXX..XX.", "........"}},
    {'L', {"XXXX....", ".XX.....", ".XX.....", ".XX.....", ".XX...X.", ".XX..XX.", "XXXXXXX.", "........"}},
    {'M', {"XX...XX.", "XXX.XXX.", "XXXXXXX.", "XXXXXXX.", "XX.X.XX.", "XX...XX.", "XX...XX.", "........"}},
    {'N', {"XX...XX.", "XXX..XX.", "XXXX.XX.", "XX.XXXX.", "XX..XXX.", "XX...XX.", "XX...XX.", "........"}},
    {'O', {"..XXX...", ".XX.XX..", "XX...XX.", "XX...XX.", "XX...XX.", ".XX.XX..", "..XXX...", "........"}},
    {'P', {"XXXXXX..", ".XX..XX.", ".XX..XX.", ".XXXXX..", ".XX.....", ".XX.....", "XXXX....", "........"}},
    {'Q', {".XXXX...", "XX..XX..", "XX..XX..", "XX..XX..", "XX.XXX..", ".XXXX...", "...XXX..", "........"}},
    {'R', {"XXXXXX..", ".XX..XX.", ".XX..XX.", ".XXXXX..", ".XX.XX..", ".XX..XX.", "XXX..XX.", "........"}},
    {'S', {".XXXX...", "XX..XX..", "XXX.....", ".XXX....", "...XXX..", "XX..XX..", ".XXXX...", "........"}},
    {'T', {"XXXXXX..", "X.XX.X..", "..XX....", "..XX....", "..XX....", "..XX....", ".XXXX...", "........"}},
    {'U', {"XX..XX..", "XX..XX..", "XX..XX..", "XX..XX..", "XX..XX..", "XX..XX..", "XXXXXX..", "........"}},
    {'V', {"XX..XX..", "XX..XX..", "XX..XX..", "XX..XX..", "XX..XX..", ".XXXX...", "..XX....", "........"}},
    {'W', {"XX...XX.", "XX...XX.", "XX...XX.", "XX.X.XX.", "XXXXXXX.", "XXX.XXX.", "XX...XX.", "........"}},
    {'X', {"XX...XX.", "XX...XX.", ".XX.XX..", "..XXX...", ".XX.XX..", "XX...XX.", "XX...XX.", "........"}},
    {'Y', {"XX..XX..", "XX..XX..", "XX..XX..", ".XXXX...", "..XX....", "..XX....", ".XXXX...", "........"}},
    {'Z', {"XXXXXXX.", "XX...XX.", "X...XX..", "...XX...", "..XX..X.", ".XX..XX.", "XXXXXXX.", "........"}},
    {'[', {".XXXX...", ".XX.....", ".XX.....", ".XX.....", ".XX.....", ".XX.....", ".XXXX...", "........"}},
    {'\\', {"XX......", ".XX.....", "..XX....", "...XX...", "....XX..", ".....XX.", "......X.", "........"}},
    {']', {".XXXX...", "...XX...", "...XX...", "...XX...", "...XX...", "...XX...", ".XXXX...", "........"}},
    {'^', {"...X....", "..XXX...", ".XX.XX..", "XX...XX.", "........", "........", "........", "........"}},
    {'_', {"........", "........", "........", "........", "........", "........", "........", "XXXXXXXX"}},
    {'`', {"..XX....", "..XX....", "...XX...", "........", "........", "........", "........", "........"}},
    {'a', {"........", "........", ".XXXX...", "....XX..", ".XXXXX..", "XX..XX..", ".XXX.XX.", "........"}},
    {'b', {"XXX.....", ".XX.....", ".XX.....", ".XXXXX..", ".XX..XX.", ".XX..XX.", "XX.XXX..", "........"}},
    {'c', {"........", "........", ".XXXX...", "XX..XX..", "XX......", "XX..XX..", ".XXXX...", "........"}},
    {'d', {"...XXX..", "....XX..", "....XX..", ".XXXXX..", "XX..XX..", "XX..XX..", ".XXX.XX.", "........"}},
    {'e', {"........", "........", ".XXXX...", "XX..XX..", "XXXXXX..", "XX......", ".XXXX...", "........"}},
    {'f', {"..XXX...", ".XX.XX..", ".XX.....", "XXXX....", ".XX.....", ".XX.....", "XXXX....", "........"}},
    {'g', {"........", "........", ".XXX.XX.", "XX..XX..", "XX..XX..", ".XXXXX..", "....XX..", "XXXXX..."}},
    {'h', {"XXX.....", ".XX.....", ".XX.XX..", ".XXX.XX.", ".XX..XX.", ".XX..XX.", "XXX..XX.", "........"}},
    {'i', {"..XX....", "........", ".XXX....", "..XX....", "..XX....", "..XX....", ".XXXX...", "........"}},
    {'j', {"....XX..", "........", "....XX..", "....XX..", "....XX..", "XX..XX..", "XX..XX..", ".XXXX..."}},
    {'k', {"XXX.....", ".XX.....", ".XX..XX.", ".XX.XX..", ".XXXX...", ".XX.XX..", "XXX..XX.", "........"}},
    {'l', {".XXX....", "..XX....", "..XX....", "..XX....", "..XX....", "..XX....", ".XXXX...", "........"}},
    {'m', {"........", "........", "XX..XX..", "XXXXXXX.", "XXXXXXX.", "XX.X.XX.", "XX...XX.", "........"}},
    {'n', {"........", "........", "XXXXX...", "XX..XX..", "XX..XX..", "XX..XX..", "XX..XX..", "........"}},
    {'o', {"........", "........", ".XXXX...", "XX..XX..", "XX..XX..", "XX..XX..", ".XXXX...", "........"}},
    {'p', {"........", "........", "XX.XXX..", ".XX..XX.", ".XX..XX.", ".XXXXX..", ".XX.....", "XXXX...."}},
    {'q', {"........", "........", ".XXX.XX.", "XX..XX..", "XX..XX..", ".XXXXX..", "....XX..", "...XXXX."}},
    {'r', {"........", "........", "XX.XXX..", ".XXX.XX.", ".XX..XX.", ".XX.....", "XXXX....", "........"}},
    {'s', {"........", "........", ".XXXXX..", "XX......", ".XXXX...", "....XX..", "XXXXX...", "........"}},
    {'t', {"...X....", "..XX....", ".XXXXX..", "..XX....", "..XX....", "..XX.X..", "...XX...", "........"}},
    {'u', {"........", "........", "XX..XX..", "XX..XX..", "XX..XX..", "XX..XX..", ".XXX.XX.", "........"}},
    {'v', {"........", "........", "XX..XX..", "XX..XX..", "XX..XX..", ".XXXX...", "..XX....", "........"}},
    {'w', {"........", "........", "XX...XX.", "XX.X.XX.", "XXXXXXX.", "XXXXXXX.", ".XX.XX..", "........"}},
    {'x', {"........", "........", "XX...XX.", ".XX.XX..", "..XXX...", ".XX.XX..", "XX...XX.", "........"}},
    {'y', {"........", "........", "XX..XX..", "XX..XX..", "XX..XX..", ".XXXXX..", "....XX..", "XXXXX..."}},
    {'z', {"........", "........", "XXXXXX..", "X..XX...", "..XX....", ".XX..X..", "XXXXXX..", "........"}},
    {'{', {"...XXX..", "..XX....", "..XX....", "XXX.....", "..XX....", "..XX....", "...XXX..", "........"}},
    {'|', {"...XX...", "...XX...", "...XX...", "........", "...XX...", "...XX...", "...XX...", "........"}},
    {'}', {"XXX.....", "..XX....", "..XX....", "...XXX..", "..XX....", "..XX....", "XXX.....", "........"}},
    {'~', {".XXX.XX.", "XX.XXX..", "........", "........", "........", "........", "........", "........"}},
};
// clang-format on

using GlyphTable = std::array<std::array<uint8_t, 8>, 256>;

// Turns the drawings into bit rows at compile time; a row that is not eight
// cells of 'X' or '.' stops the build.
constexpr GlyphTable buildTable() {
  GlyphTable table{};
  for (const GlyphArt &art : kArt) {
    for (int row = 0; row < 8; ++row) {
      const char *cells = art.rows[row];
      uint8_t bits = 0;
      int n = 0;
      for (; cells[n] != '\0'; ++n) {
        if (n >= 8) throw "glyph row longer than 8 cells";
        if (cells[n] == 'X') {
          bits |= static_cast<uint8_t>(0x80 >> n);
        } else if (cells[n] != '.') {
          throw "glyph cell must be 'X' or '.'";
        }
      }
      if (n != 8) throw "glyph row shorter than 8 cells";
      table[art.code][row] = bits;
    }
  }
  return table;
}

constexpr GlyphTable kGlyphs = buildTable();

}  // namespace

const uint8_t *glyph8x8(unsigned char code) {
  return kGlyphs[code].data();
}

}  // namespace platform
