#pragma once

#include <limits>
#include <memory>

#include "common/Ray.h"
#include "common/Vec3.h"
#include "engine/core/World.h"
#include "engine/physics/RaycastHit.h"

namespace lh {

class Collider;
class Rigidbody;

// The physics of a world: colliders, rigid bodies, ray queries and trigger
// contacts. It steps once per fixed step with the fixed step length. Before
// each step every collider takes its object's current position, rotation and
// scale (objects that move by their transform move their colliders, kinematic
// bodies included); after it, every dynamic body writes its position,
// rotation and velocity back. A trigger contact that starts in a step calls
// OnTriggerEnter(other) on the enabled components of both objects, once.
//
// Ray queries see the colliders as they were at the last step or at the first
// query of the current frame, whichever is later (and colliders added since);
// call SyncTransforms after moving objects to make a later query in the same
// frame see the move. Triggers are never hit by rays.
class PhysicsWorld : public WorldSystem {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  static PhysicsWorld* Find(World& world);
  static PhysicsWorld& Of(World& world);  // throws std::logic_error when the world has none
  // Adds this system to the world and picks up the colliders already there.
  void Attach(World& world);

  Vec3 gravity() const;
  void SetGravity(Vec3 g);  // default (0, -9.81, 0)

  // The first non-trigger collider along the ray from origin in direction
  // (any length; made unit), within maxDistance. Colliders containing the
  // origin are not hit. False (hit untouched) when nothing is hit, the
  // direction is zero or maxDistance is not positive. Does not allocate.
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity);
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity);

  // Brings every collider up to its object's current transform now.
  void SyncTransforms();
  // Colliders currently in the simulation.
  int ColliderCount() const;

  void FixedStep(World& world, float dt) override;
  void ObjectDestroyed(World& world, GameObject& object) override;
  void SceneUnloaded(World& world) override;
  void SceneLoaded(World& world) override;

  // Called by the components themselves.
  void Register(Collider& collider);
  void Unregister(Collider& collider);
  void RigidbodiesChanged() { rigidbodiesChanged_ = true; }

 private:
  struct Impl;

  void Bind(World& world);
  void ScanIfNeeded();
  void SyncForQuery();
  void Sync(bool forQuery);
  void DispatchTriggers();

  std::unique_ptr<Impl> impl_;
  World* world_ = nullptr;
  bool needsScan_ = true;           // colliders may exist that never registered (system added late, new scene)
  bool rigidbodiesChanged_ = true;  // re-read which colliders carry a Rigidbody
  bool queryDirty_ = true;          // a collider was added since the last sync
  std::int64_t syncedFrame_ = -1;   // frame of the last sync
};

}  // namespace lh
