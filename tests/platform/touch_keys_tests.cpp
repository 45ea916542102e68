// SPDX-License-Identifier: GPL-3.0-or-later
// The on-screen keyboard's layout and hit-testing, shared by the window host
// and the browser page.
#include <gtest/gtest.h>

#include <bitset>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/font8x8.h"
#include "platform/hosts/touch_keys.h"

namespace {

using platform::PictureRect;
using platform::TouchHit;
using platform::TouchKeysShown;
using platform::TouchLayout;
using platform::TouchLayoutRequest;

bool overlap(const PictureRect &a, const PictureRect &b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool within(const PictureRect &r, int w, int h) {
  return r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h;
}

std::string str(const PictureRect &r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
         std::to_string(r.h);
}

TouchLayout layout(int w, int h, TouchKeysShown shown, int spareW = 0, int spareH = 0) {
  TouchLayoutRequest r;
  r.viewW = w;
  r.viewH = h;
  r.minKey = 48;
  r.shown = shown;
  r.spareW = spareW;
  r.spareH = spareH;
  return platform::layoutTouchKeys(r);
}

// What holds in every view: a 4:3 picture inside the view; every key and the
// spare control inside it too, at least 48 both ways, overlapping neither
// the picture nor each other.
void expectSound(const TouchLayout &l, int w, int h, bool spare) {
  const PictureRect &p = l.picture;
  EXPECT_TRUE(within(p, w, h)) << str(p);
  EXPECT_LE(std::abs(p.w * 3 - p.h * 4), 4) << "4:3: " << str(p);
  EXPECT_GT(p.w, 0);
  for (size_t i = 0; i < l.keys.size(); ++i) {
    const PictureRect &k = l.keys[i].rect;
    SCOPED_TRACE(l.keys[i].label);
    EXPECT_TRUE(within(k, w, h)) << str(k);
    EXPECT_GE(k.w, 48);
    EXPECT_GE(k.h, 48);
    EXPECT_FALSE(overlap(k, p)) << str(k) << " over the picture " << str(p);
    if (spare) {
      EXPECT_FALSE(overlap(k, l.spare)) << str(k) << " under the spare " << str(l.spare);
    }
    for (size_t j = i + 1; j < l.keys.size(); ++j) EXPECT_FALSE(overlap(k, l.keys[j].rect));
  }
  if (spare) {
    EXPECT_GT(l.spare.w, 0);
    EXPECT_TRUE(within(l.spare, w, h)) << str(l.spare);
    EXPECT_FALSE(overlap(l.spare, p)) << str(l.spare) << " over the picture " << str(p);
  } else {
    EXPECT_EQ(l.spare.w, 0);
  }
}

TEST(TouchKeys, EachKeyTypesWhatItsPhysicalKeyTypesUnshifted) {
  const TouchLayout l = layout(1024, 768, TouchKeysShown::kAll);
  ASSERT_EQ(l.keys.size(), 27u);
  for (int i = 0; i < 26; ++i) {
    EXPECT_EQ(std::string(l.keys[i].label), std::string(1, char('A' + i)));
    EXPECT_EQ(l.keys[i].stroke.ascii, 'a' + i);
    EXPECT_EQ(l.keys[i].stroke.scan, platform::usScanCode(char('a' + i)));
  }
  // The three letter rows of the PC keyboard start with Q, A and Z.
  EXPECT_EQ(l.keys['Q' - 'A'].stroke.scan, 0x10);
  EXPECT_EQ(l.keys[0].stroke.scan, 0x1E);
  EXPECT_EQ(l.keys['Z' - 'A'].stroke.scan, 0x2C);
  EXPECT_EQ(std::string(l.keys[26].label), "Esc");
  EXPECT_EQ(l.keys[26].stroke.ascii, 27);
  EXPECT_EQ(l.keys[26].stroke.scan, 0x01);
}

TEST(TouchKeys, PhoneUprightPictureAcrossTheTopKeysBelowInOrder) {
  const TouchLayout l = layout(390, 844, TouchKeysShown::kAll);
  expectSound(l, 390, 844, false);
  EXPECT_EQ(str(l.picture), str({0, 0, 390, 292}));
  // A to Z read row by row, left to right.
  for (int i = 1; i < 26; ++i) {
    const PictureRect &a = l.keys[i - 1].rect, &b = l.keys[i].rect;
    EXPECT_TRUE((b.y == a.y && b.x > a.x) || b.y > a.y) << l.keys[i].label;
  }
  // Esc ends the last row, an empty cell away from Z.
  const PictureRect &z = l.keys[25].rect, &esc = l.keys[26].rect;
  EXPECT_EQ(esc.y, z.y);
  EXPECT_GE(esc.x - (z.x + z.w), z.w);
  for (const auto &k : l.keys) EXPECT_GE(k.rect.y, 292);
}

TEST(TouchKeys, LandscapePictureScaledDownAboveABandOfKeys) {
  const TouchLayout l = layout(1024, 768, TouchKeysShown::kAll);
  expectSound(l, 1024, 768, false);
  EXPECT_EQ(l.picture.y, 0);
  EXPECT_LT(l.picture.h, 768);
  EXPECT_GT(l.picture.h, 768 * 3 / 4) << "the band takes no more than it needs";
  EXPECT_EQ(l.picture.x, (1024 - l.picture.w) / 2);
  // Two rows: A..N, O..Z and Esc.
  EXPECT_EQ(l.keys['N' - 'A'].rect.y, l.keys[0].rect.y);
  EXPECT_GT(l.keys['O' - 'A'].rect.y, l.keys[0].rect.y);
  for (const auto &k : l.keys) EXPECT_GE(k.rect.y, l.picture.h);
}

TEST(TouchKeys, PhoneSidewaysKeysInBlocksBesideAPictureOfNearlyTheFullHeight) {
  // The spare control as large as the page's Full screen button.
  for (auto [w, h] : {std::pair{844, 390}, std::pair{740, 360}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const TouchLayout l = layout(w, h, TouchKeysShown::kAll, 70, 44);
    expectSound(l, w, h, true);
    const PictureRect &p = l.picture;
    EXPECT_GE(p.h * 100, h * 85) << str(p);
    for (int i = 0; i < 27; ++i) {
      const PictureRect &k = l.keys[i].rect;
      SCOPED_TRACE(l.keys[i].label);
      // A to M left of the picture, N to Z and Esc right of it, each block
      // read row by row.
      if (i < 13) {
        EXPECT_LE(k.x + k.w, p.x);
      } else {
        EXPECT_GE(k.x, p.x + p.w);
      }
      if (i > 0 && i != 13 && i < 26) {
        const PictureRect &a = l.keys[i - 1].rect;
        EXPECT_TRUE((k.y == a.y && k.x > a.x) || k.y > a.y);
      }
    }
    // Esc in the right block's bottom corner, an empty cell away from Z.
    const PictureRect &z = l.keys[25].rect, &esc = l.keys[26].rect;
    EXPECT_EQ(esc.y, z.y);
    EXPECT_GE(esc.x - (z.x + z.w), z.w);
    // A finger between two keys of a block lands on nothing; on the
    // picture between the blocks, on the picture.
    const PictureRect &n = l.keys[13].rect, &o = l.keys[14].rect;
    EXPECT_EQ(platform::hitTouch(l, (n.x + n.w + o.x) / 2.0, n.y + 5.0, 640, 350).kind,
              TouchHit::kNothing);
    EXPECT_EQ(platform::hitTouch(l, p.x + p.w / 2.0, p.y + p.h / 2.0, 640, 350).kind,
              TouchHit::kPicture);
  }
}

TEST(TouchKeys, EveryShapeOfViewKeepsKeysUsableAndOffThePicture) {
  const std::pair<int, int> views[] = {
      {390, 844}, {844, 390},   {1024, 768}, {768, 1024}, {360, 640}, {1920, 1080}, {1280, 800},
      {800, 800}, {2560, 1600}, {640, 480},  {740, 360},  {667, 375}, {568, 320}};
  for (auto [w, h] : views) {
    for (auto shown : {TouchKeysShown::kAll, TouchKeysShown::kEscOnly, TouchKeysShown::kNone}) {
      for (bool spare : {false, true}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " shown " +
                     std::to_string(int(shown)) + (spare ? " with spare" : ""));
        const TouchLayout l = layout(w, h, shown, spare ? 110 : 0, spare ? 34 : 0);
        expectSound(l, w, h, spare);
        EXPECT_EQ(l.keys.size(), shown == TouchKeysShown::kAll       ? 27u
                                 : shown == TouchKeysShown::kEscOnly ? 1u
                                                                     : 0u);
      }
    }
  }
}

TEST(TouchKeys, EscAloneLeavesThePictureAsLargeAsTheViewAllows) {
  // A wide view: the picture fills the height, Esc in the bar beside it.
  TouchLayout l = layout(1920, 1080, TouchKeysShown::kEscOnly);
  EXPECT_EQ(str(l.picture), str(platform::pictureRect(1920, 1080)));
  ASSERT_EQ(l.keys.size(), 1u);
  EXPECT_EQ(l.keys[0].stroke.ascii, 27);
  EXPECT_GE(l.keys[0].rect.x, l.picture.x + l.picture.w);
  // A 4:3 view has no bars: the picture gives up the least it can.
  l = layout(1024, 768, TouchKeysShown::kEscOnly);
  const TouchLayout all = layout(1024, 768, TouchKeysShown::kAll);
  EXPECT_GT(l.picture.h, all.picture.h);
  EXPECT_GT(l.picture.h, 768 - 80);
  // Upright: the picture across the top, as with all the keys, Esc below it.
  l = layout(390, 844, TouchKeysShown::kEscOnly);
  EXPECT_EQ(str(l.picture), str({0, 0, 390, 292}));
  EXPECT_GE(l.keys[0].rect.y, 292);
}

TEST(TouchKeys, WithoutKeysThePictureIsCentredAsBeforeAndTheSpareKeepsOff) {
  EXPECT_EQ(str(layout(1280, 720, TouchKeysShown::kNone).picture),
            str(platform::pictureRect(1280, 720)));
  // In a bar that holds it the picture does not move.
  TouchLayout l = layout(1280, 720, TouchKeysShown::kNone, 110, 34);
  EXPECT_EQ(str(l.picture), str(platform::pictureRect(1280, 720)));
  EXPECT_GE(l.spare.x, l.picture.x + l.picture.w);
  // A 4:3 view has no bar: the picture shrinks a little to leave room.
  l = layout(800, 600, TouchKeysShown::kNone, 110, 34);
  EXPECT_LT(l.picture.h, 600);
  EXPECT_GT(l.picture.h, 600 - 60);
}

TEST(TouchKeys, ATouchLandsOnAKeyNothingOrThePictureClampedToItsEdge) {
  const TouchLayout l = layout(1024, 768, TouchKeysShown::kAll);
  const PictureRect &p = l.picture;
  struct Case {
    const char *what;
    double x, y;
    TouchHit::Kind kind;
    int key, fx, fy;
    bool inside;
  };
  const PictureRect &k = l.keys['K' - 'A'].rect, &esc = l.keys[26].rect;
  const PictureRect &a = l.keys[0].rect, &b = l.keys[1].rect;
  const Case cases[] = {
      {"K's middle", k.x + k.w / 2.0, k.y + k.h / 2.0, TouchHit::kKey, 10, 0, 0, false},
      {"K's top-left pixel", double(k.x), double(k.y), TouchHit::kKey, 10, 0, 0, false},
      {"Esc", esc.x + 1.0, esc.y + esc.h - 1.0, TouchHit::kKey, 26, 0, 0, false},
      {"between A and B", (a.x + a.w + b.x) / 2.0, a.y + a.h / 2.0, TouchHit::kNothing, -1, 0, 0,
       false},
      {"the picture's top-left pixel", double(p.x), double(p.y), TouchHit::kPicture, -1, 0, 0,
       true},
      {"the picture's middle", p.x + p.w / 2.0, p.y + p.h / 2.0, TouchHit::kPicture, -1, 320, 175,
       true},
      {"the left bar, half way down", p.x / 2.0, p.y + p.h / 2.0, TouchHit::kPicture, -1, 0, 175,
       false},
      {"the right bar at the top", p.x + p.w + 5.0, 0, TouchHit::kPicture, -1, 639, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const TouchHit hit = platform::hitTouch(l, c.x, c.y, 640, 350);
    EXPECT_EQ(hit.kind, c.kind);
    if (c.kind == TouchHit::kKey) {
      EXPECT_EQ(hit.key, c.key);
    }
    if (c.kind == TouchHit::kPicture) {
      EXPECT_EQ(hit.x, c.fx);
      EXPECT_EQ(hit.y, c.fy);
      EXPECT_EQ(hit.inside, c.inside);
    }
  }
  // Below the band's keys, with Esc alone, a finger draws from the
  // picture's bottom edge; the spare control is nothing.
  const TouchLayout draw = layout(390, 844, TouchKeysShown::kEscOnly, 110, 34);
  TouchHit hit = platform::hitTouch(draw, 100, 800, 640, 350);
  EXPECT_EQ(hit.kind, TouchHit::kPicture);
  EXPECT_EQ(hit.y, 349);
  EXPECT_EQ(hit.x, 100 * 640 / 390);
  hit = platform::hitTouch(draw, draw.spare.x + 2, draw.spare.y + 2, 640, 350);
  EXPECT_EQ(hit.kind, TouchHit::kNothing);
}

TEST(TouchKeys, PaintShowsEachLabelInTheFontAndThePressedKeyLit) {
  const TouchLayout l = layout(390, 844, TouchKeysShown::kAll);
  auto inkOf = [&](int key, int pressed, uint32_t *face) {
    const PictureRect &r = l.keys[key].rect;
    int ink = 0, seen = 0;
    for (const auto &p : platform::paintTouchKeys(l, pressed)) {
      if (!overlap(p.rect, r)) continue;
      EXPECT_TRUE(within({p.rect.x - r.x, p.rect.y - r.y, p.rect.w, p.rect.h}, r.w, r.h));
      if (seen++ == 1) *face = p.rgb;  // edge, face, then the label
      if (seen > 2) ink += p.rect.w * p.rect.h;
    }
    return ink;
  };
  // The label's ink is the glyph's pixels, each a square of one whole size
  // of at least 2.
  int glyphPixels = 0;
  for (int row = 0; row < 8; ++row)
    glyphPixels += int(std::bitset<8>(platform::glyph8x8('A')[row]).count());
  uint32_t face = 0, pressedFace = 0;
  const int ink = inkOf(0, -1, &face);
  ASSERT_EQ(ink % glyphPixels, 0);
  const int scale = int(std::lround(std::sqrt(ink / glyphPixels)));
  EXPECT_EQ(scale * scale * glyphPixels, ink);
  EXPECT_GE(scale, 2);
  inkOf(0, 0, &pressedFace);
  EXPECT_NE(face, pressedFace);
  uint32_t escFace = 0;
  EXPECT_GT(inkOf(26, -1, &escFace), 0);
  EXPECT_NE(escFace, face) << "Esc looks apart from the letters";
}

}  // namespace
