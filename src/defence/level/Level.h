#pragma once

#include <cstdint>
#include <vector>

#include "common/Event.h"
#include "common/Vec3.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"

namespace Game::Scripts {

class EnemySpawner;

enum class LevelPhase {
  TACTIC = 0,  // the player draws the spawn line and places soldiers
  BATTLE = 1,  // waves are released and units fight
};

}  // namespace Game::Scripts

template <>
struct lh::EnumTraits<Game::Scripts::LevelPhase> {
  static constexpr lh::EnumEntry entries[] = {{"TACTIC", 0}, {"BATTLE", 1}};
};

namespace Game::Scripts {

// The root of a level template: the level's tuning (soldier allowance, king
// position, tutorial flag), its phase, the soldiers spawned so far, and the
// enemy spawners below it, whose death notifications it relays as its own.
// A reload makes a new instance, so nothing here is ever reset.
class Level : public lh::Component {
 public:
  static constexpr Vec3 DEFAULT_KING_POSITION{-0.8f, 0.0f, -3.05f};

  int maxAvailableSoldiers = 0;                    // the soldier allowance of the tactic phase
  Vec3 startKingPosition = DEFAULT_KING_POSITION;  // world position of the king for this level
  bool shouldShowTacticsTutorial = false;          // show the tutorial hand at load

  Event OnLevelLoad;            // once, at the end of the first run (enemies counted)
  Event OnEnemyDeath;           // a spawner returned a killed enemy to its pool
  Event OnEnemyDeathTriggered;  // an enemy of a spawner started dying

  // Collects the spawners, relays their events, counts the enemies, raises
  // OnLevelLoad. Starts after the spawners (their pools must exist).
  void Start() override;
  void OnDestroy() override;

  int SpawnedSoldiers() const { return spawnedSoldiers; }
  LevelPhase Phase() const { return phase; }
  int TotalEnemiesCount() const { return totalEnemiesCount; }
  const std::vector<lh::Ref<EnemySpawner>>& Spawners() const { return spawners; }

  void UpdateSpawnedSoldiers(int soldiersAmount);
  bool ShouldStartBattle() const;  // the allowance is used up exactly
  void StartBattle();              // BATTLE, and every spawner's wave clock restarts
  int GetAvailableSoldiersToSpawn() const;
  int GetRemainedEnemies() const;  // alive now plus still to come, over all spawners
  void OnKingDeath();              // every spawner's active enemies celebrate
  void OnLevelReload();            // every spawner's active enemies die without a reported death

  static void Describe(lh::TypeBuilder<Level>& t);

 private:
  struct Relay {
    lh::Ref<EnemySpawner> spawner;
    std::uint64_t deathToken = 0;
    std::uint64_t deathTriggeredToken = 0;
  };

  std::vector<lh::Ref<EnemySpawner>> spawners;  // active ones below the root at the first run, hierarchy order
  std::vector<Relay> relays;                    // our subscriptions on the spawners' events
  int spawnedSoldiers = 0;                      // only grows
  LevelPhase phase = LevelPhase::TACTIC;        // TACTIC, then BATTLE once; never back
  int totalEnemiesCount = 0;                    // counted once at the first run
};

}  // namespace Game::Scripts
