#pragma once

#include <vector>

#include "common/Vec3.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/core/Routine.h"

class LevelData;

// The enemy side of a placement level, one per placement scene. When it
// starts it spawns the stored level's enemies into a square formation around
// its own position, one after another with the asset's spawnDelay between
// them, and keeps them dormant until the battle start wakes them. Its
// position also fixes the player's placement grid, its mirror image across
// x = 0 (see PlacementGrid), so scenes put it at negative x on even whole
// x and z.
//
// Formation of a level with L slots per side, army position E, spacing 2:
// corner A = (E.x + L, 100, E.z + L); slot (i, j), number k = i × L + j,
// takes units[k] and is probed straight down from (A.x − 2i, 100, A.z − 2j)
// (an absolute height). Enemies stand where the probe hits, turned 90
// degrees about y, facing the player's troops at −90.
class EnemyArmy : public lh::Component {
 public:
  static constexpr float kSlotSpacing = 2;    // world units between neighbouring slots
  static constexpr float kProbeHeight = 100;  // absolute world height the slot probes start from
  static constexpr float kFacing = 90;        // degrees about y given to every spawned enemy

  EnemyArmy();
  ~EnemyArmy() override;

  // Loads the asset, reads the stored level and, when it names a level,
  // starts spawnEnemies. Past the last level nothing is spawned.
  void Start() override;

  // The timed routine that fills the formation slot by slot; an empty slot
  // takes no time, a filled one (hit or not) is followed by spawnDelay game
  // seconds.
  lh::Routine spawnEnemies(int levelIndex);
  // One enemy from unit at the ground below position, dormant.
  void spawnNew(Vec3 position, const lh::GameObject& unit);
  // Wakes every enemy spawned so far, in order (the battle start). Enemies
  // the routine spawns later wake as they appear, so the battle can be won.
  void startEnemies();

  // Formation geometry (see the class comment).
  static Vec3 FormationCorner(Vec3 armyPosition, int slotsPerSide);
  static Vec3 SlotProbeOrigin(Vec3 armyPosition, int slotsPerSide, int slot);
  // x and z are even whole numbers: then the snapped placement points of the
  // mirrored grid are its cell centres.
  static bool OnEvenCoordinates(Vec3 armyPosition);

  // Living enemies are listed in spawning order; destroyed ones read empty.
  const std::vector<lh::Ref<lh::GameObject>>& SpawnedEnemies() const { return spawnedEnemies; }
  bool Spawning() const { return spawning; }
  bool EnemiesStarted() const { return enemiesStarted; }
  const LevelData* levelData() const { return levelData_.Get(); }

  static void Describe(lh::TypeBuilder<EnemyArmy>& t);

 private:
  lh::ResourceRef<LevelData> levelData_;                // the shared asset, loaded at the start
  std::vector<lh::Ref<lh::GameObject>> spawnedEnemies;  // spawning order
  bool spawning = false;                                // spawnEnemies is running
  bool enemiesStarted = false;                          // startEnemies has been called
};
