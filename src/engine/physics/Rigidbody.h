#pragma once

#include "common/Vec3.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace lh {

// How AddForce changes the velocity in the next physics step of length dt:
//   Force           by force * dt / mass
//   Acceleration    by force * dt
//   Impulse         by force / mass
//   VelocityChange  by force
enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

template <>
struct EnumTraits<ForceMode> {
  static constexpr EnumEntry entries[] = {{"Force", 0}, {"Impulse", 1}, {"VelocityChange", 2}, {"Acceleration", 3}};
};

// Makes the colliders of its own object move under physics: gravity, forces
// and contacts move the object, and the physics writes its position and
// rotation back after each step. A kinematic body is not moved by physics; it
// follows its transform like a static collider but still touches triggers.
class Rigidbody : public Component {
 public:
  float mass = 1.0f;  // kilograms; values below 1e-4 count as 1e-4
  bool isKinematic = false;
  bool useGravity = true;

  // The velocity after the last physics step, or the one last set.
  Vec3 velocity() const { return velocity_; }
  // Takes effect in the next physics step (ignored while kinematic).
  void SetVelocity(Vec3 v);
  // A one-off push, applied in the next physics step (see ForceMode); ignored while kinematic.
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);

  // The mass the simulation uses (mass kept above a small minimum).
  float EffectiveMass() const;

  void Awake() override;
  void OnDestroy() override;

  static void Describe(TypeBuilder<Rigidbody>& t);

 private:
  friend class PhysicsWorld;

  Vec3 velocity_;
  bool velocitySet_ = false;
  Vec3 pendingForce_;           // Force mode: integrated over the step by the simulation
  Vec3 pendingAcceleration_;    // Acceleration mode
  Vec3 pendingVelocityChange_;  // Impulse (already divided by mass) and VelocityChange
};

}  // namespace lh
