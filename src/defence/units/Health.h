#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace Game::Scripts {

// The hit points of a fighting unit (soldier, enemy, king), on the same object
// as its OptimizedUnit. Numbers only: it raises nothing and does not notice
// death; whoever cares polls it. Dead exactly when CurrentHitPoints <= 0, so a
// unit that was never enabled (0 hit points) reads as dead.
class Health : public lh::Component {
 public:
  int maxHitPoints = 0;  // full hit points; set by the template or scene

  // Present hit points; reset to maxHitPoints when the unit is enabled and
  // lowered by attacks. Never clamped: it may fall below 0.
  float CurrentHitPoints() const { return currentHitPoints; }
  void SetCurrentHitPoints(float value) { currentHitPoints = value; }

  // The one death test: 0 itself is dead.
  bool IsDead() const { return currentHitPoints <= 0.0f; }

  static void Describe(lh::TypeBuilder<Health>& t);

 private:
  float currentHitPoints = 0;  // starts 0: dead until the unit is first enabled
};

}  // namespace Game::Scripts
