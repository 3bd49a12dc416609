#pragma once

#include "common/Vec3.h"

namespace lh {

// A half-line: the screen ray of a camera, a ray cast straight down. The
// direction is normally of unit length (GetPoint measures along it as given).
struct Ray {
  Vec3 origin;
  Vec3 direction = Vec3::Forward();

  constexpr Ray() = default;
  constexpr Ray(Vec3 origin_, Vec3 direction_) : origin(origin_), direction(direction_) {}

  constexpr Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace lh
