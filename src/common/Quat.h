#pragma once

#include "common/Vec3.h"

// A rotation as a unit quaternion (x, y, z vector part, w scalar part).
//
// The game's convention: positive yaw (about +y) turns Forward (+z) towards
// Right (+x), so yaw 90 faces +x; positive pitch (about +x) tilts Forward
// down, so pitch 90 faces -y; positive roll (about +z) turns Right towards Up.
// Euler angles apply roll first, then pitch, then yaw: Euler(x, y, z) ==
// Euler(0, y, 0) * Euler(x, 0, 0) * Euler(0, 0, z).
struct Quat {
  float x = 0;
  float y = 0;
  float z = 0;
  float w = 1;

  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quat Identity() { return {0, 0, 0, 1}; }

  // Degrees; roll z first, then pitch x, then yaw y (see above).
  static Quat Euler(float xDeg, float yDeg, float zDeg);
  static Quat Euler(Vec3 eulerDeg) { return Euler(eulerDeg.x, eulerDeg.y, eulerDeg.z); }
  // Rotation by deg degrees about axis (any length; a zero axis gives identity).
  static Quat AngleAxis(float deg, Vec3 axis);
  // Maps Forward to forward's direction with the rotated Up as close to up as
  // possible. A zero forward gives identity; a forward parallel to up gives
  // the shortest turn from Forward to forward.
  static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
  // Shortest turn taking from's direction to to's direction (identity if either is zero).
  static Quat FromToRotation(Vec3 from, Vec3 to);

  // Euler angles (degrees) that Euler() turns back into this rotation, each
  // in [0, 360). Pitch is taken in [-90, 90] (stored as [0, 90] or [270, 360));
  // at pitch +-90 roll is 0 and yaw carries the whole turn.
  Vec3 EulerAngles() const;

  // Composition: (a * b) * v == a * (b * v), i.e. b is applied first.
  constexpr Quat operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  // Rotates v (assumes a unit quaternion).
  constexpr Vec3 operator*(Vec3 v) const {
    const Vec3 u(x, y, z);
    const Vec3 t = Vec3::Cross(u, v) * 2.0f;
    return v + t * w + Vec3::Cross(u, t);
  }
  // Exact comparison; q and -q are the same rotation but compare unequal.
  // Use Angle for tolerance.
  constexpr bool operator==(const Quat&) const = default;

  // The opposite rotation (conjugate over squared length); a zero quaternion stays zero.
  constexpr Quat Inverse() const {
    const float sqr = x * x + y * y + z * z + w * w;
    if (sqr == 0.0f) return {0, 0, 0, 0};
    const float inv = 1.0f / sqr;
    return {-x * inv, -y * inv, -z * inv, w * inv};
  }
  // Unit length; a (near) zero quaternion becomes identity.
  Quat Normalized() const;

  static constexpr float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // Smallest angle in degrees, in [0, 180], turning a into b. q and -q count as equal.
  static float Angle(Quat a, Quat b);
  // Shortest-path spherical interpolation; t clamped to [0, 1].
  static Quat Slerp(Quat a, Quat b, float t);
  static Quat SlerpUnclamped(Quat a, Quat b, float t);
  // Turns from towards to by at most maxDeg degrees; returns to exactly once
  // within reach. A negative maxDeg turns away.
  static Quat RotateTowards(Quat from, Quat to, float maxDeg);
};
