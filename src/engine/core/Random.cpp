#include "engine/core/Random.h"

#include <algorithm>
#include <utility>

namespace lh {
namespace {

// PCG32's multiplier, and the stream the game uses (any odd increment works;
// stream 54 makes Random(42) match the generator's published reference run).
constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kIncrement = (54ULL << 1u) | 1u;

}  // namespace

void Random::Seed(std::uint64_t seed) {
  state_ = 0;
  NextUint32();
  state_ += seed;
  NextUint32();
}

std::uint32_t Random::NextUint32() {
  const std::uint64_t old = state_;
  state_ = old * kMultiplier + kIncrement;
  const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
}

float Random::Value() {
  // The top 24 bits fit a float exactly; the division is correctly rounded
  // under IEEE 754, so the result is the same everywhere, and 2^24 - 1
  // divides to exactly 1.
  const std::uint32_t bits = NextUint32() >> 8u;
  return static_cast<float>(bits) / 16777215.0f;
}

float Random::Range(float min, float max) {
  if (min > max) std::swap(min, max);
  if (min == max) return min;
  // In double, so max - min cannot overflow for any float bounds; the clamp
  // catches the last rounding step landing just outside.
  const double t = Value();
  const double value = static_cast<double>(min) + (static_cast<double>(max) - static_cast<double>(min)) * t;
  return std::clamp(static_cast<float>(value), min, max);
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Reject the low (2^32 mod span) outputs so every residue is equally likely.
  const std::uint32_t threshold = (0u - span) % span;
  std::uint32_t r = NextUint32();
  while (r < threshold) r = NextUint32();
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) + (r % span));
}

}  // namespace lh
