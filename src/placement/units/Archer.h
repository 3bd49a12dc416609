#pragma once

#include "common/Vec3.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/core/Routine.h"

namespace lh {
class Animator;
class GameObject;
}  // namespace lh

// The visible shooting of an archer, beside its Unit (which chooses the
// target, walks into reach and drains the target's lives like any unit). It
// watches the playing attack animation: one arrow is shot in the last
// twentieth of each cycle (at most one per kShotPause seconds) and thrown
// towards the unit's target late in the frame, and the dummy arrow shows in
// the archer's hand during the middle of each cycle.
class Archer : public lh::Component {
 public:
  static constexpr float kShootFrom = 0.95f;      // cycle position from which a shot is made
  static constexpr float kHandArrowFrom = 0.25f;  // the hand arrow shows strictly between this and kShootFrom
  static constexpr float kShotPause = 0.5f;       // game seconds a shot blocks the next
  // The throw, in the archer's own axes, per metre of distance to the target
  // (upward and forward) and per metre the target stands higher (upward).
  static constexpr float kLiftPerMetre = 12;
  static constexpr float kForwardPerMetre = 55;
  static constexpr float kLiftPerMetreOfHeight = 45;

  lh::TemplateRef<lh::GameObject> arrow;   // the arrow shot: an Arrow, a rigid body and a collider on its root
  lh::Ref<lh::GameObject> arrowSpawner;    // arrows are made at its position, with its rotation
  lh::Ref<lh::GameObject> animationArrow;  // the dummy arrow in the archer's hand

  void Start() override;       // finds the animator
  void Update() override;      // shoots at the end of a cycle; shows or hides the hand arrow
  void LateUpdate() override;  // throws the new arrow once the unit has a target

  // The throw for a target at that distance standing that much higher than
  // the archer, in the archer's own axes: (0, lift, forward).
  static Vec3 LocalForce(float distance, float heightDifference);
  // The fractional part of the playing state's normalised time on layer 0;
  // 0 without an animator.
  float CyclePosition() const;

  bool IsShooting() const { return shooting; }
  bool ForcePending() const { return addArrowForce; }
  lh::GameObject* NewArrow() const { return newArrow.Get(); }
  float ShootingForce() const { return shootingForce; }

  static void Describe(lh::TypeBuilder<Archer>& t);

 private:
  lh::Routine shoot();

  bool shooting = false;             // a shot's routine runs; blocks further shots
  bool addArrowForce = false;        // the last arrow still waits for its throw
  lh::Ref<lh::GameObject> newArrow;  // the arrow made last
  float shootingForce = 0;           // distance to the target at the last throw
  lh::Ref<lh::Animator> animator;    // the one the Unit drives
};
