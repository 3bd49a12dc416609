// The unit's target search and the room test of spread mode.
#include <algorithm>
#include <limits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "placement/units/Archer.h"
#include "placement/units/TargetRoom.h"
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

// The same choices in one walk over the enemies (a second when none has
// room). A pass of the literal search with limit m takes the nearest enemy
// (ties to the earlier entry) whose count is below m, so with the counts at hand:
// - some enemy has a count below the unit's limit: the nearest of those;
// - else the passes fail until the limit reaches (least count) + 1, and the
//   nearest of the least taken is chosen there, unless that is 300 or more
//   raises away: then the literal search spends all its passes, raising the
//   limit by 300, and gives up.
// Only enemies at a distance below +inf can be chosen by either (a NaN
// distance never compares less); with none of them every pass fails.
lh::GameObject* SearchTarget(Unit& unit, std::span<lh::GameObject* const> enemies, TargetRoom& room) {
  const Vec3 own = unit.transform().Position();
  if (!unit.spread) {
    lh::GameObject* result = nullptr;
    float best = kNone;
    for (lh::GameObject* e : enemies) {
      if (!e) continue;
      const float d = Vec3::Distance(own, e->transform().Position());
      if (d < best) {
        best = d;
        result = e;
      }
    }
    return result;
  }

  const TargetRoom::Counts& counts = room.CountsOf(unit.world(), unit.gameObject().Tag());
  const std::int32_t limit = unit.maxAlliesPerEnemy;
  // The nearest with a count below limit; an enemy not nearer than the best
  // so far cannot take its place, so its count is not looked up.
  lh::GameObject* withRoom = nullptr;
  float withRoomDistance = kNone;
  for (lh::GameObject* e : enemies) {
    if (!e) continue;
    const float d = Vec3::Distance(own, e->transform().Position());
    if (d < withRoomDistance && counts.Of(*e) < limit) {
      withRoomDistance = d;
      withRoom = e;
    }
  }
  if (withRoom) return withRoom;

  // None has room: the nearest of the least taken.
  lh::GameObject* leastTaken = nullptr;
  float leastTakenDistance = kNone;
  int least = std::numeric_limits<int>::max();
  for (lh::GameObject* e : enemies) {
    if (!e) continue;
    const float d = Vec3::Distance(own, e->transform().Position());
    if (!(d < kNone)) continue;
    const int count = counts.Of(*e);
    if (count < least || (count == least && d < leastTakenDistance)) {
      least = count;
      leastTakenDistance = d;
      leastTaken = e;
    }
  }
  const std::int64_t raises = leastTaken ? std::int64_t{least} + 1 - limit : Unit::kMaxSearchPasses;
  if (raises >= Unit::kMaxSearchPasses) {
    unit.maxAlliesPerEnemy += Unit::kMaxSearchPasses;
    lh::Log::Error("Infinite loop");
    return nullptr;
  }
  unit.maxAlliesPerEnemy = least + 1;
  return leastTaken;
}

lh::GameObject* Unit::findCurrentTarget() {
  if (stepByStep) {
    // A copy: the room test looks up this unit's own tag meanwhile.
    std::vector<lh::GameObject*> enemies;
    world().FindGameObjectsWithTag(attackTag, enemies);
    return SearchTargetStepByStep(*this, enemies);
  }
  if (!room) room = TargetRoom::Of(world());
  return SearchTarget(*this, world().FindGameObjectsWithTag(attackTag), *room);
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
