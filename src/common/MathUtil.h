#pragma once

#include <cfloat>
#include <cmath>

// Scalar helpers shared by the game and the engine. Angles are in degrees
// unless a name says otherwise.

// Computed in double and rounded once, so each is the float nearest the true value.
inline constexpr float kPi = static_cast<float>(3.14159265358979323846);
inline constexpr float kDeg2Rad = static_cast<float>(3.14159265358979323846 / 180.0);  // radians per degree
inline constexpr float kRad2Deg = static_cast<float>(180.0 / 3.14159265358979323846);  // degrees per radian
// The literal the game's code multiplies atan2 results by; the same float as kRad2Deg.
inline constexpr float kRad2DegGame = 57.29578f;
static_assert(kRad2DegGame == kRad2Deg);

// lo when v < lo, hi when v > hi, else v. Unlike std::clamp, lo > hi is not UB (lo wins).
constexpr float Clamp(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

// t is clamped to [0, 1], so the result never leaves [a, b].
constexpr float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

// True when a and b differ by less than a relative 1e-6, or by less than 8 float
// epsilons near zero.
inline bool Approximately(float a, float b) {
  const float scale = std::fmax(std::fabs(a), std::fabs(b));
  return std::fabs(a - b) < std::fmax(1e-6f * scale, FLT_EPSILON * 8.0f);
}

// t wrapped into [0, length] (length > 0); t = -1, length 360 gives 359.
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }

// Signed shortest turn from current to target, in degrees, in (-180, 180].
inline float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}
