#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <memory>

#include "common/Quat.h"
#include "common/Vec3.h"
#include "engine/core/Object.h"
#include "engine/core/RecycledMemory.h"
#include "engine/physics/ShapeSpec.h"

namespace lh {

class Collider;
class Rigidbody;

// Internal to the physics module.

enum class BodyKind { Static, Kinematic, Dynamic };

// The simulation side of one collider. Kept for reuse when its collider is
// switched off; a crowd larger than ever before makes new ones from recycled
// memory.
struct PhysicsBody {
  static void* operator new(std::size_t size) { return AllocateRecycled(size); }
  static void operator delete(void* block, std::size_t size) noexcept { FreeRecycled(block, size); }

  Collider* collider = nullptr;
  ObjectHandle colliderHandle;
  std::size_t index = 0;  // in Impl::bodies

  ObjectHandle rigidbodyHandle;  // the Rigidbody on the same object, if any
  Rigidbody* rigidbody = nullptr;

  bool built = false;
  BodyKind kind = BodyKind::Static;
  ShapeSpec spec;
  bool trigger = false;
  float mass = 0;
  bool gravity = true;

  Vec3 position;  // the object's pose as the simulation last saw or wrote it
  Quat rotation;
  Vec3 offset;  // center in world scale, object axes

  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // a btRigidBody unless static

  Rigidbody* LiveRigidbody() const { return Object::Lookup(rigidbodyHandle) ? rigidbody : nullptr; }
  btRigidBody* Rigid() const { return kind == BodyKind::Static ? nullptr : static_cast<btRigidBody*>(object.get()); }
  void Reset() { *this = PhysicsBody(); }  // out of the simulation already
};

// The body a simulation object stands for (its user pointer), or null.
inline PhysicsBody* BodyOf(const btCollisionObject* o) {
  return o ? static_cast<PhysicsBody*>(o->getUserPointer()) : nullptr;
}

}  // namespace lh
