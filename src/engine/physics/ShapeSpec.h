#pragma once

#include <memory>

#include "common/Vec3.h"
#include "engine/physics/Collider.h"

class btCollisionShape;

namespace lh {

// Internal to the physics module: how a collider's form becomes a simulation shape.

// The scaled form of a collider: what the Bullet shape is built from.
struct ShapeSpec {
  ColliderShape kind = ColliderShape::Box;
  Vec3 dims;  // box: half extents; sphere: (radius, 0, 0); capsule: (radius, cylinder length, axis)
  bool operator==(const ShapeSpec&) const = default;
};

// The collider's form under the object's world scale; every extent at least a small positive size.
ShapeSpec SpecOf(const Collider& c, Vec3 scale);
std::unique_ptr<btCollisionShape> MakeShape(const ShapeSpec& spec);
// The thinnest half size (box) or the radius (sphere, capsule).
float SmallestExtent(const ShapeSpec& spec);

}  // namespace lh
