#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"

namespace lh {
class Collider;
class GameObject;
}  // namespace lh

// An archer's arrow, purely for show (the archer's damage is its Unit's
// drain). It flies under physics, sticks into the first unit of the other
// side whose collider touches it (and moves with that unit from then on),
// vanishes when it touches the battleground, and is removed kLifetime seconds
// after it first ran in any case.
class Arrow : public lh::Component {
 public:
  static constexpr float kLifetime = 5;  // game seconds
  static constexpr const char* kBattleGroundTag = "Battle ground";
  static constexpr const char* kKnightTag = "Knight";
  static constexpr const char* kEnemyTag = "Enemy";

  lh::Ref<lh::GameObject> arrowOwner;  // the archer that shot it; set right after it is made

  void Start() override;  // takes the owner's tag; schedules the removal
  void OnTriggerEnter(lh::Collider& other) override;

  const std::string& ArcherTag() const { return archerTag; }

  static void Describe(lh::TypeBuilder<Arrow>& t);

 private:
  std::string archerTag;  // the owner's scene tag when the arrow first ran
};
