/*
 * Makes one pass over the candidates and keeps the nearest that IsAttackable accepts; an empty
 * list, or one with nothing attackable, gives null.
 */
#include "defence/units/SoldierTargetSeeker.h"

#include <limits>

#include "defence/units/Health.h"
#include "engine/core/GameObject.h"

namespace Game::Scripts {

Health* SoldierTargetSeeker::GetTarget(std::span<lh::GameObject* const> potentialTargets) {
  const Vec3 from = transform().Position();
  float best = std::numeric_limits<float>::infinity();
  Health* chosen = nullptr;
  for (lh::GameObject* candidate : potentialTargets) {
    const float d = Vec3::SqrDistance(from, candidate->transform().Position());
    // Squared distances order like real ones, so no root is needed. Testing first spares
    // candidates that cannot win the component lookup.
    if (d >= best) continue;
    Health* health = candidate->GetComponent<Health>();
    if (health && IsAttackable(*health)) {  // a dead or dying candidate does not lower best
      chosen = health;
      best = d;
    }
  }
  return chosen;
}

void SoldierTargetSeeker::Describe(lh::TypeBuilder<SoldierTargetSeeker>& t) {
  t.Name("SoldierTargetSeeker");
  t.Inherits<TargetSeeker>();
}

}  // namespace Game::Scripts
