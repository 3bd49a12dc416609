/*
 * Turns one level's enemy spawners into a single unit. Battle start, king death and reload are
 * passed down to each live spawner, while the spawners' death events come back up and are raised
 * again as the level's own. Start has to run first, because it fills the list that the loops and
 * the enemy count walk.
 */
#include "defence/level/Level.h"

#include "defence/level/EnemySpawner.h"
#include "engine/core/GameObject.h"

namespace Game::Scripts {

void Level::Start() {
  std::vector<EnemySpawner*> found;
  gameObject().GetComponentsInChildren<EnemySpawner>(found);  // active objects only, hierarchy order
  spawners.assign(found.begin(), found.end());
  for (EnemySpawner* spawner : found) {
    Relay relay;
    relay.spawner = spawner;
    // The handlers capture this, so both tokens are kept in the relay for OnDestroy to take them
    // off again.
    relay.deathToken = spawner->OnEnemyDeath.Subscribe([this] { OnEnemyDeath.Raise(); });
    relay.deathTriggeredToken = spawner->OnEnemyDeathTriggered.Subscribe([this] { OnEnemyDeathTriggered.Raise(); });
    relays.push_back(relay);
  }
  // Counted before OnLevelLoad is raised, since LevelManager's handler reads the total for the
  // HUD.
  totalEnemiesCount = GetRemainedEnemies();
  OnLevelLoad.Raise();
}

void Level::OnDestroy() {
  // Spawners below us usually go in the same destroy; one moved elsewhere
  // must not call back into a dead level.
  for (const Relay& relay : relays) {
    if (EnemySpawner* spawner = relay.spawner.Get()) {
      spawner->OnEnemyDeath.Unsubscribe(relay.deathToken);
      spawner->OnEnemyDeathTriggered.Unsubscribe(relay.deathTriggeredToken);
    }
  }
  relays.clear();
}

void Level::UpdateSpawnedSoldiers(int soldiersAmount) { spawnedSoldiers += soldiersAmount; }

// With an allowance of 10, both 9 and 11 spawned soldiers give false.
bool Level::ShouldStartBattle() const { return maxAvailableSoldiers == spawnedSoldiers; }

void Level::StartBattle() {
  // Set before the loop, so a spawner that reads the phase in OnBattleStart finds BATTLE.
  phase = LevelPhase::BATTLE;
  for (const lh::Ref<EnemySpawner>& spawner : spawners)
    if (EnemySpawner* s = spawner.Get()) s->OnBattleStart();
}

int Level::GetAvailableSoldiersToSpawn() const { return maxAvailableSoldiers - spawnedSoldiers; }

// A spawner that is already gone adds 0, so its unspawned enemies no longer count as remaining.
int Level::GetRemainedEnemies() const {
  int remained = 0;
  for (const lh::Ref<EnemySpawner>& spawner : spawners)
    if (const EnemySpawner* s = spawner.Get()) remained += s->GetRemainedEnemiesCount();
  return remained;
}

void Level::OnKingDeath() {
  for (const lh::Ref<EnemySpawner>& spawner : spawners)
    if (EnemySpawner* s = spawner.Get()) s->OnKingDeath();
}

void Level::OnLevelReload() {
  for (const lh::Ref<EnemySpawner>& spawner : spawners)
    if (EnemySpawner* s = spawner.Get()) s->OnLevelReload();
}

void Level::Describe(lh::TypeBuilder<Level>& t) {
  t.Name("Level");
  t.Field<&Level::maxAvailableSoldiers>("maxAvailableSoldiers");
  t.Field<&Level::startKingPosition>("startKingPosition", lh::kWorldCoordinate);
  t.Field<&Level::shouldShowTacticsTutorial>("shouldShowTacticsTutorial");
  t.State<&Level::spawners>("spawners");
  t.State<&Level::spawnedSoldiers>("SpawnedSoldiers");
  t.State<&Level::phase>("Phase");
  t.State<&Level::totalEnemiesCount>("TotalEnemiesCount");
  t.Event<&Level::OnLevelLoad>("OnLevelLoad");
  t.Event<&Level::OnEnemyDeath>("OnEnemyDeath");
  t.Event<&Level::OnEnemyDeathTriggered>("OnEnemyDeathTriggered");
}

}  // namespace Game::Scripts
