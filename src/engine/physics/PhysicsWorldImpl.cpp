/*
 * Turns a collider's form and pose into a Bullet object and takes it out again, and decides which
 * pairs of objects can produce contacts. Build clears the old object first, records the new state
 * in the PhysicsBody, then adds a plain collision object for a static collider or a btRigidBody
 * for a dynamic or kinematic one. The Bullet object points back at its PhysicsBody, so a body must
 * keep its address while it is in the world.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include <utility>

#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace lh {

// A kinematic trigger against a static collider passes by the second test, while a static trigger
// against a static collider fails both. An object without a body pairs with nothing.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  const PhysicsBody* a = BodyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
  const PhysicsBody* b = BodyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
  if (!a || !b) return false;
  if (a->kind == BodyKind::Dynamic || b->kind == BodyKind::Dynamic) return true;
  if (a->trigger || b->trigger) return a->kind == BodyKind::Kinematic || b->kind == BodyKind::Kinematic;
  return false;
}

PhysicsWorld::Impl::Impl() {
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  dynamics->setGravity(ToBt(gravity));
}

// The object goes before its shape because it holds a raw pointer to it. Does nothing when there
// is no object, so Build can call it on a fresh body.
void PhysicsWorld::Impl::RemoveFromWorld(PhysicsBody& b) {
  if (!b.object) return;
  if (btRigidBody* rigid = b.Rigid())
    dynamics->removeRigidBody(rigid);
  else
    dynamics->removeCollisionObject(b.object.get());
  b.object.reset();
  b.shape.reset();
  b.built = false;
}

void PhysicsWorld::Impl::Build(PhysicsBody& b, BodyKind kind, const ShapeSpec& spec, Vec3 position, Quat rotation,
                               Vec3 offset) {
  RemoveFromWorld(b);
  b.kind = kind;
  b.spec = spec;
  b.trigger = b.collider->isTrigger;
  b.position = position;
  b.rotation = rotation;
  b.offset = offset;
  b.shape = MakeShape(spec);
  // The offset turns with the object: position (5, 0, 0), offset (1, 0, 0) and a half turn about y
  // put the shape at (4, 0, 0).
  const btTransform pose(ToBt(rotation), ToBt(position + rotation * offset));
  // Every object gets the same group and mask, which leaves the choice of pairs to PairFilter.
  constexpr int kGroup = btBroadphaseProxy::DefaultFilter;
  constexpr int kMask = btBroadphaseProxy::AllFilter;

  if (kind == BodyKind::Static) {
    b.object = std::make_unique<btCollisionObject>();
    b.object->setCollisionShape(b.shape.get());
    b.object->setWorldTransform(pose);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.object->setCollisionFlags(flags);
    b.object->setUserPointer(&b);
    dynamics->addCollisionObject(b.object.get(), kGroup, kMask);
    b.built = true;
    return;
  }

  // Both remaining kinds read rb without a test, so they need a live Rigidbody.
  Rigidbody* rb = b.LiveRigidbody();
  const bool dynamic = kind == BodyKind::Dynamic;
  // Bullet takes mass 0 to mean a body that forces cannot move.
  const float mass = dynamic ? rb->EffectiveMass() : 0.0f;
  btVector3 inertia(0, 0, 0);
  if (dynamic) b.shape->calculateLocalInertia(mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.shape.get(), inertia);
  info.m_startWorldTransform = pose;
  auto rigid = std::make_unique<btRigidBody>(info);
  int flags = rigid->getCollisionFlags();
  if (!dynamic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  rigid->setCollisionFlags(flags);
  // The body never falls asleep, so one at rest still reacts when its support moves away.
  rigid->setActivationState(DISABLE_DEACTIVATION);
  rigid->setUserPointer(&b);
  b.mass = mass;
  b.gravity = rb->useGravity;
  if (dynamic) {
    // Small fast bodies (arrows) sweep instead of tunnelling through thin colliders.
    const float extent = SmallestExtent(spec);
    rigid->setCcdMotionThreshold(extent);
    rigid->setCcdSweptSphereRadius(0.5f * extent);
    rigid->setLinearVelocity(ToBt(rb->velocity_));
    // The new body already starts with velocity_, so no set velocity is left waiting.
    rb->velocitySet_ = false;
  }
  btRigidBody* raw = rigid.get();
  b.object = std::move(rigid);
  // Must come before addRigidBody, which gives the world's gravity to a dynamic body lacking the
  // flag.
  ApplyGravityFlag(*raw, b.gravity);
  dynamics->addRigidBody(raw, kGroup, kMask);
  if (dynamic && !b.gravity) raw->setGravity(btVector3(0, 0, 0));
  b.built = true;
}

// Sets the body's own gravity as well, because Bullet reads the flag only when a body is added or
// the world's gravity changes.
void PhysicsWorld::Impl::ApplyGravityFlag(btRigidBody& rigid, bool useGravity) {
  int flags = rigid.getFlags();
  if (useGravity)
    flags &= ~BT_DISABLE_WORLD_GRAVITY;
  else
    flags |= BT_DISABLE_WORLD_GRAVITY;
  rigid.setFlags(flags);
  rigid.setGravity(useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
}

}  // namespace lh
