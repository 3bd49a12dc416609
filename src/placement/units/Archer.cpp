/*
 * Makes arrows in step with the attack animation and throws them with a force that grows with the
 * target's distance. Update watches the cycle and starts the shot routine, which creates the arrow
 * and raises addArrowForce; LateUpdate applies the force once a target is there and lowers the
 * flag.
 */
#include "placement/units/Archer.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "placement/units/Arrow.h"
#include "placement/units/Unit.h"

void Archer::Start() { animator = GetComponent<lh::Animator>(); }

float Archer::CyclePosition() const {
  const lh::Animator* a = animator.Get();
  if (!a) return 0;
  return a->GetCurrentAnimatorStateInfo(0).CyclePosition();
}

void Archer::Update() {
  const lh::Animator* a = animator.Get();
  if (a && a->GetBool(Unit::kAttacking)) {
    // The window can span several frames: in a one-second cycle it lasts 0.05 seconds, three
    // frames at 60 a second. The shooting flag keeps that to one arrow.
    if (CyclePosition() >= kShootFrom && !shooting) StartRoutine(shoot());
  }
  if (lh::GameObject* hand = animationArrow.Get()) {
    // Follows whatever state is playing, attack or not. Without an animator the position is 0,
    // which hides the hand arrow.
    const float t = CyclePosition();
    hand->SetActive(kHandArrowFrom < t && t < kShootFrom);
  }
}

lh::Routine Archer::shoot() {
  shooting = true;
  const lh::GameObject* spawner = arrowSpawner.Get();
  if (arrow && spawner) {
    lh::GameObject* made =
        world().Instantiate(*arrow.root, spawner->transform().Position(), spawner->transform().Rotation());
    newArrow = made;
    // The owner has to be known before the arrow's Start, which reads the tag from it.
    if (Arrow* shot = made->GetComponent<Arrow>()) shot->arrowOwner = &gameObject();
    addArrowForce = true;
  }
  // Reached even when no arrow could be made, so the next attempt waits just as long.
  co_await lh::WaitSeconds(kShotPause);
  shooting = false;
}

Vec3 Archer::LocalForce(float distance, float heightDifference) {
  // A target 10 metres off and 2 higher gives a lift of 90 + 120 = 210 and 550 forward.
  return Vec3(0, heightDifference * kLiftPerMetreOfHeight + distance * kLiftPerMetre, distance * kForwardPerMetre);
}

void Archer::LateUpdate() {
  if (!addArrowForce) return;
  const Unit* unit = GetComponent<Unit>();
  const lh::GameObject* target = unit ? unit->currentTarget.Get() : nullptr;
  lh::GameObject* shot = newArrow.Get();
  // Without a target (or arrow) the throw waits for a later frame.
  if (!target || !shot || !arrowSpawner) return;
  const Vec3 own = transform().Position();
  const Vec3 aim = target->transform().Position();
  shootingForce = Vec3::Distance(own, aim);
  // The local force has no sideways part, so the throw goes where the archer faces; the target
  // sets only its strength and lift.
  const Vec3 force = transform().Rotation() * LocalForce(shootingForce, aim.y - own.y);
  if (auto* body = shot->GetComponent<lh::Rigidbody>()) body->AddForce(force);
  addArrowForce = false;
}

void Archer::Describe(lh::TypeBuilder<Archer>& t) {
  t.Name("Archer");
  t.Field<&Archer::arrow>("arrow", lh::kRequired);
  t.Field<&Archer::arrowSpawner>("arrowSpawner", lh::kRequired);
  t.Field<&Archer::animationArrow>("animationArrow", lh::kRequired);
  t.State<&Archer::shooting>("shooting");
  t.State<&Archer::addArrowForce>("addArrowForce");
  t.State<&Archer::newArrow>("newArrow");
  t.State<&Archer::shootingForce>("shootingForce");
  t.State<&Archer::animator>("animator");
}
