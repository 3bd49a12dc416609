/*
 * Checks the arithmetic of Vec3 and Vec2 against values worked out by hand. The table tests put
 * each computed result beside the expected one, then loop over the rows under a trace that carries
 * the row's label, so a failure names its row. Vectors are compared through VecNear within 1e-6
 * and scalars within 1e-5. The last test uses the comparison operators directly and pins that they
 * allow no tolerance.
 */
#include <gtest/gtest.h>

#include "MathExpect.h"
#include "common/Vec2.h"
#include "common/Vec3.h"

namespace {

// got is evaluated while the table is being built, before the loop sets a trace, so a crash inside
// an operation is not labelled with its row; only a wrong value is.
struct Vec3Case {
  const char* what;
  Vec3 got;
  Vec3 want;
};

struct Vec2Case {
  const char* what;
  Vec2 got;
  Vec2 want;
};

struct FloatCase {
  const char* what;
  float got;
  float want;
};

TEST(Vec3, ArithmeticMatchesHandComputedValues) {
  const Vec3 a(1, 2, 3);
  // The negative y makes sign slips visible. Cross(a, b) is (2*6 - 3*(-5), 3*4 - 1*6, 1*(-5) -
  // 2*4) = (27, 6, -13), and LerpUnclamped at t = 2 is a + 2(b - a) = (1 + 6, 2 - 14, 3 + 6) = (7,
  // -12, 9).
  const Vec3 b(4, -5, 6);
  const Vec3Case cases[] = {
      {"default is zero", Vec3(), Vec3(0, 0, 0)},
      {"sum", a + b, Vec3(5, -3, 9)},
      {"difference", a - b, Vec3(-3, 7, -3)},
      {"negation", -a, Vec3(-1, -2, -3)},
      {"scalar right", a * 2.0f, Vec3(2, 4, 6)},
      {"scalar left", 2.0f * a, Vec3(2, 4, 6)},
      {"division", b / 2.0f, Vec3(2, -2.5f, 3)},
      {"+=",
       [&] {
         // Compound assignment changes its left side, so each of these rows works on a copy inside
         // a lambda called on the spot; a and b stay intact for the rows that follow.
         Vec3 v = a;
         v += b;
         return v;
       }(),
       Vec3(5, -3, 9)},
      {"-=",
       [&] {
         Vec3 v = a;
         v -= b;
         return v;
       }(),
       Vec3(-3, 7, -3)},
      {"*=",
       [&] {
         Vec3 v = a;
         v *= -1.0f;
         return v;
       }(),
       Vec3(-1, -2, -3)},
      {"/=",
       [&] {
         Vec3 v = b;
         v /= 4.0f;
         return v;
       }(),
       Vec3(1, -1.25f, 1.5f)},
      {"Scale is component-wise", Vec3::Scale(a, b), Vec3(4, -10, 18)},
      {"Cross Up x Forward is Right", Vec3::Cross(Vec3::Up(), Vec3::Forward()), Vec3::Right()},
      {"Cross Forward x Right is Up", Vec3::Cross(Vec3::Forward(), Vec3::Right()), Vec3::Up()},
      {"Cross general", Vec3::Cross(a, b), Vec3(27, 6, -13)},
      {"Normalized", Vec3(3, 0, 4).Normalized(), Vec3(0.6f, 0, 0.8f)},
      {"Normalized zero stays zero", Vec3().Normalized(), Vec3()},
      {"Lerp middle", Vec3::Lerp(a, b, 0.5f), Vec3(2.5f, -1.5f, 4.5f)},
      {"Lerp clamps t above 1", Vec3::Lerp(a, b, 2.0f), b},
      {"Lerp clamps t below 0", Vec3::Lerp(a, b, -1.0f), a},
      {"LerpUnclamped extrapolates", Vec3::LerpUnclamped(a, b, 2.0f), Vec3(7, -12, 9)},
      {"MoveTowards steps by maxDelta", Vec3::MoveTowards(Vec3(), Vec3(10, 0, 0), 3.0f), Vec3(3, 0, 0)},
      {"MoveTowards stops at target", Vec3::MoveTowards(Vec3(), Vec3(0, 0, 2), 3.0f), Vec3(0, 0, 2)},
      {"MoveTowards negative moves away", Vec3::MoveTowards(Vec3(), Vec3(0, 4, 0), -1.0f), Vec3(0, -1, 0)},
      {"ProjectOnPlane drops the normal part", Vec3::ProjectOnPlane(Vec3(1, 5, 2), Vec3::Up()), Vec3(1, 0, 2)},
      {"ProjectOnPlane non-unit normal", Vec3::ProjectOnPlane(Vec3(1, 5, 2), Vec3(0, 3, 0)), Vec3(1, 0, 2)},
      {"ProjectOnPlane zero normal keeps v", Vec3::ProjectOnPlane(Vec3(1, 5, 2), Vec3()), Vec3(1, 5, 2)},
      {"Down", Vec3::Down(), -Vec3::Up()},
      {"Back", Vec3::Back(), -Vec3::Forward()},
      {"Left", Vec3::Left(), -Vec3::Right()},
      {"One", Vec3::One(), Vec3(1, 1, 1)},
  };
  for (const Vec3Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Exact comparison would be too strict here: normalizing (3, 0, 4) divides by 5, and neither
    // 0.6 nor 0.8 has an exact float value.
    EXPECT_TRUE(VecNear(c.got, c.want, 1e-6f));
  }
}

TEST(Vec2, ArithmeticMatchesHandComputedValues) {
  const Vec2 a(1, 2);
  // Lerp at t = 0.25 gives (1 - 0.25*4, 2 + 0.25*4) = (0, 3). Unclamped at t = -1 it steps back
  // from a by the whole difference: (1 + 4, 2 - 4) = (5, -2).
  const Vec2 b(-3, 6);
  const Vec2Case cases[] = {
      {"default is zero", Vec2(), Vec2(0, 0)},
      {"sum", a + b, Vec2(-2, 8)},
      {"difference", a - b, Vec2(4, -4)},
      {"negation", -a, Vec2(-1, -2)},
      {"scalar right", a * 3.0f, Vec2(3, 6)},
      {"scalar left", 3.0f * a, Vec2(3, 6)},
      {"division", b / 2.0f, Vec2(-1.5f, 3)},
      {"+=",
       [&] {
         Vec2 v = a;
         v += b;
         return v;
       }(),
       Vec2(-2, 8)},
      {"-=",
       [&] {
         Vec2 v = a;
         v -= b;
         return v;
       }(),
       Vec2(4, -4)},
      {"*=",
       [&] {
         Vec2 v = a;
         v *= 2.0f;
         return v;
       }(),
       Vec2(2, 4)},
      {"/=",
       [&] {
         Vec2 v = b;
         v /= 3.0f;
         return v;
       }(),
       Vec2(-1, 2)},
      {"Normalized", Vec2(0, -5).Normalized(), Vec2(0, -1)},
      {"Normalized zero stays zero", Vec2().Normalized(), Vec2()},
      {"Lerp middle", Vec2::Lerp(a, b, 0.25f), Vec2(0, 3)},
      {"Lerp clamps t", Vec2::Lerp(a, b, 5.0f), b},
      {"LerpUnclamped extrapolates", Vec2::LerpUnclamped(a, b, -1.0f), Vec2(5, -2)},
  };
  for (const Vec2Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(VecNear(c.got, c.want, 1e-6f));
  }
}

TEST(Vec3, LengthsDotsAndDistancesMatchHandComputedValues) {
  // The inputs are chosen for whole roots: 4 + 9 + 36 = 49 gives length 7, and (3, 4, 7) - (1, 1,
  // 1) is the same (2, 3, 6).
  const FloatCase cases[] = {
      {"Vec3 Length", Vec3(2, 3, 6).Length(), 7.0f},
      {"Vec3 SqrLength", Vec3(2, 3, 6).SqrLength(), 49.0f},
      {"Vec3 Dot", Vec3::Dot(Vec3(1, 2, 3), Vec3(4, -5, 6)), 12.0f},
      {"Vec3 Dot perpendicular", Vec3::Dot(Vec3::Up(), Vec3::Right()), 0.0f},
      {"Vec3 Distance", Vec3::Distance(Vec3(1, 1, 1), Vec3(3, 4, 7)), 7.0f},
      {"Vec3 SqrDistance", Vec3::SqrDistance(Vec3(1, 1, 1), Vec3(3, 4, 7)), 49.0f},
      {"Vec3 Normalized length", Vec3(-1, 7, 0.5f).Normalized().Length(), 1.0f},
      {"Vec2 Length", Vec2(3, 4).Length(), 5.0f},
      {"Vec2 SqrLength", Vec2(3, 4).SqrLength(), 25.0f},
      {"Vec2 Dot", Vec2::Dot(Vec2(1, 2), Vec2(-3, 6)), 9.0f},
      {"Vec2 Distance", Vec2::Distance(Vec2(1, 1), Vec2(4, 5)), 5.0f},
      {"Vec2 SqrDistance", Vec2::SqrDistance(Vec2(1, 1), Vec2(4, 5)), 25.0f},
  };
  for (const FloatCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Floats near 49 lie about 4e-6 apart, so the 1e-6 used for vectors would accept nothing but
    // the exact value here.
    EXPECT_NEAR(c.got, c.want, 1e-5f);
  }
}

TEST(Vec3, EqualityIsExact) {
  EXPECT_EQ(Vec3(1, 2, 3), Vec3(1, 2, 3));
  // 3.0001f is hundreds of float steps away from 3, so the literal cannot round back to the same
  // value.
  EXPECT_NE(Vec3(1, 2, 3), Vec3(1, 2, 3.0001f));
  EXPECT_NE(Vec3(1, 2, 3), Vec3(1, 2.0001f, 3));
  EXPECT_EQ(Vec2(1, 2), Vec2(1, 2));
  EXPECT_NE(Vec2(1, 2), Vec2(1.0001f, 2));
}

}  // namespace
