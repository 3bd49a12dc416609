#pragma once

#include "common/Vec3.h"
#include "engine/core/Reflect.h"

namespace lh {

class Collider;
class GameObject;
class Transform;

// What a ray hit first: the point on the surface, the surface normal there,
// the distance from the ray's origin and the collider.
struct RaycastHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  Collider* collider = nullptr;

  GameObject* gameObject() const;
  Transform* transform() const;

  static void Describe(TypeBuilder<RaycastHit>& t);  // for the state dump
};

}  // namespace lh
