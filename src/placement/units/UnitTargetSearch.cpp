// The unit's target search and the room test of spread mode.
#include <algorithm>
#include <limits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "placement/units/Archer.h"
#include "placement/units/Unit.h"

namespace {

constexpr float kNone = std::numeric_limits<float>::infinity();

float DistanceBetween(const Unit& unit, const lh::GameObject& other) {
  return Vec3::Distance(unit.transform().Position(), other.transform().Position());
}

}  // namespace

lh::GameObject* SearchTargetStepByStep(Unit& unit, std::span<lh::GameObject* const> enemies) {
  lh::GameObject* result = nullptr;
  if (!unit.spread) {
    float best = kNone;
    for (lh::GameObject* e : enemies) {
      if (!e) continue;
      const float d = DistanceBetween(unit, *e);
      if (d < best) {
        best = d;
        result = e;
      }
    }
    return result;
  }

  const std::size_t n = enemies.size();
  std::vector<lh::GameObject*> candidates(enemies.begin(), enemies.end());
  for (int pass = 0; pass < Unit::kMaxSearchPasses; ++pass) {
    for (std::size_t i = 0; i < n; ++i) {
      // With the list used up, result keeps its value (it was refused already).
      float best = kNone;
      for (lh::GameObject* e : candidates) {
        if (!e) continue;
        const float d = DistanceBetween(unit, *e);
        if (d < best) {
          best = d;
          result = e;
        }
      }
      if (result && unit.canAttack(*result)) return result;
      const auto it = std::find(candidates.begin(), candidates.end(), result);
      if (it != candidates.end()) candidates.erase(it);
    }
    ++unit.maxAlliesPerEnemy;
    candidates.assign(enemies.begin(), enemies.end());
  }
  lh::Log::Error("Infinite loop");
  return nullptr;
}

lh::GameObject* Unit::findCurrentTarget() {
  // A copy: the room test looks up this unit's own tag meanwhile.
  std::vector<lh::GameObject*> enemies;
  world().FindGameObjectsWithTag(attackTag, enemies);
  return SearchTargetStepByStep(*this, enemies);
}

bool Unit::canAttack(const lh::GameObject& target) const {
  int count = 0;
  for (const lh::GameObject* ally : world().FindGameObjectsWithTag(gameObject().Tag())) {
    const Unit* unit = ally->GetComponent<Unit>();
    // An object of a unit tag without a Unit (bad content) holds no target.
    if (!unit || unit->currentTarget.Get() != &target) continue;
    if (ally->GetComponent<Archer>()) continue;  // archers never count against the limit
    ++count;
  }
  return count < maxAlliesPerEnemy;
}
