#pragma once

#include "common/Vec3.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace lh {

class PhysicsWorld;
class Rigidbody;
struct PhysicsBody;

enum class ColliderShape { Box, Sphere, Capsule };

// A solid (or, with isTrigger, a sensing) volume on a scene object, in the
// object's own axes and scale. It takes part in the physics only while the
// component is enabled on an active object. Without a Rigidbody on the same
// object it is static: it follows its object's transform and is never pushed.
// A trigger is not solid and is not hit by rays; it reports contacts through
// OnTriggerEnter to the components of both objects.
class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center;  // local offset of the volume

  Collider() = default;
  ~Collider() override;

  virtual ColliderShape shape() const = 0;
  // The Rigidbody on the same object, if any.
  Rigidbody* attachedRigidbody() const;
  // True while the physics knows this collider (enabled, active, a PhysicsWorld present).
  bool InSimulation() const { return body_ != nullptr; }

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(TypeBuilder<Collider>& t);

 private:
  friend class PhysicsWorld;

  PhysicsWorld* system_ = nullptr;
  PhysicsBody* body_ = nullptr;
};

}  // namespace lh
