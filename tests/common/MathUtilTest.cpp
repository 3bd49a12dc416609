/*
 * Compares the scalar math helpers with values computed by hand, one table row per behaviour,
 * including out-of-range parameters and angles that cross zero. A second table probes both sides
 * of the tolerance in Approximately.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "common/MathUtil.h"

namespace {

struct FloatCase {
  const char* what;
  float got;
  float want;
};

TEST(MathUtil, ScalarHelpersMatchHandComputedValues) {
  // The wrapping rows work out as follows: 725 less two turns of 360 is 5, and a turn from 0 to
  // 181 is shorter as 181 - 360 = -179. A half turn is reported as +180 from either side, so the
  // range of DeltaAngle excludes -180.
  const FloatCase cases[] = {
      {"Clamp below", Clamp(-2.0f, -1.0f, 3.0f), -1.0f},
      {"Clamp above", Clamp(5.0f, -1.0f, 3.0f), 3.0f},
      {"Clamp inside", Clamp(0.5f, -1.0f, 3.0f), 0.5f},
      {"Clamp01 above", Clamp01(1.5f), 1.0f},
      {"Clamp01 below", Clamp01(-0.5f), 0.0f},
      {"Lerp middle", Lerp(2.0f, 4.0f, 0.25f), 2.5f},
      {"Lerp clamps t above 1", Lerp(2.0f, 4.0f, 3.0f), 4.0f},
      {"Lerp clamps t below 0", Lerp(2.0f, 4.0f, -1.0f), 2.0f},
      {"LerpUnclamped extrapolates", LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f},
      {"Repeat negative wraps up", Repeat(-1.0f, 360.0f), 359.0f},
      {"Repeat past length wraps down", Repeat(725.0f, 360.0f), 5.0f},
      {"Repeat fraction", Repeat(2.5f, 1.0f), 0.5f},
      {"DeltaAngle across zero", DeltaAngle(350.0f, 10.0f), 20.0f},
      {"DeltaAngle backwards across zero", DeltaAngle(10.0f, 350.0f), -20.0f},
      {"DeltaAngle half turn is +180", DeltaAngle(0.0f, 180.0f), 180.0f},
      {"DeltaAngle minus half turn is +180", DeltaAngle(0.0f, -180.0f), 180.0f},
      {"DeltaAngle many turns", DeltaAngle(30.0f, 30.0f + 720.0f + 90.0f), 90.0f},
      {"DeltaAngle just past half turn", DeltaAngle(0.0f, 181.0f), -179.0f},
      {"kDeg2Rad", 180.0f * kDeg2Rad, 3.14159265f},
      {"kRad2Deg", kRad2Deg, 57.29578f},
      {"kRad2DegGame", kRad2DegGame, 57.29578f},
  };
  for (const FloatCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(c.got, c.want, 1e-4f);
  }
}

TEST(MathUtil, ApproximatelyUsesRelativeToleranceAndAFloorNearZero) {
  struct Case {
    float a, b;
    bool want;
  };
  // Near zero the limit lies between 7 and 9 times FLT_EPSILON. At 1e6 a gap of 0.5 is 5e-7
  // relative and passes, while 2 is 2e-6 and fails.
  const Case cases[] = {
      {1.0f, 1.0f + FLT_EPSILON, true},
      {0.0f, FLT_EPSILON * 7.0f, true},
      {0.0f, FLT_EPSILON * 9.0f, false},
      {1.0f, 1.001f, false},
      {1e6f, 1e6f + 0.5f, true},   // within 1e-6 relative
      {1e6f, 1e6f + 2.0f, false},  // beyond it
      {-1.0f, 1.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " vs " << c.b);
    EXPECT_EQ(Approximately(c.a, c.b), c.want);
    // Swapping the arguments must not change the answer.
    EXPECT_EQ(Approximately(c.b, c.a), c.want);
  }
}

}  // namespace
