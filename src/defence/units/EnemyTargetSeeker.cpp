#include "defence/units/EnemyTargetSeeker.h"

#include <limits>

#include "defence/level/King.h"
#include "defence/units/Health.h"
#include "defence/units/OptimizedUnit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Game::Scripts {

void EnemyTargetSeeker::Awake() {
  // The soldier pool and the king: the usual most, so a battle never grows the
  // list. Made at Awake, which a pooled enemy runs when its pool is built,
  // rather than at its first wake in the battle.
  distances.reserve(64);
}

void EnemyTargetSeeker::Start() { king = world().FindObjectOfType<King>(); }

Health* EnemyTargetSeeker::GetTarget(std::span<lh::GameObject* const> potentialTargets) {
  if (potentialTargets.empty()) return nullptr;

  King* theKing = king.Get();
  const lh::GameObject* kingObject = theKing ? &theKing->gameObject() : nullptr;
  const Vec3 from = transform().Position();
  distances.clear();
  int kingIndex = -1;
  for (std::size_t i = 0; i < potentialTargets.size(); ++i) {
    distances.push_back(Vec3::SqrDistance(from, potentialTargets[i]->transform().Position()));
    if (kingObject && potentialTargets[i] == kingObject) kingIndex = static_cast<int>(i);
  }

  float best = std::numeric_limits<float>::max();
  Health* chosen = nullptr;
  for (std::size_t i = 0; i < potentialTargets.size(); ++i) {
    if (static_cast<int>(i) == kingIndex || distances[i] >= best) continue;
    Health* health = potentialTargets[i]->GetComponent<Health>();
    if (health && IsAttackable(*health)) {
      chosen = health;
      best = distances[i];
    }
  }

  OptimizedUnit* kingUnit = theKing ? theKing->unit.Get() : nullptr;
  Health* kingHealth = kingUnit ? kingUnit->health.Get() : nullptr;
  if (!kingHealth || !IsAttackable(*kingHealth)) return chosen;
  if (kingIndex < 0) {
    // The king is not tagged like the soldiers: it is no candidate, and the
    // enemies cannot reach it. Say so once; the scene needs fixing.
    if (!warnedKingMissing) {
      warnedKingMissing = true;
      lh::Log::Warning(gameObject().Path() + ": the king '" + theKing->gameObject().Path() +
                       "' is not among this enemy's targets (its tag is not the enemy's attack tag)");
    }
    return chosen;
  }
  const std::size_t k = static_cast<std::size_t>(kingIndex);
  if (best < distances[k]) return chosen;
  if (best > toleranceRadius * toleranceRadius) return kingHealth;
  return chosen;
}

void EnemyTargetSeeker::Describe(lh::TypeBuilder<EnemyTargetSeeker>& t) {
  t.Name("EnemyTargetSeeker");
  t.Inherits<TargetSeeker>();
  t.Field<&EnemyTargetSeeker::toleranceRadius>("toleranceRadius", lh::NumberRange{0, 1000});
  t.State<&EnemyTargetSeeker::king>("king");
  t.State<&EnemyTargetSeeker::distances>("distances");
}

}  // namespace Game::Scripts
