// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hosts/touch_keys.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/font8x8.h"

namespace platform {

namespace {

constexpr const char *kLetterLabels[26] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                           "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                           "S", "T", "U", "V", "W", "X", "Y", "Z"};
constexpr const char *kEscLabel = "Esc";

// Columns the letters may be set in, widest first, and the cells a grid needs:
// the 26 letters, at least one empty cell after Z, and Esc in the last cell.
constexpr int kColumnChoices[] = {14, 10, 7, 6};
constexpr int kCells = 26 + 2;

int64_t area(const PictureRect &r) {
  return int64_t(r.w) * r.h;
}

bool contains(const PictureRect &r, double x, double y) {
  return r.w > 0 && r.h > 0 && x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

// The space between keys, and around them at the view's edges.
int gapFor(int minKey) {
  return std::max(2, minKey / 12);
}

TouchKey escKey(const PictureRect &rect) {
  return TouchKey{rect, kEscLabel, KeyStroke{27, scan::kEsc}};
}

// The keys A .. Z and Esc in a grid of `cols` columns, letters row by row,
// Esc in the grid's last cell.
struct Grid {
  PictureRect picture;
  int cols = 0, rows = 0, keyW = 0, keyH = 0, x0 = 0, y0 = 0;
};

void setKeys(const Grid &g, int gap, TouchLayout *out) {
  auto cell = [&](int i) {
    const int row = i / g.cols, col = i % g.cols;
    return PictureRect{g.x0 + col * (g.keyW + gap), g.y0 + row * (g.keyH + gap), g.keyW, g.keyH};
  };
  out->keys.clear();
  for (int i = 0; i < 26; ++i)
    out->keys.push_back(TouchKey{cell(i), kLetterLabels[i], touchKeyStroke(char('A' + i))});
  out->keys.push_back(escKey(cell(g.cols * g.rows - 1)));
  out->keyBlock = PictureRect{g.x0, g.y0, g.cols * g.keyW + (g.cols - 1) * gap,
                              g.rows * g.keyH + (g.rows - 1) * gap};
}

// The best grid for the view: the largest picture, then the largest keys,
// among the grids whose keys are at least minKey both ways (or, in a view
// too small for any, the grid with the largest keys).
Grid chooseGrid(int w, int h, int minKey, int gap) {
  Grid best;
  bool bestFits = false;
  for (const int cols : kColumnChoices) {
    const int rows = (kCells + cols - 1) / cols;
    const int keyW = (w - (cols + 1) * gap) / cols;
    if (keyW <= 0) continue;
    auto blockH = [&](int keyH) { return rows * keyH + (rows + 1) * gap; };
    Grid g;
    g.cols = cols;
    g.rows = rows;
    g.keyW = keyW;
    const PictureRect whole = pictureRect(w, h);
    const int left = h - whole.h;
    if (whole.w == w && left >= blockH(minKey)) {
      // The picture spans the width at the top; the keys, up to a little
      // taller than wide, take the middle of the space below.
      g.keyH = std::min((left - (rows + 1) * gap) / rows, std::max(minKey, keyW * 5 / 4));
      g.picture = PictureRect{0, 0, whole.w, whole.h};
      g.y0 = whole.h + (left - blockH(g.keyH)) / 2 + gap;
    } else {
      // A band below the picture, which is scaled down to leave room for it:
      // keys as tall as wide up to a tenth of the view, never below minKey.
      g.keyH = std::max(minKey, std::min(keyW, h * 9 / 100));
      if (h - blockH(g.keyH) < h / 2) g.keyH = minKey;
      const int above = h - blockH(g.keyH);
      if (above <= 0) continue;
      g.picture = pictureRect(w, above);
      g.picture.x = (w - g.picture.w) / 2;
      g.picture.y = 0;
      g.y0 = above + gap;
    }
    g.x0 = (w - (cols * keyW + (cols - 1) * gap)) / 2;
    const bool fits = std::min(g.keyW, g.keyH) >= minKey;
    const int key = std::min(g.keyW, g.keyH), bestKey = std::min(best.keyW, best.keyH);
    const bool better =
        best.cols == 0 || (fits && !bestFits) ||
        (fits == bestFits && (fits ? area(g.picture) > area(best.picture) ||
                                         (area(g.picture) == area(best.picture) && key > bestKey)
                                   : key > bestKey));
    if (better) {
      best = g;
      bestFits = fits;
    }
  }
  return best;
}

// The keys in two blocks beside the picture, for a view held sideways where a
// band below would leave the picture small: A to M on the left, N to Z on
// the right, each block read row by row, and Esc set apart in the right
// block's last cell, an empty cell after Z. `cols` columns a side; false
// where the keys would be under minKey. The spare control goes into the
// empty cells after M when it fits there.
bool layoutColumns(int w, int h, int minKey, int gap, int cols, int spareW, int spareH,
                   TouchLayout *out) {
  constexpr int kLeft = 13, kRightCells = 26 - kLeft + 2;
  const int rows = std::max((kLeft + cols - 1) / cols, (kRightCells + cols - 1) / cols);
  const int sideMin = cols * minKey + (cols + 1) * gap;
  if (w - 2 * sideMin <= 0) return false;
  PictureRect pic = pictureRect(w - 2 * sideMin, h);
  pic.x = (w - pic.w) / 2;
  const int side = std::min(pic.x, w - (pic.x + pic.w));
  const int keyW = (side - (cols + 1) * gap) / cols;
  const int keyH = std::min((h - (rows + 1) * gap) / rows, std::max(minKey, keyW * 5 / 4));
  if (keyW < minKey || keyH < minKey) return false;
  const int blockW = cols * keyW + (cols - 1) * gap, blockH = rows * keyH + (rows - 1) * gap;
  const int y0 = (h - blockH) / 2;
  const int leftX = (pic.x - blockW) / 2;
  const int rightX = pic.x + pic.w + (w - (pic.x + pic.w) - blockW) / 2;
  auto cell = [&](int x0, int i) {
    return PictureRect{x0 + (i % cols) * (keyW + gap), y0 + (i / cols) * (keyH + gap), keyW, keyH};
  };
  out->picture = pic;
  out->keys.clear();
  for (int i = 0; i < 26; ++i) {
    const PictureRect r = i < kLeft ? cell(leftX, i) : cell(rightX, i - kLeft);
    out->keys.push_back(TouchKey{r, kLetterLabels[i], touchKeyStroke(char('A' + i))});
  }
  out->keys.push_back(escKey(cell(rightX, rows * cols - 1)));
  out->keyBlock = PictureRect{leftX, y0, blockW, blockH};
  out->keyBlock2 = PictureRect{rightX, y0, blockW, blockH};
  out->spare = {};
  if (spareW > 0 && spareH > 0) {
    const PictureRect &m = out->keys[kLeft - 1].rect;
    const int from = m.x + m.w + gap, to = leftX + blockW;
    if (to - from < spareW || m.h < spareH) return true;  // the caller finds it a place
    out->spare =
        PictureRect{from + (to - from - spareW) / 2, m.y + (m.h - spareH) / 2, spareW, spareH};
  }
  return true;
}

// Where a control of `w` x `h` fits in the free space of a laid-out view
// (beside the picture, above or below the keys, or in the empty cells
// between Z and Esc); false if nowhere.
bool placeSpare(const TouchLayout &l, int viewW, int viewH, int w, int h, int gap,
                PictureRect *at) {
  const PictureRect &p = l.picture;
  const PictureRect &k = l.keyBlock;
  const int right = p.x + p.w;
  if (viewW - right >= w + 2 * gap && p.y + p.h >= h + 2 * gap) {
    *at = PictureRect{viewW - gap - w, gap, w, h};
    return true;
  }
  const int keysRight = k.x + k.w;
  const int aboveKeys = k.y - (p.y + p.h);
  if (aboveKeys >= h + 2 * gap && keysRight >= w) {
    *at = PictureRect{keysRight - w, p.y + p.h + (aboveKeys - h) / 2, w, h};
    return true;
  }
  const int belowKeys = viewH - (k.y + k.h);
  if (belowKeys >= h + 2 * gap && keysRight >= w) {
    *at = PictureRect{keysRight - w, k.y + k.h + (belowKeys - h) / 2, w, h};
    return true;
  }
  if (l.keys.size() == 27) {
    const PictureRect &z = l.keys[25].rect, &esc = l.keys[26].rect;
    const int from = z.x + z.w + gap, to = esc.x - gap;
    if (z.y == esc.y && to - from >= w + 2 * gap && z.h >= h) {
      *at = PictureRect{from + (to - from - w) / 2, z.y + (z.h - h) / 2, w, h};
      return true;
    }
  }
  return false;
}

// No keys, or Esc alone: the picture as large as the view allows, with
// `items` (their sizes in order: Esc first, then the spare control) stacked
// in the bar to the right of the picture or set in a row below it, shrinking
// the picture only where neither bar holds them. `top`: the picture at the
// top of the view rather than in its middle.
void placeBeside(int w, int h, const std::vector<PictureRect> &items, bool top, int gap,
                 TouchLayout *out, std::vector<PictureRect> *placed) {
  PictureRect pic = pictureRect(w, h);
  if (top) pic.y = 0;
  placed->clear();
  if (items.empty()) {
    out->picture = pic;
    return;
  }
  int colW = 0, colH = gap, rowW = gap, rowH = 0;
  for (const PictureRect &i : items) {
    colW = std::max(colW, i.w + 2 * gap);
    colH += i.h + gap;
    rowW += i.w + gap;
    rowH = std::max(rowH, i.h + 2 * gap);
  }
  bool column = w - (pic.x + pic.w) >= colW && h >= colH;
  if (!column && !(h - (pic.y + pic.h) >= rowH && w >= rowW)) {
    PictureRect a = pictureRect(w - colW, h), b = pictureRect(w, h - rowH);
    column = area(a) > area(b);
    if (column) {
      pic = a;
      pic.x = (w - colW - a.w) / 2;
      pic.y = top ? 0 : (h - a.h) / 2;
    } else {
      pic = b;
      pic.x = (w - b.w) / 2;
      pic.y = top ? 0 : (h - rowH - b.h) / 2;
    }
  }
  out->picture = pic;
  int x = w - gap, y = column ? gap : pic.y + pic.h + gap;
  for (const PictureRect &i : items) {
    if (column) {
      placed->push_back(PictureRect{w - gap - i.w, y, i.w, i.h});
      y += i.h + gap;
    } else {
      x -= i.w;
      placed->push_back(PictureRect{x, y, i.w, i.h});
      x -= gap;
    }
  }
}

}  // namespace

KeyStroke touchKeyStroke(char label) {
  if (label >= 'A' && label <= 'Z') {
    const char lower = char(label - 'A' + 'a');
    return KeyStroke{uint8_t(lower), usScanCode(lower)};
  }
  return KeyStroke{27, scan::kEsc};
}

TouchLayout layoutTouchKeys(const TouchLayoutRequest &r) {
  TouchLayout out;
  const int w = r.viewW, h = r.viewH;
  if (w <= 0 || h <= 0) return out;
  const int minKey = std::max(1, r.minKey);
  const int gap = gapFor(minKey);
  const bool spare = r.spareW > 0 && r.spareH > 0;

  if (r.shown == TouchKeysShown::kAll) {
    const Grid g = chooseGrid(w, h, minKey, gap);
    // Held sideways, where the band would leave the picture under 85 % of
    // the view's height: the keys beside it, when that gives a larger one.
    if (w > h && (g.cols == 0 || int64_t(g.picture.h) * 100 < int64_t(h) * 85)) {
      TouchLayout best;
      for (const int cols : {3, 2, 4}) {
        TouchLayout c;
        if (layoutColumns(w, h, minKey, gap, cols, r.spareW, r.spareH, &c) &&
            (best.keys.empty() || area(c.picture) > area(best.picture)))
          best = std::move(c);
      }
      if (!best.keys.empty() && (g.cols == 0 || area(best.picture) > area(g.picture))) {
        if (!spare || best.spare.w > 0) return best;
        // No room for the spare control in the blocks: a strip along the
        // bottom of the view holds it.
        TouchLayoutRequest less = r;
        less.spareW = less.spareH = 0;
        less.viewH = h - (r.spareH + 2 * gap);
        if (less.viewH > 0) {
          TouchLayout out2 = layoutTouchKeys(less);
          out2.spare = PictureRect{w - gap - r.spareW, h - gap - r.spareH, r.spareW, r.spareH};
          return out2;
        }
      }
    }
    if (g.cols == 0) {
      out.picture = pictureRect(w, h);
      return out;
    }
    out.picture = g.picture;
    setKeys(g, gap, &out);
    if (spare && !placeSpare(out, w, h, r.spareW, r.spareH, gap, &out.spare)) {
      // Nowhere free: a strip along the bottom of the view holds it.
      TouchLayoutRequest less = r;
      less.spareW = less.spareH = 0;
      less.viewH = h - (r.spareH + 2 * gap);
      if (less.viewH <= 0) return out;
      out = layoutTouchKeys(less);
      out.spare = PictureRect{w - gap - r.spareW, h - gap - r.spareH, r.spareW, r.spareH};
    }
    return out;
  }

  std::vector<PictureRect> items, placed;
  const bool esc = r.shown == TouchKeysShown::kEscOnly;
  if (esc) items.push_back(PictureRect{0, 0, minKey * 3 / 2, minKey});
  if (spare) items.push_back(PictureRect{0, 0, r.spareW, r.spareH});
  // Without keys the picture stays in the middle of the view; with Esc it
  // keeps to the top where it spans the width, as with all the keys.
  const bool top = esc && int64_t(w) * 3 <= int64_t(h) * 4;
  placeBeside(w, h, items, top, gap, &out, &placed);
  size_t next = 0;
  if (esc) {
    out.keys.push_back(escKey(placed[next++]));
    out.keyBlock = out.keys.back().rect;
  }
  if (spare) out.spare = placed[next];
  return out;
}

TouchHit hitTouch(const TouchLayout &l, double x, double y, int fbW, int fbH) {
  TouchHit hit;
  for (size_t i = 0; i < l.keys.size(); ++i) {
    if (contains(l.keys[i].rect, x, y)) {
      hit.kind = TouchHit::kKey;
      hit.key = int(i);
      return hit;
    }
  }
  if (contains(l.keyBlock, x, y) || contains(l.keyBlock2, x, y) || contains(l.spare, x, y))
    return hit;
  const PictureRect &p = l.picture;
  if (p.w <= 0 || p.h <= 0 || fbW <= 0 || fbH <= 0) return hit;
  hit.kind = TouchHit::kPicture;
  hit.inside = contains(p, x, y);
  hit.x = int(std::clamp(std::floor((x - p.x) * fbW / p.w), 0.0, double(fbW - 1)));
  hit.y = int(std::clamp(std::floor((y - p.y) * fbH / p.h), 0.0, double(fbH - 1)));
  return hit;
}

std::vector<TouchPaint> paintTouchKeys(const TouchLayout &l, int pressedKey) {
  constexpr uint32_t kLetterFace = 0x23315E, kLetterEdge = 0x7F93CF;
  constexpr uint32_t kEscFace = 0x5E2323, kEscEdge = 0xCF7F7F;
  constexpr uint32_t kPressedFace = 0xF2C230, kPressedEdge = 0xFFFFFF;
  constexpr uint32_t kLabel = 0xFFFFFF, kPressedLabel = 0x000000;
  std::vector<TouchPaint> paint;
  for (size_t i = 0; i < l.keys.size(); ++i) {
    const TouchKey &k = l.keys[i];
    const PictureRect &r = k.rect;
    if (r.w <= 0 || r.h <= 0) continue;
    const bool pressed = int(i) == pressedKey;
    const bool isEsc = k.stroke.ascii == 27;
    const uint32_t edge = pressed ? kPressedEdge : isEsc ? kEscEdge : kLetterEdge;
    const uint32_t face = pressed ? kPressedFace : isEsc ? kEscFace : kLetterFace;
    const int border = std::max(1, std::min(r.w, r.h) / 24);
    paint.push_back({r, edge});
    paint.push_back(
        {PictureRect{r.x + border, r.y + border, r.w - 2 * border, r.h - 2 * border}, face});
    // The label: each glyph row's runs of ink as rectangles, the font scaled
    // by a whole number so every stroke keeps one thickness.
    const int chars = int(std::strlen(k.label));
    if (chars == 0) continue;
    const int scale = std::max(1, std::min(r.w * 85 / 100 / (8 * chars), r.h / 2 / 8));
    const int x0 = r.x + (r.w - 8 * chars * scale) / 2, y0 = r.y + (r.h - 8 * scale) / 2;
    const uint32_t ink = pressed ? kPressedLabel : kLabel;
    for (int c = 0; c < chars; ++c) {
      const uint8_t *rows = glyph8x8(static_cast<unsigned char>(k.label[c]));
      for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
          if (!(rows[row] & (0x80 >> col))) continue;
          int end = col;
          while (end + 1 < 8 && (rows[row] & (0x80 >> (end + 1)))) ++end;
          paint.push_back({PictureRect{x0 + (c * 8 + col) * scale, y0 + row * scale,
                                       (end - col + 1) * scale, scale},
                           ink});
          col = end;
        }
      }
    }
  }
  return paint;
}

}  // namespace platform
