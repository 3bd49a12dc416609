#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "common/Quat.h"
#include "common/Vec3.h"
#include "engine/physics/BulletHeap.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/ShapeSpec.h"
#include "engine/physics/TriggerContacts.h"

namespace lh {

// Internal to the physics module: the Bullet side of a PhysicsWorld.

// Which pairs the broadphase hands on to contact generation: anything with a
// dynamic body; a trigger against a kinematic body; nothing else (two static
// colliders, or solid kinematic ones, never need contacts).
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Installs the recycled memory before any member below allocates.
struct BulletHeapInUse {
  BulletHeapInUse() { UseRecycledMemoryForBullet(); }
};

struct PhysicsWorld::Impl {
  BulletHeapInUse heap;
  std::unique_ptr<btDefaultCollisionConfiguration> config = std::make_unique<btDefaultCollisionConfiguration>();
  std::unique_ptr<btCollisionDispatcher> dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  std::unique_ptr<btDbvtBroadphase> broadphase = std::make_unique<btDbvtBroadphase>();
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics =
      std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  PairFilter filter;
  Vec3 gravity = Vec3(0, -9.81f, 0);

  std::vector<std::unique_ptr<PhysicsBody>> bodies;
  std::vector<std::unique_ptr<PhysicsBody>> spareBodies;  // of colliders switched off, for reuse
  std::vector<Collider*> scanScratch;

  TriggerContacts triggers;

  Impl();

  void RemoveFromWorld(PhysicsBody& b);
  // (Re)creates the simulation object for the collider's current form and pose.
  void Build(PhysicsBody& b, BodyKind kind, const ShapeSpec& spec, Vec3 position, Quat rotation, Vec3 offset);
  void ApplyGravityFlag(btRigidBody& rigid, bool useGravity);
};

}  // namespace lh
