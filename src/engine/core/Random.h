#pragma once

#include <cstdint>

namespace lh {

// Seeded pseudo-random numbers that come out the same on every platform and
// compiler: a PCG32 generator (64-bit state, 32-bit output) with integer-only
// stepping and IEEE-exact float conversion, no std:: distributions. Headless
// runs seed it from the command line, so a run replays exactly.
class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { Seed(seed); }

  // Restarts the sequence; the same seed always gives the same draws.
  void Seed(std::uint64_t seed);

  // The next raw 32-bit output; every other draw is built from these.
  std::uint32_t NextUint32();

  // Uniform in [0, 1], both ends included; 2^24 evenly spaced values.
  float Value();

  // Uniform in [min, max], both ends included. Bounds in the wrong order are
  // swapped; equal bounds give that value.
  float Range(float min, float max);

  // Uniform over the integers in [minInclusive, maxExclusive), without
  // modulo bias. An empty range gives minInclusive.
  int Range(int minInclusive, int maxExclusive);

 private:
  std::uint64_t state_ = 0;  // generator state, advanced once per NextUint32
};

}  // namespace lh
