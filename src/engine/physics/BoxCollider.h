#pragma once

#include "engine/physics/Collider.h"

namespace lh {

// A box of size (local units, scaled by the object's scale) around center.
class BoxCollider : public Collider {
 public:
  Vec3 size = Vec3(1, 1, 1);

  ColliderShape shape() const override { return ColliderShape::Box; }

  static void Describe(TypeBuilder<BoxCollider>& t);
};

}  // namespace lh
