#pragma once

#include "engine/physics/Collider.h"

namespace lh {

// A ball of radius around center; the largest axis of the object's scale scales it.
class SphereCollider : public Collider {
 public:
  float radius = 0.5f;

  ColliderShape shape() const override { return ColliderShape::Sphere; }

  static void Describe(TypeBuilder<SphereCollider>& t);
};

}  // namespace lh
