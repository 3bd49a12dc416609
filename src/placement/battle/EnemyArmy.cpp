/*
 * Fills a square formation with enemies over time. Start loads the level asset and runs
 * spawnEnemies for the stored level; the routine walks the slots, gets a probe point from
 * SlotProbeOrigin for each filled one and passes it to spawnNew, which places a dormant copy on
 * the ground below. startEnemies wakes the copies listed so far and sets enemiesStarted, which
 * spawnNew reads for later ones.
 */
#include "placement/battle/EnemyArmy.h"

#include <cmath>
#include <string>

#include "common/Quat.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"
#include "engine/prefs/PrefsSystem.h"
#include "placement/battle/LevelData.h"
#include "placement/battle/PlacementProgress.h"
#include "placement/battle/UnitDormancy.h"

// Defined here, where LevelData is a complete type; the header only forward-declares it.
EnemyArmy::EnemyArmy() = default;
EnemyArmy::~EnemyArmy() = default;

void EnemyArmy::Start() {
  levelData_.resource = LevelData::Load(world());
  if (!levelData_) {
    lh::Log::Error("EnemyArmy on " + gameObject().Path() + ": no resource \"" + std::string(LevelData::kResourceName) +
                   "\" of type LevelData; no enemy is spawned");
    return;
  }
  const Vec3 position = transform().Position();
  // Only a warning: the enemies are still spawned.
  if (!OnEvenCoordinates(position))
    lh::Log::Warning("EnemyArmy on " + gameObject().Path() + " stands at x " + std::to_string(position.x) + ", z " +
                     std::to_string(position.z) +
                     ": the placement grid's cells are centred on odd whole numbers only when both are even whole "
                     "numbers, so snapped troops will stand off their cells");
  const int level = PlacementProgress(lh::PrefsSystem::Of(world()).prefs()).Level();
  if (level < levelData_->LevelCount()) StartRoutine(spawnEnemies(level));
}

lh::Routine EnemyArmy::spawnEnemies(int levelIndex) {
  const EnemyArmyLevel* level = levelData_ ? levelData_->LevelAt(levelIndex) : nullptr;
  if (!level) co_return;
  spawning = true;
  const int levelGridSize = level->gridSize;
  const Vec3 armyPosition = transform().Position();
  int currentPosition = 0;
  for (int x = 0; x < levelGridSize; ++x) {
    for (int z = 0; z < levelGridSize; ++z) {
      if (const lh::GameObject* unit = level->UnitAt(currentPosition)) {
        spawnNew(SlotProbeOrigin(armyPosition, levelGridSize, currentPosition), *unit);
        co_await lh::WaitSeconds(levelData_->spawnDelay);
      }
      // Advances for empty slots too, keeping the number equal to x × L + z: with L = 3, x = 1 and
      // z = 2 it is 5.
      ++currentPosition;
    }
  }
  spawning = false;
}

void EnemyArmy::spawnNew(Vec3 position, const lh::GameObject& unit) {
  lh::RaycastHit hit;
  // With nothing below the slot no enemy appears, and the routine carries on with the next slot.
  if (!lh::PhysicsWorld::Of(world()).Raycast(position, Vec3(0, -1, 0), hit)) return;
  lh::GameObject* enemy = world().Instantiate(unit, hit.point, Quat::Euler(0, kFacing, 0));
  spawnedEnemies.emplace_back(enemy);
  UnitDormancy::Disable(*enemy);
  if (enemiesStarted) UnitDormancy::Enable(*enemy);  // spawned after the battle start
}

void EnemyArmy::startEnemies() {
  enemiesStarted = true;
  for (const lh::Ref<lh::GameObject>& enemy : spawnedEnemies)
    if (enemy) UnitDormancy::Enable(*enemy);
}

Vec3 EnemyArmy::FormationCorner(Vec3 armyPosition, int slotsPerSide) {
  // With 3 slots per side and the army at x −10, half is 3, so the rows stand at x −7, −9 and −11.
  const float half = static_cast<float>(slotsPerSide) * 0.5f * kSlotSpacing;
  return Vec3(armyPosition.x + half, kProbeHeight, armyPosition.z + half);
}

Vec3 EnemyArmy::SlotProbeOrigin(Vec3 armyPosition, int slotsPerSide, int slot) {
  const Vec3 corner = FormationCorner(armyPosition, slotsPerSide);
  // Guards the division below against zero.
  if (slotsPerSide <= 0) return corner;
  // Splits the slot number into row and column: slot 5 with 3 per side gives i = 1 and j = 2.
  const int i = slot / slotsPerSide;
  const int j = slot - i * slotsPerSide;
  return Vec3(corner.x - static_cast<float>(i) * kSlotSpacing, kProbeHeight,
              corner.z - static_cast<float>(j) * kSlotSpacing);
}

bool EnemyArmy::OnEvenCoordinates(Vec3 armyPosition) {
  // The finite test comes first because infinity equals its own floor. Negative values work:
  // fmod(−4, 2) is −0, which compares equal to 0.
  auto even = [](float v) { return std::isfinite(v) && std::floor(v) == v && std::fmod(v, 2.0f) == 0; };
  return even(armyPosition.x) && even(armyPosition.z);
}

void EnemyArmy::Describe(lh::TypeBuilder<EnemyArmy>& t) {
  t.Name("EnemyArmy");
  t.State<&EnemyArmy::levelData_>("levelData");
  t.State<&EnemyArmy::spawnedEnemies>("spawnedEnemies");
  t.State<&EnemyArmy::spawning>("spawning");
  t.State<&EnemyArmy::enemiesStarted>("enemiesStarted");
}
