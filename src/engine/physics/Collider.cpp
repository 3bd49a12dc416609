/*
 * Ties a collider's enabled state to its place in the physics, and describes the collider shapes
 * and the ray hit for reflection. Enabling looks up the world's PhysicsWorld and registers there;
 * disabling or destruction unregisters through the remembered system_ pointer, so no lookup is
 * needed by then. A ray hit stores just the collider and derives its object and transform from it.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace lh {

// Unregister clears system_, so a collider already disabled is not taken out a second time here.
Collider::~Collider() {
  if (system_) system_->Unregister(*this);
}

Rigidbody* Collider::attachedRigidbody() const { return GetComponent<Rigidbody>(); }

// Without a PhysicsWorld the collider stays enabled but unregistered; ScanIfNeeded picks it up
// once a physics system is bound to the world.
void Collider::OnEnable() {
  if (!InWorld()) return;
  if (PhysicsWorld* physics = PhysicsWorld::Find(world())) physics->Register(*this);
}

void Collider::OnDisable() {
  if (system_) system_->Unregister(*this);
}

void Collider::Describe(TypeBuilder<Collider>& t) {
  t.Name("Collider");
  t.Field<&Collider::isTrigger>("isTrigger");
  t.Field<&Collider::center>("center", kWorldCoordinate);
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
  t.Inherits<Collider>();
  t.Name("BoxCollider");
  t.Field<&BoxCollider::size>("size", kWorldLength);
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
  t.Inherits<Collider>();
  t.Name("SphereCollider");
  t.Field<&SphereCollider::radius>("radius", kWorldLength);
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
  t.Inherits<Collider>();
  t.Name("CapsuleCollider");
  t.Field<&CapsuleCollider::radius>("radius", kWorldLength);
  t.Field<&CapsuleCollider::height>("height", kWorldLength);
  t.Field<&CapsuleCollider::direction>("direction");
}

void RaycastHit::Describe(TypeBuilder<RaycastHit>& t) {
  t.Name("RaycastHit");
  t.State<&RaycastHit::point>("point");
  t.State<&RaycastHit::normal>("normal");
  t.State<&RaycastHit::distance>("distance");
  t.Computed<&RaycastHit::gameObject>("collider");  // the object of the collider hit, null for none
}

GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

}  // namespace lh
