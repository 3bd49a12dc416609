#pragma once

#include "common/Event.h"
#include "common/Vec3.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"

namespace Game::Scripts {

class HealthBar;
class OptimizedUnit;

// The unit the player must protect; lives for the whole defence scene. Each
// level load revives it at the level's start position. Turns its unit's first
// damage into OnKingAttacked and the end of its death sequence into
// OnKingDeath.
class King : public lh::Component {
 public:
  lh::Ref<HealthBar> healthBar;  // hidden while the king is dead
  lh::Ref<OptimizedUnit> unit;   // the king's fighting unit

  Event OnKingAttacked;  // once per level: the first frame its hit points differ from the maximum
  Event OnKingDeath;     // the king's death sequence has ended

  void Start() override;   // enables the unit and takes over its death callback
  void Update() override;  // the attack check

  void OnDeath();  // raises OnKingDeath, then hides the king and its health bar
  void OnVictory();
  // Revives the king at kingPosition: full hit points, shown, not attacked.
  void Refresh(Vec3 kingPosition);

  bool WasAttacked() const { return wasAttacked; }

  // The king's "hit points unchanged" test: |a - b| below the larger of a
  // millionth of the larger magnitude and eight times the smallest positive
  // (subnormal) float.
  static bool Approximately(float a, float b);

  static void Describe(lh::TypeBuilder<King>& t);

 private:
  bool wasAttacked = false;  // damage taken in the current level; reset by Refresh
};

}  // namespace Game::Scripts
