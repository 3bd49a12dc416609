/*
 * Fixes the rotation conventions of Quat and checks its operations against them. Hand-computed
 * vectors first establish the meaning of yaw, pitch and roll and the order in which they apply;
 * later tests then use Quat::Euler as the reference for axis-angle, look, interpolation and
 * shortest-turn results. Broad properties, such as round trips and inverses, are checked over
 * grids of angles. Rotations are mostly compared by the angle between them, because a quaternion
 * and its negation turn vectors alike.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MathExpect.h"
#include "common/MathUtil.h"
#include "common/Quat.h"

namespace {

// The sine and cosine of 45 degrees, for the row that tilts Forward halfway down.
constexpr float kHalfSqrt2 = 0.70710678f;

// Combines each pitch with 9 yaws and 9 rolls, 81 rotations per pitch, including negative angles
// and one past 180. Callers choose the pitches because pitch decides whether the Euler angles of a
// rotation are unique.
std::vector<Vec3> EulerGrid(std::initializer_list<float> pitches) {
  const float turns[] = {-170, -90, -30, 0, 45, 90, 135, 180, 300};
  std::vector<Vec3> grid;
  for (float x : pitches)
    for (float y : turns)
      for (float z : turns) grid.emplace_back(x, y, z);
  return grid;
}

// The range is half-open: 360 itself is refused, since it would be a second name for 0.
void ExpectInDegreeRange(Vec3 e) {
  for (float c : {e.x, e.y, e.z}) {
    EXPECT_GE(c, 0.0f);
    EXPECT_LT(c, 360.0f);
  }
}

TEST(Quat, EulerFollowsTheGameRotationConvention) {
  struct Case {
    const char* what;
    Vec3 euler;
    Vec3 in;
    Vec3 want;
  };
  // The order can be traced in "roll before pitch": roll 90 takes Right to Up, then pitch 90 takes
  // Up to +z. Pitching first would leave Right where it is, and the roll would end at Up. In the
  // last row x is cos 30 * sin 30, y is -sin 30 and z is cos 30 squared.
  const Case cases[] = {
      {"yaw 0 faces +z", {0, 0, 0}, Vec3::Forward(), {0, 0, 1}},
      {"yaw 90 faces +x", {0, 90, 0}, Vec3::Forward(), {1, 0, 0}},
      {"yaw 180 faces -z", {0, 180, 0}, Vec3::Forward(), {0, 0, -1}},
      {"yaw 270 faces -x", {0, 270, 0}, Vec3::Forward(), {-1, 0, 0}},
      {"yaw -90 faces -x", {0, -90, 0}, Vec3::Forward(), {-1, 0, 0}},
      {"yaw 90 turns Right to Back", {0, 90, 0}, Vec3::Right(), {0, 0, -1}},
      {"pitch 90 faces down", {90, 0, 0}, Vec3::Forward(), {0, -1, 0}},
      {"pitch -90 faces up", {-90, 0, 0}, Vec3::Forward(), {0, 1, 0}},
      {"pitch 45 tilts down", {45, 0, 0}, Vec3::Forward(), {0, -kHalfSqrt2, kHalfSqrt2}},
      {"roll 90 turns Right to Up", {0, 0, 90}, Vec3::Right(), {0, 1, 0}},
      // Each of these differs from the other orders of applying the three turns.
      {"pitch before yaw", {90, 90, 0}, Vec3::Forward(), {0, -1, 0}},
      {"roll before yaw", {0, 90, 90}, Vec3::Right(), {0, 1, 0}},
      {"roll before pitch", {90, 0, 90}, Vec3::Right(), {0, 0, 1}},
      {"yaw 30 pitch 30", {30, 30, 0}, Vec3::Forward(), {0.4330127f, -0.5f, 0.75f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(VecNear(Quat::Euler(c.euler) * c.in, c.want));
  }
}

TEST(Quat, EulerComposesYawTimesPitchTimesRoll) {
  for (const Vec3& e : EulerGrid({-60, 0, 30, 90, 200})) {
    SCOPED_TRACE(::testing::PrintToString(e));
    // The right operand acts first, so this product rolls, then pitches, then yaws.
    const Quat composed = Quat::Euler(0, e.y, 0) * Quat::Euler(e.x, 0, 0) * Quat::Euler(0, 0, e.z);
    EXPECT_TRUE(SameRotation(Quat::Euler(e), composed, 1e-3f));
    // The dot product of a quaternion with itself is its squared length, so this asks for a unit
    // result.
    EXPECT_NEAR(Quat::Dot(Quat::Euler(e), Quat::Euler(e)), 1.0f, 1e-5f);
  }
}

TEST(Quat, ProductAppliesTheRightOperandFirst) {
  const Quat yaw = Quat::Euler(0, 90, 0);
  const Quat pitch = Quat::Euler(90, 0, 0);
  // Pitch turns Forward to down, which yaw leaves alone. In the other order yaw gives +x, the
  // pitch axis, which pitch leaves alone.
  EXPECT_TRUE(VecNear((yaw * pitch) * Vec3::Forward(), Vec3(0, -1, 0)));
  EXPECT_TRUE(VecNear((pitch * yaw) * Vec3::Forward(), Vec3(1, 0, 0)));
  const Quat a = Quat::Euler(20, 130, -40);
  const Quat b = Quat::Euler(-70, 10, 100);
  const Vec3 v(0.3f, -2, 5);
  EXPECT_TRUE(VecNear((a * b) * v, a * (b * v), 1e-5f));
  EXPECT_EQ(Quat::Identity() * a, a);
  // A rotation must keep the length of a vector.
  EXPECT_NEAR((a * v).Length(), v.Length(), 1e-5f);
}

TEST(Quat, AngleAxisMatchesEulerOnThePrincipalAxes) {
  EXPECT_TRUE(SameRotation(Quat::AngleAxis(90, Vec3::Up()), Quat::Euler(0, 90, 0), 1e-3f));
  EXPECT_TRUE(SameRotation(Quat::AngleAxis(-35, Vec3::Right()), Quat::Euler(-35, 0, 0), 1e-3f));
  EXPECT_TRUE(SameRotation(Quat::AngleAxis(120, Vec3::Forward()), Quat::Euler(0, 0, 120), 1e-3f));
  EXPECT_TRUE(SameRotation(Quat::AngleAxis(90, Vec3(0, 7, 0)), Quat::Euler(0, 90, 0), 1e-3f))
      << "a non-unit axis must not scale the quaternion";
  // A zero axis gives no direction to turn about, so the result is no rotation whatever the angle.
  EXPECT_EQ(Quat::AngleAxis(45, Vec3()), Quat::Identity());
}

TEST(Quat, EulerAnglesRoundTripAwayFromGimbalLock) {
  // These pitches stay strictly between -90 and 90, where a rotation has one triple up to full
  // turns. That is what allows each angle to be compared by itself below.
  for (const Vec3& e : EulerGrid({-85, -60, -30, -5, 0, 10, 45, 80, 89})) {
    SCOPED_TRACE(::testing::PrintToString(e));
    const Quat q = Quat::Euler(e);
    const Vec3 back = q.EulerAngles();
    ExpectInDegreeRange(back);
    EXPECT_TRUE(SameRotation(Quat::Euler(back), q));
    // DeltaAngle ignores full turns: a yaw of -170 comes back as 190, and the difference between
    // the two is 0.
    EXPECT_NEAR(DeltaAngle(back.x, e.x), 0.0f, 0.01f);
    EXPECT_NEAR(DeltaAngle(back.y, e.y), 0.0f, 0.01f);
    EXPECT_NEAR(DeltaAngle(back.z, e.z), 0.0f, 0.01f);
  }
}

TEST(Quat, EulerAnglesDescribeTheSameRotationInGimbalLockAndBeyond) {
  // Pitch +-90 is gimbal lock; pitch past 90 comes back as an equivalent triple.
  for (const Vec3& e : EulerGrid({-90, 90, 270, 100, 135, 180, -120})) {
    SCOPED_TRACE(::testing::PrintToString(e));
    const Quat q = Quat::Euler(e);
    const Vec3 back = q.EulerAngles();
    ExpectInDegreeRange(back);
    // Different triples describe one rotation here, so only the rotation is compared, not the
    // angles themselves.
    EXPECT_TRUE(SameRotation(Quat::Euler(back), q));
    // Pitch must come back within 90 degrees of level, with negative pitch wrapped to 270 and
    // above. A pitch of 100 can return as 80 with yaw and roll both turned by 180.
    EXPECT_TRUE(back.x <= 90.0f || back.x >= 270.0f) << back.x;
  }
}

TEST(Quat, EulerAnglesWrapNegativeAnglesIntoRange) {
  EXPECT_NEAR(Quat::Euler(0, -90, 0).EulerAngles().y, 270.0f, 1e-3f);
  EXPECT_NEAR(Quat::Euler(-30, 0, 0).EulerAngles().x, 330.0f, 1e-3f);
  EXPECT_NEAR(Quat::Euler(0, 0, -1).EulerAngles().z, 359.0f, 1e-3f);
  // Just below zero rounds to 360 in float; it must come back as 0 instead.
  ExpectInDegreeRange(Quat::Euler(-1e-5f, -1e-5f, -1e-5f).EulerAngles());
  EXPECT_EQ(Quat::Identity().EulerAngles(), Vec3());
}

TEST(Quat, LookRotationFacesForwardWithUpKeptUp) {
  struct Case {
    const char* what;
    Vec3 forward;
    Vec3 wantEuler;
  };
  // Pitch is positive downwards, so looking up by 45 degrees is expected as 315, not 45.
  const Case cases[] = {
      {"+z is identity", {0, 0, 1}, {0, 0, 0}},
      {"+x is yaw 90", {1, 0, 0}, {0, 90, 0}},
      {"-z is yaw 180", {0, 0, -1}, {0, 180, 0}},
      {"-x is yaw 270", {-1, 0, 0}, {0, 270, 0}},
      {"diagonal is yaw 45, length ignored", {3, 0, 3}, {0, 45, 0}},
      {"down and ahead is pitch 45", {0, -2, 2}, {45, 0, 0}},
      {"up and to the left", {-1, 1, 0}, {315, 270, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Quat q = Quat::LookRotation(c.forward);
    EXPECT_TRUE(VecNear(q * Vec3::Forward(), c.forward.Normalized()));
    EXPECT_TRUE(SameRotation(q, Quat::Euler(c.wantEuler)));
    EXPECT_NEAR((q * Vec3::Right()).y, 0.0f, 1e-5f) << "no roll: Right stays level";
    // A view rolled by 180 degrees would also keep Right level; this check rules it out.
    EXPECT_GT((q * Vec3::Up()).y, 0.0f);
  }
}

TEST(Quat, LookRotationHonoursACustomUp) {
  const Quat q = Quat::LookRotation(Vec3::Forward(), Vec3::Right());
  EXPECT_TRUE(VecNear(q * Vec3::Forward(), Vec3::Forward()));
  EXPECT_TRUE(VecNear(q * Vec3::Up(), Vec3::Right()));
  // An up that is not perpendicular is projected onto the plane of forward.
  const Quat tilted = Quat::LookRotation(Vec3(0, 0, 1), Vec3(1, 1, 5));
  // Forward is +z, so the projection drops the 5 and leaves (1, 1, 0).
  EXPECT_TRUE(VecNear(tilted * Vec3::Up(), Vec3(1, 1, 0).Normalized()));
}

TEST(Quat, LookRotationHandlesForwardParallelToUpAndZeroForward) {
  struct Case {
    const char* what;
    Vec3 forward;
    Vec3 up;
  };
  // In these rows up is zero or parallel to forward, so it cannot settle the roll. The loop
  // therefore asks only for a finite unit quaternion that faces the right way.
  const Case cases[] = {
      {"straight up", {0, 1, 0}, {0, 1, 0}},
      {"straight down", {0, -3, 0}, {0, 1, 0}},
      {"along a custom up", {1, 0, 0}, {-2, 0, 0}},
      {"zero up", {0, 0, -1}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Quat q = Quat::LookRotation(c.forward, c.up);
    for (float v : {q.x, q.y, q.z, q.w}) EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(Quat::Dot(q, q), 1.0f, 1e-5f);
    EXPECT_TRUE(VecNear(q * Vec3::Forward(), c.forward.Normalized()));
  }
  // With no direction to look in, the result falls back to the identity.
  EXPECT_EQ(Quat::LookRotation(Vec3()), Quat::Identity());
  EXPECT_NEAR(Quat::LookRotation(Vec3::Up()).EulerAngles().x, 270.0f, 1e-3f);
}

TEST(Quat, AngleIsTheSmallestTurnBetweenTwoRotations) {
  struct Case {
    const char* what;
    Quat a;
    Quat b;
    float want;
  };
  const Quat q = Quat::Euler(33, 140, -75);
  // The last row has a dot product just over 1, where acos would give NaN if it were applied
  // directly. The row before it needs the sign of the dot product to be ignored.
  const Case cases[] = {
      {"quarter turn", Quat::Identity(), Quat::Euler(0, 90, 0), 90},
      {"270 is a quarter turn the other way", Quat::Identity(), Quat::Euler(0, 270, 0), 90},
      {"half turn", Quat::Identity(), Quat::Euler(0, 180, 0), 180},
      {"relative to a general rotation", q, q * Quat::AngleAxis(25, Vec3(1, 2, 3)), 25},
      {"q and -q are the same rotation", q, Quat(-q.x, -q.y, -q.z, -q.w), 0},
      {"Dot slightly above 1", Quat(0, 0, 0, 1.0000002f), Quat(0, 0, 0, 1.0000002f), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float angle = Quat::Angle(c.a, c.b);
    EXPECT_NEAR(angle, c.want, 1e-3f);
    // The angle must not depend on which rotation comes first.
    EXPECT_NEAR(Quat::Angle(c.b, c.a), angle, 1e-3f);
  }
  // Float precision: acos(Dot) would report hundredths of a degree here.
  for (const Vec3& e : EulerGrid({-60, 0, 45})) EXPECT_LT(Quat::Angle(Quat::Euler(e), Quat::Euler(e)), 1e-3f);
}

TEST(Quat, SlerpHitsEndpointsMidpointAndClampsT) {
  const Quat a = Quat::Euler(0, 10, 0);
  const Quat b = Quat::Euler(0, 110, 0);
  EXPECT_TRUE(SameRotation(Quat::Slerp(a, b, 0), a));
  EXPECT_TRUE(SameRotation(Quat::Slerp(a, b, 1), b));
  // The yaws are 100 degrees apart, so half the way is 10 + 50 = 60, a quarter is 35, and the
  // unclamped 1.5 below is 160.
  EXPECT_TRUE(SameRotation(Quat::Slerp(a, b, 0.5f), Quat::Euler(0, 60, 0)));
  EXPECT_TRUE(SameRotation(Quat::Slerp(a, b, 0.25f), Quat::Euler(0, 35, 0)));
  EXPECT_TRUE(SameRotation(Quat::Slerp(a, b, 2), b));
  EXPECT_TRUE(SameRotation(Quat::Slerp(a, b, -1), a));
  EXPECT_TRUE(SameRotation(Quat::SlerpUnclamped(a, b, 1.5f), Quat::Euler(0, 160, 0)));
  // The short way round, even when b is given with the opposite sign.
  EXPECT_TRUE(SameRotation(Quat::Slerp(a, Quat(-b.x, -b.y, -b.z, -b.w), 0.5f), Quat::Euler(0, 60, 0)));
  // From 350 to 30 the short way is 40 degrees through zero; half of it gives 370, which is yaw
  // 10. Averaging the angles would give 190.
  EXPECT_TRUE(SameRotation(Quat::Slerp(Quat::Euler(0, 350, 0), Quat::Euler(0, 30, 0), 0.5f), Quat::Euler(0, 10, 0)));
  // Nearly equal rotations must not divide by sin(0).
  const Quat near = Quat::Slerp(a, Quat::Euler(0, 10.0001f, 0), 0.5f);
  EXPECT_TRUE(std::isfinite(near.w));
  EXPECT_TRUE(SameRotation(near, a));
}

TEST(Quat, RotateTowardsStepsByAtMostMaxDegrees) {
  const Quat target = Quat::Euler(0, 90, 0);
  EXPECT_TRUE(SameRotation(Quat::RotateTowards(Quat::Identity(), target, 30), Quat::Euler(0, 30, 0)));
  // A step that reaches or passes the target must return the target itself, so this is exact
  // equality rather than a tolerance.
  EXPECT_EQ(Quat::RotateTowards(Quat::Identity(), target, 90), target);
  EXPECT_EQ(Quat::RotateTowards(Quat::Identity(), target, 500), target);
  EXPECT_TRUE(SameRotation(Quat::RotateTowards(Quat::Identity(), target, 0), Quat::Identity()));
}

TEST(Quat, InverseUndoesTheRotation) {
  for (const Vec3& e : EulerGrid({-80, 0, 30, 90})) {
    SCOPED_TRACE(::testing::PrintToString(e));
    const Quat q = Quat::Euler(e);
    // Both orders are checked, since the product depends on the order of its operands.
    EXPECT_TRUE(SameRotation(q.Inverse() * q, Quat::Identity()));
    EXPECT_TRUE(SameRotation(q * q.Inverse(), Quat::Identity()));
    EXPECT_TRUE(VecNear(q.Inverse() * (q * Vec3(1, -2, 3)), Vec3(1, -2, 3), 1e-5f));
  }
  const Quat scaled(0, 0, 0, 2);
  // The squared length is 4, so w becomes 2 / 4 = 0.5. Negating x, y and z alone would leave it at
  // 2 and be right only for unit quaternions.
  EXPECT_EQ(scaled.Inverse(), Quat(0, 0, 0, 0.5f)) << "inverse divides by the squared length";
}

TEST(Quat, NormalizedGivesUnitLengthAndIdentityForZero) {
  // The length is 5, which gives 3 / 5 and 4 / 5.
  const Quat n = Quat(0, 3, 0, 4).Normalized();
  EXPECT_NEAR(n.y, 0.6f, 1e-6f);
  EXPECT_NEAR(n.w, 0.8f, 1e-6f);
  EXPECT_EQ(Quat(0, 0, 0, 0).Normalized(), Quat::Identity());
  EXPECT_EQ(Quat(), Quat::Identity());
}

TEST(Quat, FromToRotationTakesTheShortestTurn) {
  struct Case {
    const char* what;
    Vec3 from;
    Vec3 to;
  };
  // For opposite vectors any perpendicular axis gives a shortest turn, so the table checks where
  // the vector lands and how far it turned, but not the axis.
  const Case cases[] = {
      {"quarter turn", {0, 0, 1}, {1, 0, 0}},
      {"opposite", {0, 0, 1}, {0, 0, -1}},
      {"opposite along up", {0, 2, 0}, {0, -1, 0}},
      {"general", {1, 2, 3}, {-3, 0.5f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Quat q = Quat::FromToRotation(c.from, c.to);
    EXPECT_TRUE(VecNear(q * c.from.Normalized(), c.to.Normalized()));
    // Rounding can push the dot product of two unit vectors slightly outside -1 to 1, where acos
    // returns NaN, hence the clamp.
    const float want = std::acos(Clamp(Vec3::Dot(c.from.Normalized(), c.to.Normalized()), -1, 1)) * kRad2Deg;
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), q), want, 1e-2f);
  }
  // This does fix the axis for one opposite pair: Forward reaches Back by a yaw, not by a pitch
  // over the top.
  EXPECT_TRUE(SameRotation(Quat::FromToRotation(Vec3::Forward(), Vec3::Back()), Quat::Euler(0, 180, 0)));
}

}  // namespace
