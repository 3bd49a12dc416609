/*
 * Plain value type for colours: operators work channel by channel and return new values, and Lerp
 * blends two colours using the scalar helpers from MathUtil.h.
 */
#pragma once

#include "common/MathUtil.h"

// RGBA colour, each channel nominally in [0, 1]; arithmetic does not clamp.
struct Color {
  float r = 0;
  float g = 0;
  float b = 0;
  // Opaque by default, so a default-constructed Color equals Black(), not Clear().
  float a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }
  static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }  // fully transparent black

  // All four channels, alpha included.
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  // Subtracting two opaque colours leaves alpha 0, so the difference is fully transparent unless
  // alpha is set again.
  constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // Fades as well as darkens: White() * 0.5f gives 0.5 in all four channels.
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr bool operator==(const Color&) const = default;

  // t clamped to [0, 1]; every channel, alpha included, is interpolated.
  static constexpr Color Lerp(Color from, Color to, float t) {
    // Clamping once here lets the channels use LerpUnclamped; t = 1.5 blends as t = 1.
    t = Clamp01(t);
    return {LerpUnclamped(from.r, to.r, t), LerpUnclamped(from.g, to.g, t), LerpUnclamped(from.b, to.b, t),
            LerpUnclamped(from.a, to.a, t)};
  }
};

constexpr Color operator*(float s, Color c) { return c * s; }
