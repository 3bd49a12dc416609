/*
 * Keeps one Bullet collision object per registered collider and moves poses both ways between
 * scene transforms and the simulation. Before a step or a ray, Sync copies transforms, shapes and
 * Rigidbody settings into Bullet; after a step, the poses of dynamic bodies are written back and
 * trigger contacts are dispatched. Changes are found by comparing with the values cached in each
 * PhysicsBody, so those must match what the simulation holds. Colliders and bodies point at each
 * other, and registering or unregistering changes both sides together.
 */
#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/RayTests.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeSpec.h"

namespace lh {

namespace {

// Walks the colliders whose bounds the ray crosses and keeps the nearest
// solid one it enters; triggers are passed over.
struct FirstHitCallback : btBroadphaseRayCallback {
  Vec3 origin;
  Vec3 direction;  // unit
  float best = 0;  // the ray's length, then the nearest hit's distance
  Vec3 normal;
  const PhysicsBody* body = nullptr;

  FirstHitCallback(Vec3 from, Vec3 dir, float length) : origin(from), direction(dir), best(length) {
    // A zero component would divide by zero, so a huge value stands in for its inverse. Direction
    // (0, -1, 0) gives a y inverse of -1 and signs 0, 1, 0, which tell Bullet's box test which
    // side the ray meets first on each axis.
    m_rayDirectionInverse =
        btVector3(dir.x == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir.x, dir.y == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir.y,
                  dir.z == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir.z);
    m_signs[0] = m_rayDirectionInverse[0] < 0.0f;
    m_signs[1] = m_rayDirectionInverse[1] < 0.0f;
    m_signs[2] = m_rayDirectionInverse[2] < 0.0f;
    m_lambda_max = length;
  }

  // Tests one candidate in the shape's own axes, where the shape is centred on the origin.
  // Rotation keeps lengths, so t is a world distance and can be compared with best directly.
  // Candidates do not come sorted by distance, so the walk goes on after a hit: hits at 12 and
  // then 7 leave 7.
  bool process(const btBroadphaseProxy* proxy) override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const PhysicsBody* b = BodyOf(object);
    if (!b || b->trigger) return true;
    const btTransform& pose = object->getWorldTransform();
    const Quat rot = FromBt(pose.getRotation());
    const Quat inv = rot.Inverse();
    const Vec3 o = inv * (origin - FromBt(pose.getOrigin()));
    const Vec3 d = inv * direction;
    float t = 0;
    Vec3 n;
    if (RayShape(b->spec, o, d, t, n) && t <= best) {
      best = t;
      normal = rot * n;
      body = b;
    }
    return true;
  }
};

}  // namespace

// --- PhysicsWorld -------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
  // Colliders may outlive the system: let go of them first.
  for (auto& b : impl_->bodies) {
    impl_->RemoveFromWorld(*b);
    // With these pointers null, a collider that outlives the system skips Unregister in its own
    // destructor instead of calling into a dead object.
    b->collider->system_ = nullptr;
    b->collider->body_ = nullptr;
  }
  impl_->bodies.clear();
}

PhysicsWorld* PhysicsWorld::Find(World& world) {
  PhysicsWorld* p = world.GetSystem<PhysicsWorld>();
  if (p) p->Bind(world);
  return p;
}

PhysicsWorld& PhysicsWorld::Of(World& world) { return world.RequireSystem<PhysicsWorld>("PhysicsWorld"); }

void PhysicsWorld::Attach(World& world) {
  if (!world.GetSystem<PhysicsWorld>()) world.AddSystem(this);
  Bind(world);
  ScanIfNeeded();
}

// The first world bound stays; later calls with another world change nothing.
void PhysicsWorld::Bind(World& world) {
  if (!world_) world_ = &world;
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(Vec3 g) {
  impl_->gravity = g;
  impl_->dynamics->setGravity(ToBt(g));  // bodies that ignore gravity keep their zero
}

int PhysicsWorld::ColliderCount() const { return static_cast<int>(impl_->bodies.size()); }

// Does nothing for a collider already registered. No Bullet object is made here: the body is only
// listed, and Sync builds it.
void PhysicsWorld::Register(Collider& collider) {
  if (collider.system_) return;
  if (collider.InWorld()) Bind(collider.world());
  // Bodies of colliders switched off wait in spare for the next one switched on.
  std::unique_ptr<PhysicsBody> body;
  if (impl_->spareBodies.empty()) {
    body = std::make_unique<PhysicsBody>();
  } else {
    body = std::move(impl_->spareBodies.back());
    impl_->spareBodies.pop_back();
  }
  body->collider = &collider;
  body->colliderHandle = collider.Handle();
  // The index is taken before push_back, so it equals the slot the body is about to fill.
  body->index = impl_->bodies.size();
  if (Rigidbody* rb = collider.GetComponent<Rigidbody>()) {
    body->rigidbody = rb;
    body->rigidbodyHandle = rb->Handle();
  }
  collider.system_ = this;
  collider.body_ = body.get();
  impl_->bodies.push_back(std::move(body));
  queryDirty_ = true;  // built at the next step or query, when the object has its final pose
}

// The body leaves the simulation and its trigger pairs are dropped before Reset, which wipes the
// handle and frees the shape and object that those steps still need.
void PhysicsWorld::Unregister(Collider& collider) {
  PhysicsBody* body = collider.body_;
  collider.system_ = nullptr;
  collider.body_ = nullptr;
  if (!body) return;
  impl_->RemoveFromWorld(*body);
  impl_->triggers.DropPairsOf(body->colliderHandle);
  auto& bodies = impl_->bodies;
  const std::size_t i = body->index;
  // Swapping with the last entry avoids shifting the list. With five bodies, removing index 1
  // moves body 4 into slot 1 and renumbers it; the order of bodies therefore means nothing.
  if (i != bodies.size() - 1) {
    std::swap(bodies[i], bodies.back());
    bodies[i]->index = i;
  }
  // Kept, emptied, for the next collider switched on.
  std::unique_ptr<PhysicsBody> spare = std::move(bodies.back());
  bodies.pop_back();
  spare->Reset();
  impl_->spareBodies.push_back(std::move(spare));
}

// Without a world the flag stays set, so the scan happens once one is bound. Colliders that
// registered themselves through OnEnable are passed over.
void PhysicsWorld::ScanIfNeeded() {
  if (!needsScan_ || !world_) return;
  needsScan_ = false;
  auto& found = impl_->scanScratch;
  found.clear();
  world_->FindObjectsOfType<Collider>(found);
  for (Collider* c : found)
    if (!c->system_ && c->IsActiveAndEnabled()) Register(*c);
  found.clear();
}

void PhysicsWorld::SyncTransforms() { Sync(true); }

// Rays within one frame share a sync unless colliders or rigid bodies changed. A transform moved
// after that sync is not seen by rays until the next one; SyncTransforms forces it.
void PhysicsWorld::SyncForQuery() {
  const std::int64_t frame = world_ ? world_->time().frameCount : 0;
  if (queryDirty_ || needsScan_ || rigidbodiesChanged_ || frame != syncedFrame_) Sync(true);
}

// Brings the simulation up to date with the scene. With forQuery set, pending pushes are left for
// the next step and the bounds of moved bodies are refreshed at once.
void PhysicsWorld::Sync(bool forQuery) {
  ScanIfNeeded();
  if (rigidbodiesChanged_) {
    rigidbodiesChanged_ = false;
    for (auto& b : impl_->bodies) {
      Rigidbody* rb = b->collider->GetComponent<Rigidbody>();
      b->rigidbody = rb;
      b->rigidbodyHandle = rb ? rb->Handle() : ObjectHandle{};
    }
  }
  for (auto& bp : impl_->bodies) {
    PhysicsBody& b = *bp;
    const Transform& t = b.collider->transform();
    const Vec3 position = t.Position();
    const Quat rotation = t.Rotation();
    const Vec3 scale = t.LossyScale();
    // Scaled but not rotated. Center (0, 1, 0) at scale (1, 2, 1) gives (0, 2, 0); an unrotated
    // object at (5, 0, 0) then has its body at (5, 2, 0).
    const Vec3 offset = Vec3::Scale(b.collider->center, scale);
    // A Rigidbody destroyed since the last sync yields null here, and its collider becomes static.
    Rigidbody* rb = b.LiveRigidbody();
    const BodyKind kind = !rb ? BodyKind::Static : rb->isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
    const ShapeSpec spec = SpecOf(*b.collider, scale);

    // A change of kind, shape or trigger flag goes through Build; a plain move takes the cheaper
    // branch below.
    if (!b.built || kind != b.kind || !(spec == b.spec) || b.collider->isTrigger != b.trigger) {
      impl_->Build(b, kind, spec, position, rotation, offset);
    } else if (position != b.position || rotation != b.rotation || offset != b.offset) {
      // Moved by its transform (or, for a dynamic body, put somewhere by game code): follow it.
      const btTransform pose(ToBt(rotation), ToBt(position + rotation * offset));
      b.object->setWorldTransform(pose);
      if (btRigidBody* rigid = b.Rigid()) {
        rigid->setInterpolationWorldTransform(pose);
        rigid->setCenterOfMassTransform(pose);
      }
      b.position = position;
      b.rotation = rotation;
      b.offset = offset;
      // Rays walk the broadphase's boxes, so a stale box could hide a moved body. When stepping,
      // Bullet refreshes the boxes itself.
      if (forQuery) impl_->dynamics->updateSingleAabb(b.object.get());
    }

    if (kind != BodyKind::Dynamic) continue;
    btRigidBody& rigid = *b.Rigid();
    const float mass = rb->EffectiveMass();
    // Inertia depends on mass and shape, so it is recomputed along with a new mass.
    if (mass != b.mass) {
      btVector3 inertia(0, 0, 0);
      b.shape->calculateLocalInertia(mass, inertia);
      rigid.setMassProps(mass, inertia);
      rigid.updateInertiaTensor();
      b.mass = mass;
    }
    if (rb->useGravity != b.gravity) {
      b.gravity = rb->useGravity;
      impl_->ApplyGravityFlag(rigid, b.gravity);
    }
    // Applied before the velocity changes below, which add to it: a set velocity of (3, 0, 0) and
    // a change of (0, 5, 0) give (3, 5, 0).
    if (rb->velocitySet_) {
      rigid.setLinearVelocity(ToBt(rb->velocity_));
      rb->velocitySet_ = false;
    }
    if (forQuery) continue;
    // One-off pushes go into the coming step: a force over the step, velocity changes at once.
    if (rb->pendingVelocityChange_ != Vec3()) {
      rigid.setLinearVelocity(rigid.getLinearVelocity() + ToBt(rb->pendingVelocityChange_));
      rb->pendingVelocityChange_ = Vec3();
    }
    // Bullet divides force by mass, so acceleration is multiplied by it first. With mass 2, force
    // (1, 0, 0) and acceleration (0, 3, 0) make (1, 6, 0).
    const Vec3 force = rb->pendingForce_ + rb->pendingAcceleration_ * mass;
    if (force != Vec3()) rigid.applyCentralForce(ToBt(force));
    rb->pendingForce_ = Vec3();
    rb->pendingAcceleration_ = Vec3();
  }

  syncedFrame_ = world_ ? world_->time().frameCount : 0;
  queryDirty_ = false;
}

// Trigger contacts are dispatched last, after the new poses and velocities have reached the scene.
void PhysicsWorld::FixedStep(World& world, float dt) {
  Bind(world);
  Sync(false);
  // One step of exactly dt (variable-step mode, no interpolation); forces are cleared afterwards.
  impl_->dynamics->stepSimulation(dt, 0);

  for (auto& bp : impl_->bodies) {
    PhysicsBody& b = *bp;
    // Static and kinematic bodies follow their transforms, so nothing is written back for them.
    if (b.kind != BodyKind::Dynamic || !b.built) continue;
    Rigidbody* rb = b.LiveRigidbody();
    if (!rb) continue;
    btRigidBody& rigid = *b.Rigid();
    const btTransform& pose = rigid.getWorldTransform();
    const Quat rotation = FromBt(pose.getRotation()).Normalized();
    Transform& t = b.collider->transform();
    t.SetRotation(rotation);
    // Undoes the offset added in Sync: a body at (5, 2, 0) with offset (0, 2, 0) puts the object
    // at (5, 0, 0).
    t.SetPosition(FromBt(pose.getOrigin()) - rotation * b.offset);
    // Read back from the transform, since Sync compares exactly and a rounding difference would
    // count as a move by game code.
    b.position = t.Position();
    b.rotation = t.Rotation();
    rb->velocity_ = FromBt(rigid.getLinearVelocity());
  }
  DispatchTriggers();
}

void PhysicsWorld::DispatchTriggers() { impl_->triggers.Dispatch(*impl_->dispatcher); }

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance);
}

// Returns false and leaves hit untouched when nothing solid is struck or the input is unusable.
// The direction need not be unit length; distances are in world units.
bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance) {
  if (!(maxDistance > 0.0f)) return false;  // also NaN
  const Vec3 dir = direction.Normalized();
  if (dir == Vec3() || !std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return false;
  SyncForQuery();
  if (impl_->bodies.empty()) return false;

  // An unlimited ray stops just past the bounds of everything there is; a
  // finite segment keeps the hit fraction precise.
  btVector3 lo, hi;
  impl_->broadphase->getBroadphaseAabb(lo, hi);
  const Vec3 mid = FromBt((lo + hi) * 0.5f);
  // Distance to the middle plus half the diagonal reaches the farthest corner. From the origin,
  // bounds spanning x 10 to 14 give 12 + 2 + 1 = 15.
  const float reach = Vec3::Distance(origin, mid) + FromBt(hi - lo).Length() * 0.5f + 1.0f;
  const float length = std::min(maxDistance, reach);

  FirstHitCallback cb(origin, dir, length);
  impl_->broadphase->rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
  if (!cb.body) return false;
  hit.distance = cb.best;
  hit.point = origin + dir * cb.best;
  hit.normal = cb.normal.Normalized();
  hit.collider = cb.body->collider;
  return true;
}

// Removes the object's colliders of whatever shape; those not registered here are skipped.
void PhysicsWorld::ObjectDestroyed(World&, GameObject& object) {
  for (const auto& c : object.Components())
    if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->system_ == this) Unregister(*col);
}

void PhysicsWorld::SceneUnloaded(World& world) {
  Bind(world);
  impl_->triggers.Clear();
  needsScan_ = true;
}

// Only marks the scan as due; it runs at the next sync.
void PhysicsWorld::SceneLoaded(World& world) {
  Bind(world);
  needsScan_ = true;
}

}  // namespace lh
