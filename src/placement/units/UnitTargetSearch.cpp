// The unit's target search and the room test of spread mode.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "placement/units/Archer.h"
#include "placement/units/EnemyField.h"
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

// The same choices with the counts at hand. A pass of the literal search
// with limit m takes the nearest enemy (ties to the earlier entry) whose
// count is below m, so:
// - some enemy has a count below the unit's limit: the nearest of those;
// - else the passes fail until the limit reaches (least count) + 1, and the
//   nearest of the least taken is chosen there, unless that is 300 or more
//   raises away: then the literal search spends all its passes, raising the
//   limit by 300, and gives up.
// Only enemies at a distance below +inf can be chosen by either (a NaN
// distance never compares less); with none of them every pass fails.
//
// Both questions go to the pass's EnemyField when there is one (the enemies
// are the world's lookup, every place finite); otherwise to a walk over the
// enemies (one, or two when none has room).
namespace {

// No enemy has room under maxAlliesPerEnemy; least is the least count, and
// leastTaken the nearest enemy taken that often (null with none at a finite
// distance): the limit the passes climb to, and their answer.
lh::GameObject* FinishSearch(std::int64_t least, lh::GameObject* leastTaken, std::int32_t& maxAlliesPerEnemy) {
  const std::int64_t raises = leastTaken ? least + 1 - maxAlliesPerEnemy : Unit::kMaxSearchPasses;
  if (raises >= Unit::kMaxSearchPasses) {
    maxAlliesPerEnemy += Unit::kMaxSearchPasses;
    lh::Log::Error("Infinite loop");
    return nullptr;
  }
  maxAlliesPerEnemy = static_cast<std::int32_t>(least + 1);
  return leastTaken;
}

}  // namespace

lh::GameObject* SearchTarget(Unit& unit, std::span<lh::GameObject* const> enemies, TargetRoom& room) {
  const Vec3 own = unit.transform().Position();
  lh::World& world = unit.world();
  if (EnemyField::Searchable(own)) {
    const std::string* takenBy = unit.spread ? &unit.gameObject().Tag() : nullptr;
    if (const EnemyField* field = room.FieldOf(world, unit.attackTag, enemies, takenBy)) {
      if (!unit.spread) {
        const std::uint32_t i = field->Nearest(own);
        return i == EnemyField::kNone ? nullptr : field->Object(i);
      }
      const std::uint32_t withRoom = field->Nearest(own, unit.maxAlliesPerEnemy);
      if (withRoom != EnemyField::kNone) return field->Object(withRoom);
      // None has room. Every enemy of a usable field is at a finite distance.
      const int least = field->LeastTaken();
      if (field->Size() == 0 || std::int64_t{least} + 1 - unit.maxAlliesPerEnemy >= Unit::kMaxSearchPasses)
        return FinishSearch(least, nullptr, unit.maxAlliesPerEnemy);
      const std::uint32_t i = field->Nearest(own, least + 1);
      return FinishSearch(least, field->Object(i), unit.maxAlliesPerEnemy);
    }
  }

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

  const TargetRoom::Counts& counts = room.CountsOf(world, unit.gameObject().Tag());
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
  return FinishSearch(least, leastTaken, unit.maxAlliesPerEnemy);
}

lh::GameObject* Unit::findCurrentTarget() {
  if (stepByStep || everyUnitStepByStep) {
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
