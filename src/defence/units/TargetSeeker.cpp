/*
 * Holds the one test that decides whether a Health may be attacked.
 */
#include "defence/units/TargetSeeker.h"

#include "defence/units/Health.h"
#include "defence/units/OptimizedUnit.h"
#include "engine/core/GameObject.h"

namespace Game::Scripts {

bool TargetSeeker::IsAttackable(const Health& health) {
  if (health.CurrentHitPoints() <= 0 || !health.gameObject().ActiveInHierarchy()) return false;
  const OptimizedUnit* unit = health.GetComponent<OptimizedUnit>();
  // An object without an OptimizedUnit has no death sequence, so hit points and activity alone
  // decide.
  return !unit || !unit->IsDeadTriggered();
}

void TargetSeeker::Describe(lh::TypeBuilder<TargetSeeker>& t) { t.Name("TargetSeeker"); }

}  // namespace Game::Scripts
