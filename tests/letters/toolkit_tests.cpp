// SPDX-License-Identifier: GPL-3.0-or-later
// The activity toolkit in-process: random reduction, the mirror pattern's
// movement and loops, the big-letter steps and the activity frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "letters/toolkit.h"
#include "platform/bgi.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "shell/state.h"
#include "support/program_fixture.h"

namespace {

// A seed whose first generator value is 32767, the rare top value.
uint32_t seedGivingTopValueFirst() {
  for (uint32_t seed = 0; seed < (1u << 24); ++seed) {
    platform::seedRandom(seed);
    if (platform::nextRandom() == 32767) return seed;
  }
  ADD_FAILURE() << "no seed starts with 32767";
  return 0;
}

using Toolkit = testing_support::ProgramFixture;

TEST_F(Toolkit, ScaledRandomIsTheGeneratorValueTimesNOver32767) {
  for (int n : {1, 3, 5, 15, 26, 40, 35535}) {
    platform::seedRandom(1234);
    std::vector<int64_t> r;
    for (int i = 0; i < 300; ++i) r.push_back(platform::nextRandom());
    platform::seedRandom(1234);
    for (int i = 0; i < 300; ++i)
      ASSERT_EQ(owl::scaledRandom(n), r[i] * n / 32767) << "n " << n << " r " << r[i];
  }
}

TEST_F(Toolkit, ScaledRandomGivesNOnlyForTheTopValue) {
  const uint32_t seed = seedGivingTopValueFirst();
  for (int n : {2, 5, 15, 18, 26, 35535}) {
    platform::seedRandom(seed);
    EXPECT_EQ(owl::scaledRandom(n), n);
  }
}

struct MoveCase {
  int rule;
  uint16_t x, y, newX, newY;
};

class MirrorMove : public ::testing::TestWithParam<MoveCase> {};

// Worked out by hand from the rules, 16-bit wrap-around included.
INSTANTIATE_TEST_SUITE_P(ByRule, MirrorMove,
                         ::testing::Values(MoveCase{0, 100, 200, 200, 100},
                                           MoveCase{0, 65000, 2000, 464, 1768},  // X wraps up
                                           MoveCase{0, 1000, 100, 1050, 65111},  // Y wraps down
                                           MoveCase{1, 1000, 400, 800, 600},
                                           MoveCase{1, 100, 1000, 65136, 17284},  // X wraps down
                                           MoveCase{2, 5000, 1000, 4000, 3000},
                                           MoveCase{2, 1000, 3000, 63536, 34768},
                                           MoveCase{2, 30000, 40000, 55536, 2232},  // both wrap
                                           MoveCase{3, 9000, 1000, 7000, 3333},     // / 3 truncates
                                           MoveCase{3, 1000, 1000, 64536, 22512},
                                           MoveCase{3, 100, 40000, 51172, 57057},  // 2Y past 65535
                                           MoveCase{4, 5000, 1000, 3000, 7000},
                                           MoveCase{4, 1000, 1000, 64536, 64536},
                                           MoveCase{5, 1234, 4321, 1234, 4321}));

TEST_P(MirrorMove, UpdatesXThenYFromTheNewX) {
  const MoveCase c = GetParam();
  uint16_t x = c.x, y = c.y;
  owl::moveMirrorPoint(c.rule, x, y);
  EXPECT_EQ(x, c.newX);
  EXPECT_EQ(y, c.newY);
}

struct Drawn {
  int x, y, corner;
  float point, step;
};

// A pattern whose figure only records where it was asked to draw.
struct RecordingPattern {
  owl::MirrorPatternParams params;
  std::vector<Drawn> drawn;
  int rule = -1;
  RecordingPattern(int points, int firstLimit) {
    params.choosePointCount = [points] { return points; };
    params.choosePointColour = [] { return 7; };
    params.firstStepLimit = firstLimit;
    params.keyRule = [](const owl::MirrorRun &) { return false; };
  }
  void run(std::function<void(owl::MirrorRun &)> change = nullptr) {
    owl::runMirrorPattern(params, [&](int x, int y, int corner, owl::MirrorRun &r) {
      drawn.push_back({x, y, corner, r.point, r.step});
      rule = r.rule;
      if (change) change(r);
    });
  }
};

TEST_F(Toolkit, MirrorPatternDrawsTheFourMirroredPointsAndMovesByItsRule) {
  platform::seedRandom(99);
  RecordingPattern p(2, 6);
  p.run();
  ASSERT_EQ(p.drawn.size(), 2u * 6u * 4u);

  // Replay the random draws: M, then per point X and Y (the colour and N
  // choosers here draw nothing).
  platform::seedRandom(99);
  const int rule = platform::nextRandom() * 5 / 32767;
  EXPECT_EQ(p.rule, rule);
  size_t k = 0;
  for (int point = 0; point < 2; ++point) {
    uint16_t x = static_cast<uint16_t>(platform::nextRandom() * 35535 / 32767 + 100);
    uint16_t y = static_cast<uint16_t>(platform::nextRandom() * 35535 / 32767 + 100);
    for (int step = 0; step < 6; ++step) {
      const int dx = x >> 7, dy = y >> 7;
      const int expected[4][2] = {
          {319 + dx, 174 + dy}, {319 + dx, 174 - dy}, {319 - dx, 174 + dy}, {319 - dx, 174 - dy}};
      for (int c = 0; c < 4; ++c, ++k) {
        EXPECT_EQ(p.drawn[k].corner, c);
        EXPECT_EQ(p.drawn[k].x, expected[c][0]) << "point " << point << " step " << step;
        EXPECT_EQ(p.drawn[k].y, expected[c][1]) << "point " << point << " step " << step;
      }
      owl::moveMirrorPoint(rule, x, y);
    }
  }
}

TEST_F(Toolkit, MirrorPatternFigureCanChangeStepLimitAndPointCount) {
  platform::seedRandom(5);
  RecordingPattern p(3, 100);
  // As the pixel figures do: 200 points of 400 steps whatever N was.
  p.run([](owl::MirrorRun &r) {
    r.stepLimit = 4;
    r.pointCount = 5;
  });
  EXPECT_EQ(p.drawn.size(), 5u * 4u * 4u);
  EXPECT_EQ(p.drawn.back().point, 4.0f);
  EXPECT_EQ(p.drawn.back().step, 3.0f);
}

TEST_F(Toolkit, MirrorPatternAbortFinishesTheCurrentStepThenStops) {
  platform::seedRandom(5);
  RecordingPattern p(4, 10);
  int asked = 0;
  p.params.keyRule = [&asked](const owl::MirrorRun &r) {
    ++asked;
    return r.point == 1 && r.step == 2;
  };
  p.run();
  EXPECT_EQ(asked, 10 + 3);
  ASSERT_EQ(p.drawn.size(), (10u + 3u) * 4u);
  EXPECT_EQ(p.drawn.back().point, 1.0f);
  EXPECT_EQ(p.drawn.back().corner, 3);
  ASSERT_FALSE(host_.of("pattern").empty());
  EXPECT_EQ(host_.of("pattern").back().str("aborted"), "true");
}

TEST_F(Toolkit, MirrorPatternWithTheTopRuleRedrawsTheSamePoints) {
  platform::seedRandom(seedGivingTopValueFirst());
  RecordingPattern p(2, 5);
  p.run();
  EXPECT_EQ(p.rule, 5);
  ASSERT_EQ(p.drawn.size(), 2u * 5u * 4u);
  for (size_t k = 4; k < 20; ++k) {
    EXPECT_EQ(p.drawn[k].x, p.drawn[k % 4].x);
    EXPECT_EQ(p.drawn[k].y, p.drawn[k % 4].y);
  }
  EXPECT_FALSE(p.drawn[20].x == p.drawn[0].x && p.drawn[20].y == p.drawn[0].y)
      << "the second point starts elsewhere";
}

}  // namespace
