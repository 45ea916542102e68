// SPDX-License-Identifier: GPL-3.0-or-later
// How fast the graphics primitives draw on this machine, with the drawing
// pace off so that only the pixel work is measured.
#include <benchmark/benchmark.h>

#include "platform/bgi.h"
#include "platform/framebuffer.h"
#include "platform/host.h"
#include "platform/pace.h"
#include "platform/stroked_font.h"

namespace {

// Just enough of a host to open a 640x350 screen.
class BenchHost : public platform::Host {
 public:
  int64_t nowUs() override { return 0; }
  void waitUntil(int64_t, bool) override {}
  void speakerTone(int) override {}
  void speakerOff() override {}
  void playLevels(const uint8_t *, size_t) override {}
  platform::Display display() const override { return platform::Display::Ega; }
  bool openScreen() override { return true; }
  void closeScreen() override {}
};

void startEga() {
  static BenchHost host;
  platform::setHost(&host);
  platform::setDrawingSpeed(0);
  int driver = bgi::EGA, mode = bgi::EGAHI;
  bgi::initgraph(&driver, &mode, "");
}

void BM_BarFullScreen(benchmark::State &state) {
  startEga();
  int colour = 0;
  for (auto _ : state) {
    bgi::setfillstyle(bgi::SOLID_FILL, ++colour);
    bgi::bar(0, 0, bgi::getmaxx(), bgi::getmaxy());
  }
  benchmark::DoNotOptimize(platform::screen().pixels.data());
  state.SetItemsProcessed(state.iterations() * 640 * 350);
}
BENCHMARK(BM_BarFullScreen);

void BM_OuttextSize10(benchmark::State &state) {
  startEga();
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 10);
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::CENTER_TEXT);
  for (auto _ : state) bgi::outtextxy(320, 175, "W");
  benchmark::DoNotOptimize(platform::screen().pixels.data());
}
BENCHMARK(BM_OuttextSize10);

void BM_OuttextMenuLabel(benchmark::State &state) {
  startEga();
  for (auto _ : state) bgi::outtextxy(32, 54, " A - KEYBOARD BANGER          1 - 2 years  ");
  benchmark::DoNotOptimize(platform::screen().pixels.data());
}
BENCHMARK(BM_OuttextMenuLabel);

// A stroked letter as the letter kaleidoscope draws it thousands of times
// (size 3) and as the zoom-in ends (size 10); arg 0: roman, 1: script.
void BM_OuttextStrokedLetter(benchmark::State &state) {
  startEga();
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::CENTER_TEXT);
  bgi::settextstyle(state.range(0) == 0 ? bgi::TRIPLEX_FONT : bgi::SCRIPT_FONT, bgi::HORIZ_DIR,
                    static_cast<int>(state.range(1)));
  int colour = 0;
  for (auto _ : state) {
    bgi::setcolor(++colour);
    bgi::outtextxy(320, 175, "W");
  }
  benchmark::DoNotOptimize(platform::screen().pixels.data());
}
BENCHMARK(BM_OuttextStrokedLetter)->Args({0, 3})->Args({0, 10})->Args({1, 3})->Args({1, 10});

// Turning one glyph into pixels, done once per glyph and size.
void BM_RasterizeGlyph(benchmark::State &state) {
  const platform::StrokeGlyph *glyph = platform::strokedGlyph(platform::StrokedFace::Roman, 'W');
  const platform::StrokeScale scale = platform::StrokeScale::forSize(10);
  for (auto _ : state) benchmark::DoNotOptimize(platform::rasterizeGlyph(*glyph, scale));
}
BENCHMARK(BM_RasterizeGlyph);

void BM_FillellipseLarge(benchmark::State &state) {
  startEga();
  bgi::setcolor(0);
  bgi::setfillstyle(bgi::SOLID_FILL, 2);
  for (auto _ : state) bgi::fillellipse(319, 174, 450, 250);
  benchmark::DoNotOptimize(platform::screen().pixels.data());
}
BENCHMARK(BM_FillellipseLarge);

void BM_PraiseBurst(benchmark::State &state) {
  startEga();
  bgi::setcolor(0);
  for (auto _ : state) {
    for (int n = 50; n >= 0; --n) {
      bgi::setfillstyle(bgi::SOLID_FILL, n);
      bgi::fillellipse(319, 174, 9 * n, 5 * n);
    }
  }
  benchmark::DoNotOptimize(platform::screen().pixels.data());
}
BENCHMARK(BM_PraiseBurst);

void BM_LineToCentre(benchmark::State &state) {
  startEga();
  int h = 0;
  for (auto _ : state) {
    bgi::line(h, 0, 319, 174);
    h = (h + 3) % 640;
  }
  benchmark::DoNotOptimize(platform::screen().pixels.data());
}
BENCHMARK(BM_LineToCentre);

void BM_LineClippedAway(benchmark::State &state) {
  startEga();
  bgi::setviewport(15, 26, 624, 339, 1);
  for (auto _ : state) bgi::line(700, -50, 900, 400);  // wholly outside
  benchmark::DoNotOptimize(platform::screen().pixels.data());
}
BENCHMARK(BM_LineClippedAway);

void BM_Putpixel(benchmark::State &state) {
  startEga();
  int i = 0;
  for (auto _ : state) {
    bgi::putpixel(i % 640, (i / 640) % 350, i & 15);
    ++i;
  }
  benchmark::DoNotOptimize(platform::screen().pixels.data());
}
BENCHMARK(BM_Putpixel);

}  // namespace

BENCHMARK_MAIN();
