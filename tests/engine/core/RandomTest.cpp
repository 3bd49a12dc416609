/*
 * Pins down the random generator's exact output for a given seed and the limits and spread of its
 * float, int and unit draws. The float overload may return both bounds, while the int overload
 * excludes its upper one. Seeds are fixed, so even the statistical checks give the same result on
 * every run.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Random.h"

namespace lh {
namespace {

// The published reference run of PCG32 seeded with state 42 on stream 54:
// if the generator matches it here, it matches on every platform.
TEST(Random, MatchesThePcg32ReferenceSequence) {
  Random random(42);
  const std::array<std::uint32_t, 6> expected = {0xa15c02b7, 0x7b47f409, 0xba1d3330,
                                                 0x83d2f293, 0xbfa4784b, 0xcbed606e};
  for (std::uint32_t value : expected) EXPECT_EQ(random.NextUint32(), value);
}

// Each round draws one float and one int from both a and b, so they stay in step only if each kind
// of draw advances both generators equally.
TEST(Random, SameSeedGivesSameSequenceAndSeedRestartsIt) {
  Random a(7), b(7), other(8);
  std::vector<float> first;
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const float value = a.Range(-3.0f, 3.0f);
    first.push_back(value);
    EXPECT_EQ(value, b.Range(-3.0f, 3.0f));
    EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
    differs = differs || other.Range(-3.0f, 3.0f) != value;
  }
  EXPECT_TRUE(differs) << "seeds 7 and 8 gave the same 100 floats";
  a.Seed(7);
  for (float value : first) {
    EXPECT_EQ(a.Range(-3.0f, 3.0f), value);
    // The value is ignored, but the draw is needed: it repeats the int drawn between floats in the
    // first loop, without which the replay would drift after the first value.
    a.Range(0, 1000);
  }
}

TEST(Random, FloatRangeStaysWithinBounds) {
  struct Case {
    const char* name;
    float min, max;
    float lo, hi;  // the range every draw must fall in
  };
  // The width of the range from -big to big is twice the largest float, so computing max - min in
  // float would give infinity.
  const float big = std::numeric_limits<float>::max();
  const Case cases[] = {
      {"unit", 0.0f, 1.0f, 0.0f, 1.0f},
      {"negative", -10.0f, -2.5f, -10.0f, -2.5f},
      {"swapped bounds", 5.0f, -5.0f, -5.0f, 5.0f},
      {"equal bounds give that value", 2.5f, 2.5f, 2.5f, 2.5f},
      {"narrow", 1.0f, std::nextafter(1.0f, 2.0f), 1.0f, std::nextafter(1.0f, 2.0f)},
      {"whole float range does not overflow", -big, big, -big, big},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Random random(3);
    for (int i = 0; i < 2000; ++i) {
      const float value = random.Range(c.min, c.max);
      ASSERT_GE(value, c.lo);
      ASSERT_LE(value, c.hi);
    }
  }
}

TEST(Random, IntRangeCoversEveryValueEvenlyAndExcludesTheMax) {
  struct Case {
    const char* name;
    int min, maxExclusive;
    int lo, hi;  // inclusive bounds of every draw
  };
  // The width from intMin to intMax is 2^32 - 1, which does not fit in an int.
  const int intMin = std::numeric_limits<int>::min();
  const int intMax = std::numeric_limits<int>::max();
  const Case cases[] = {
      {"small", 0, 10, 0, 9},
      {"around zero", -5, 5, -5, 4},
      {"single value", 3, 4, 3, 3},
      {"empty range gives min", 5, 5, 5, 5},
      {"reversed range gives min", 7, 3, 7, 7},
      {"whole int range", intMin, intMax, intMin, intMax - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Random random(11);
    for (int i = 0; i < 2000; ++i) {
      const int value = random.Range(c.min, c.maxExclusive);
      ASSERT_GE(value, c.lo);
      ASSERT_LE(value, c.hi);
    }
  }

  // Each value is expected 10000 / 10 = 1000 times, with a standard deviation of sqrt(10000 * 0.1
  // * 0.9) = 30.
  Random random(5);
  std::array<int, 10> counts{};
  for (int i = 0; i < 10000; ++i) ++counts[static_cast<std::size_t>(random.Range(0, 10))];
  for (int count : counts) EXPECT_NEAR(count, 1000, 150);  // about 5 standard deviations
}

TEST(Random, MeansOfManyDrawsAreNearTheMiddle) {
  Random random(1);
  double valueSum = 0, rangeSum = 0;
  // Starting at the opposite ends lets the draws set both extremes. About 100 of 10000 draws
  // should fall below 0.01, and as many above 0.99.
  float lowest = 1, highest = 0;
  for (int i = 0; i < 10000; ++i) {
    const float value = random.Value();
    valueSum += value;
    lowest = std::min(lowest, value);
    highest = std::max(highest, value);
    rangeSum += random.Range(2.0f, 6.0f);
  }
  EXPECT_NEAR(valueSum / 10000, 0.5, 0.015);  // standard error ~0.003
  EXPECT_NEAR(rangeSum / 10000, 4.0, 0.06);
  EXPECT_GE(lowest, 0.0f);
  EXPECT_LE(highest, 1.0f);
  EXPECT_LT(lowest, 0.01f);
  EXPECT_GT(highest, 0.99f);
}

}  // namespace
}  // namespace lh
