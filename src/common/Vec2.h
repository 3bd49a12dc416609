#pragma once

#include <cmath>

#include "common/MathUtil.h"

// A 2D float vector: screen positions and movements in pixels (origin bottom
// left, y up), or any pair of floats.
struct Vec2 {
  float x = 0;
  float y = 0;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr Vec2& operator-=(Vec2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr Vec2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  constexpr Vec2& operator/=(float s) {
    x /= s;
    y /= s;
    return *this;
  }
  // Exact comparison; use Approximately or Distance for tolerance.
  constexpr bool operator==(const Vec2&) const = default;

  float Length() const { return std::sqrt(SqrLength()); }
  constexpr float SqrLength() const { return x * x + y * y; }
  // Unit vector in the same direction; vectors shorter than 1e-5 become zero.
  Vec2 Normalized() const {
    const float len = Length();
    return len > 1e-5f ? Vec2(x / len, y / len) : Vec2();
  }

  static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
  static constexpr float SqrDistance(Vec2 a, Vec2 b) { return (a - b).SqrLength(); }
  static constexpr Vec2 LerpUnclamped(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
  // t clamped to [0, 1].
  static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
};

constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }
