/*
 * Computes where a ray first enters a box, sphere or capsule. RayShape picks the test from the
 * ShapeSpec and unpacks its dims; the capsule test combines a cylinder with two RaySphere calls
 * for its ends. Directions must have unit length, since t is used as a distance and the sphere
 * formula leaves out the division by the squared length.
 */
#include "engine/physics/RayTests.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace lh {

// Clips the ray against three pairs of parallel planes: the latest entry and the earliest exit
// bound the part inside the box. From (-3, 0, 0) along +x with half sizes of 1, x gives t0 = 2 and
// t1 = 4, so t is 2 and the normal (-1, 0, 0).
bool RayBox(Vec3 o, Vec3 d, Vec3 half, float& t, Vec3& normal) {
  const float os[3] = {o.x, o.y, o.z};
  const float ds[3] = {d.x, d.y, d.z};
  const float hs[3] = {half.x, half.y, half.z};
  if (std::fabs(o.x) <= half.x && std::fabs(o.y) <= half.y && std::fabs(o.z) <= half.z) return false;
  float enter = -std::numeric_limits<float>::infinity();
  float exit = std::numeric_limits<float>::infinity();
  int axis = -1;
  float side = 0;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to these faces either misses the box or is not limited by this axis; skipping
    // it also avoids dividing by zero.
    if (ds[i] == 0.0f) {
      if (std::fabs(os[i]) > hs[i]) return false;
      continue;
    }
    const float inv = 1.0f / ds[i];
    float t0 = (-hs[i] - os[i]) * inv;
    float t1 = (hs[i] - os[i]) * inv;
    float s = -1.0f;  // entering through the low face when moving up the axis
    if (t0 > t1) {
      std::swap(t0, t1);
      s = 1.0f;
    }
    // The strict comparison lets the lower axis give the normal when a ray meets an edge or corner
    // exactly.
    if (t0 > enter) {
      enter = t0;
      axis = i;
      side = s;
    }
    exit = std::min(exit, t1);
  }
  // An entry after the exit is a miss, and a negative entry means the box lies behind the origin.
  if (axis < 0 || enter > exit || enter < 0.0f) return false;
  t = enter;
  normal = Vec3(axis == 0 ? side : 0, axis == 1 ? side : 0, axis == 2 ? side : 0);
  return true;
}

// From (-5, 0, 0) along +x to a unit sphere at zero, b is -5 and disc 1, so t is 4. May write t
// even when it returns false.
bool RaySphere(Vec3 o, Vec3 d, Vec3 c, float r, float& t) {
  const Vec3 m = o - c;
  if (Vec3::Dot(m, m) <= r * r) return false;  // inside
  const float b = Vec3::Dot(m, d);
  if (b > 0.0f) return false;  // outside and moving away
  // r^2 minus the squared distance from the centre to the line: no cancellation for far origins.
  const float disc = r * r - (m - d * b).SqrLength();
  if (disc < 0.0f) return false;
  t = -b - std::sqrt(disc);
  return t >= 0.0f;
}

bool RayCapsule(Vec3 o, Vec3 d, Vec3 axis, float hl, float r, float& t, Vec3& normal) {
  const float along = std::clamp(Vec3::Dot(o, axis), -hl, hl);
  if (Vec3::SqrDistance(o, axis * along) <= r * r) return false;  // inside
  float best = std::numeric_limits<float>::infinity();
  // The side of the cylinder.
  const Vec3 op = o - axis * Vec3::Dot(o, axis);
  const Vec3 dp = d - axis * Vec3::Dot(d, axis);
  const float speed = dp.Length();  // sideways distance covered per unit along the ray
  if (speed > 1e-6f) {
    const Vec3 dn = dp / speed;
    const float b = Vec3::Dot(op, dn);
    const float disc = r * r - (op - dn * b).SqrLength();
    if (disc >= 0.0f) {
      // Dividing by speed turns sideways distance into ray distance: 3 units sideways at speed 0.6
      // give t = 5.
      const float tc = (-b - std::sqrt(disc)) / speed;
      if (tc >= 0.0f && std::fabs(Vec3::Dot(o + d * tc, axis)) <= hl) best = tc;
    }
  }
  // The two end caps.
  for (float end : {-hl, hl}) {
    float ts = 0;
    if (RaySphere(o, d, axis * end, r, ts) && ts < best) best = ts;
  }
  if (!std::isfinite(best)) return false;
  t = best;
  const Vec3 p = o + d * t;
  // The nearest point of the core segment gives a sideways normal on the cylinder and a radial one
  // on a cap.
  const float k = std::clamp(Vec3::Dot(p, axis), -hl, hl);
  normal = (p - axis * k).Normalized();
  return true;
}

bool RayShape(const ShapeSpec& spec, Vec3 o, Vec3 d, float& t, Vec3& normal) {
  switch (spec.kind) {
    case ColliderShape::Box:
      return RayBox(o, d, spec.dims, t, normal);
    case ColliderShape::Sphere:
      if (!RaySphere(o, d, Vec3(), spec.dims.x, t)) return false;
      normal = (o + d * t).Normalized();
      return true;
    case ColliderShape::Capsule: {
      const int axis = static_cast<int>(spec.dims.z);
      const Vec3 a(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
      return RayCapsule(o, d, a, spec.dims.y * 0.5f, spec.dims.x, t, normal);
    }
  }
  return false;
}

}  // namespace lh
