#pragma once

#include "engine/physics/Collider.h"

namespace lh {

// A capsule around center: height is the whole length, end caps included,
// along the local axis direction (0 = x, 1 = y, 2 = z); a height under twice
// the radius gives a ball. The scale along that axis scales the height, the
// larger of the other two the radius.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;  // other values count as the nearest of 0..2

  ColliderShape shape() const override { return ColliderShape::Capsule; }

  static void Describe(TypeBuilder<CapsuleCollider>& t);
};

}  // namespace lh
