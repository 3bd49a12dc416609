/*
 * Collects the velocity changes asked of a body until the physics step uses them, and tells the
 * PhysicsWorld when a Rigidbody appears or goes. Pushes add up by kind, because forces and
 * accelerations still depend on the step length while velocity changes do not.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace lh {

namespace {
constexpr float kMinMass = 1e-4f;
}

float Rigidbody::EffectiveMass() const { return std::max(mass, kMinMass); }  // NaN also ends up here

void Rigidbody::SetVelocity(Vec3 v) {
  velocity_ = v;
  velocitySet_ = true;
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force:
      pendingForce_ += force;
      break;
    case ForceMode::Acceleration:
      pendingAcceleration_ += force;
      break;
    case ForceMode::Impulse:
      // Divided by the mass at the time of the call: an impulse of 6 on mass 2 adds 3, whatever
      // the mass becomes later.
      pendingVelocityChange_ += force / EffectiveMass();
      break;
    case ForceMode::VelocityChange:
      pendingVelocityChange_ += force;
      break;
  }
}

void Rigidbody::Awake() {
  if (!InWorld()) return;
  // A world without physics is allowed; there is then nothing to tell.
  if (PhysicsWorld* physics = PhysicsWorld::Find(world())) physics->RigidbodiesChanged();
}

void Rigidbody::OnDestroy() {
  if (!InWorld()) return;
  if (PhysicsWorld* physics = PhysicsWorld::Find(world())) physics->RigidbodiesChanged();
}

void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
  t.Name("Rigidbody");
  t.Field<&Rigidbody::mass>("mass", NumberRange{0, 1e6});
  t.Field<&Rigidbody::isKinematic>("isKinematic");
  t.Field<&Rigidbody::useGravity>("useGravity");
  t.State<&Rigidbody::velocity_>("velocity");
}

}  // namespace lh
