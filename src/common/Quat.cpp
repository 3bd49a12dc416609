#include "common/Quat.h"

#include <cmath>

namespace {

// Below this length of the horizontal part of the rotated Forward (cos pitch)
// the yaw and roll are no longer separable in float precision (errors grow as
// noise / cos pitch), so EulerAngles treats the rotation as gimbal locked.
constexpr double kGimbalCos = 3e-4;

// deg wrapped into [0, 360) as a float: rounding to float may land on 360.
float WrapDegrees(double deg) {
  double d = std::fmod(deg, 360.0);
  if (d < 0.0) d += 360.0;
  const float f = static_cast<float>(d);
  return (f >= 360.0f || f < 0.0f) ? 0.0f : f;
}

Quat Negated(Quat q) { return {-q.x, -q.y, -q.z, -q.w}; }

}  // namespace

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
  const float hx = xDeg * kDeg2Rad * 0.5f;
  const float hy = yDeg * kDeg2Rad * 0.5f;
  const float hz = zDeg * kDeg2Rad * 0.5f;
  const Quat qx(std::sin(hx), 0, 0, std::cos(hx));
  const Quat qy(0, std::sin(hy), 0, std::cos(hy));
  const Quat qz(0, 0, std::sin(hz), std::cos(hz));
  return qy * qx * qz;
}

Quat Quat::AngleAxis(float deg, Vec3 axis) {
  const float len = axis.Length();
  if (len == 0.0f || !std::isfinite(len)) return Identity();
  const float half = deg * kDeg2Rad * 0.5f;
  const float s = std::sin(half) / len;
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
  const Vec3 f = from.Normalized();
  const Vec3 t = to.Normalized();
  if (f == Vec3() || t == Vec3()) return Identity();
  const float d = Vec3::Dot(f, t);
  if (d < -0.999999f) {
    // Opposite directions: any axis perpendicular to from will do; prefer
    // the world up so that Forward to Back is a plain half turn of yaw.
    Vec3 axis = Vec3::ProjectOnPlane(Vec3::Up(), f);
    if (axis.SqrLength() < 1e-6f) axis = Vec3::ProjectOnPlane(Vec3::Right(), f);
    return AngleAxis(180.0f, axis);
  }
  const Vec3 c = Vec3::Cross(f, t);
  return Quat(c.x, c.y, c.z, 1.0f + d).Normalized();
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  const Vec3 f = forward.Normalized();
  if (f == Vec3()) return Identity();
  const Vec3 rightRaw = Vec3::Cross(up.Normalized(), f);
  if (rightRaw.SqrLength() < 1e-10f) return FromToRotation(Vec3::Forward(), f);
  const Vec3 r = rightRaw.Normalized();
  const Vec3 u = Vec3::Cross(f, r);

  // Rotation matrix with columns r, u, f (the images of Right, Up, Forward).
  const float m00 = r.x, m01 = u.x, m02 = f.x;
  const float m10 = r.y, m11 = u.y, m12 = f.y;
  const float m20 = r.z, m21 = u.z, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Vec3 Quat::EulerAngles() const {
  // Work in double on the normalised quaternion; R = Ry * Rx * Rz, so
  // m12 = -sin(pitch), (m02, m22) = cos(pitch) (sin, cos)(yaw) and
  // (m10, m11) = cos(pitch) (sin, cos)(roll).
  double qx = x, qy = y, qz = z, qw = w;
  const double len = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
  if (len == 0.0 || !std::isfinite(len)) return {};
  qx /= len;
  qy /= len;
  qz /= len;
  qw /= len;

  const double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
  const double m02 = 2.0 * (qx * qz + qw * qy);
  const double m10 = 2.0 * (qx * qy + qw * qz);
  const double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
  const double m12 = 2.0 * (qy * qz - qw * qx);
  const double m20 = 2.0 * (qx * qz - qw * qy);
  const double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);

  constexpr double kToDeg = 180.0 / 3.14159265358979323846;
  const double cosPitch = std::sqrt(m10 * m10 + m11 * m11);
  const double pitch = std::atan2(-m12, cosPitch);
  double yaw = 0.0;
  double roll = 0.0;
  if (cosPitch > kGimbalCos) {
    yaw = std::atan2(m02, m22);
    roll = std::atan2(m10, m11);
  } else {
    // Pitch +-90: yaw and roll turn about the same axis; give it all to yaw.
    yaw = std::atan2(-m20, m00);
  }
  return {WrapDegrees(pitch * kToDeg), WrapDegrees(yaw * kToDeg), WrapDegrees(roll * kToDeg)};
}

Quat Quat::Normalized() const {
  const float len = std::sqrt(Dot(*this, *this));
  if (len < 1e-12f || !std::isfinite(len)) return Identity();
  return {x / len, y / len, z / len, w / len};
}

float Quat::Angle(Quat a, Quat b) {
  // The relative turn r = a^-1 * b has half-angle atan2(|r.xyz|, |r.w|); this
  // stays accurate near 0 where acos(Dot) loses precision or sees Dot > 1.
  const Quat r = Quat(-a.x, -a.y, -a.z, a.w) * b;
  const double v = std::sqrt(double(r.x) * r.x + double(r.y) * r.y + double(r.z) * r.z);
  const double half = std::atan2(v, std::fabs(double(r.w)));
  return static_cast<float>(2.0 * half * (180.0 / 3.14159265358979323846));
}

Quat Quat::SlerpUnclamped(Quat a, Quat b, float t) {
  float cosTheta = Dot(a, b);
  if (cosTheta < 0.0f) {  // take the short way round
    b = Negated(b);
    cosTheta = -cosTheta;
  }
  float wa = 1.0f - t;
  float wb = t;
  if (cosTheta < 0.9995f) {
    const float theta = std::acos(cosTheta);
    const float sinTheta = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / sinTheta;
    wb = std::sin(t * theta) / sinTheta;
  }  // else nearly equal: a normalised lerp is accurate and avoids 0 / 0
  return Quat(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb).Normalized();
}

Quat Quat::Slerp(Quat a, Quat b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Quat Quat::RotateTowards(Quat from, Quat to, float maxDeg) {
  const float angle = Angle(from, to);
  if (angle == 0.0f || maxDeg >= angle) return to;
  return SlerpUnclamped(from, to, maxDeg / angle);
}
