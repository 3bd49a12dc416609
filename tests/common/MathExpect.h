/*
 * Makes gtest failures readable for vectors, quaternions and colours, and compares them with a
 * tolerance. The PrintTo overloads are found by argument-dependent lookup, so they must stay in
 * the namespace of the types they print; the checks use them through PrintToString to show both
 * values and the measured error.
 */
#pragma once

// Printing and tolerance checks for the shared math types in tests.

#include <gtest/gtest.h>

#include <ostream>

#include "common/Color.h"
#include "common/Quat.h"
#include "common/Vec2.h"
#include "common/Vec3.h"

inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Vec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(const Quat& q, std::ostream* os) {
  *os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
inline void PrintTo(const Color& c, std::ostream* os) {
  *os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// One distance is measured for the whole vector, not one per component. A NaN distance fails,
// because d <= tol is then false.
inline ::testing::AssertionResult VecNear(Vec3 got, Vec3 want, float tol = 1e-5f) {
  const float d = Vec3::Distance(got, want);
  if (d <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ::testing::PrintToString(got) << " is " << d << " from "
                                       << ::testing::PrintToString(want);
}

inline ::testing::AssertionResult VecNear(Vec2 got, Vec2 want, float tol = 1e-5f) {
  const float d = Vec2::Distance(got, want);
  if (d <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ::testing::PrintToString(got) << " is " << d << " from "
                                       << ::testing::PrintToString(want);
}

// Same rotation (q and -q alike) within tolDeg degrees.
inline ::testing::AssertionResult SameRotation(Quat got, Quat want, float tolDeg = 0.01f) {
  const float angle = Quat::Angle(got, want);
  // The comparison is strict, so a tolerance of 0 would reject even an exact match; a NaN angle
  // fails too.
  if (angle < tolDeg) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ::testing::PrintToString(got) << " is " << angle << " degrees from "
                                       << ::testing::PrintToString(want);
}
