#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "common/Event.h"
#include "defence/level/Wave.h"
#include "engine/core/Component.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"

namespace Game::Scripts {

class King;
class LevelManager;
class OptimizedUnit;

// Sits below a level's root and releases its waves once the battle has begun:
// each wave a block of enemies centred on the spawner, each enemy facing the
// king. Owns a pool of 50 enemies made at its first run and recycled; counts
// what is left to fight and reports each death twice (started, returned).
class EnemySpawner : public lh::Component {
 public:
  static constexpr int kPoolSize = 50;

  lh::TemplateRef<OptimizedUnit> enemyPrefab;  // every pooled enemy is made from it
  float distanceBetweenEnemies = 0;            // spacing along both axes, world units
  std::vector<lh::ResourceRef<Wave>> waves;    // release order
  float soldierRotationOffset = 90;            // degrees added to every enemy's facing

  Event OnEnemyDeath;           // a killed enemy went back to the pool
  Event OnEnemyDeathTriggered;  // one of its enemies started dying

  EnemySpawner();
  ~EnemySpawner() override;

  void Start() override;   // makes the pool, finds the king and the level manager
  void Update() override;  // releases at most one wave a frame

  int GetRemainedEnemiesCount() const;  // living active enemies plus the unreleased waves' enemies
  void OnBattleStart();                 // the wave clock restarts now
  void OnKingDeath();                   // active enemies celebrate
  void OnLevelReload();                 // active enemies die without a reported death
  void SpawnWave();                     // releases waves[nextWaveId]

  int NextWaveId() const { return nextWaveId; }
  float LastSpawnTime() const { return lastSpawnTime; }
  const lh::ObjectPool<OptimizedUnit>* EnemyPool() const { return enemyPool.get(); }

  static void Describe(lh::TypeBuilder<EnemySpawner>& t);

 private:
  OptimizedUnit* CreateEnemy();
  void DestroyEnemy(OptimizedUnit* enemy);
  void WakeUpEnemy(OptimizedUnit* enemy);
  void SetToSleepEnemy(OptimizedUnit* enemy);
  void ReleaseToPool(OptimizedUnit& unit, bool shouldNotifyDeath);
  void OnEnemyBeforeDeath();
  double GameClock() const;

  lh::Ref<LevelManager> levelManager;
  std::unique_ptr<lh::ObjectPool<OptimizedUnit>> enemyPool;
  std::unordered_map<const OptimizedUnit*, std::uint64_t> deathTriggeredTokens;  // our listener per enemy
  mutable std::vector<OptimizedUnit*> activeScratch;                             // snapshot buffer, sized once
  float lastSpawnTime = 0;  // game clock at the battle start or the last release
  int nextWaveId = 0;       // waves released so far
  lh::Ref<King> king;
  bool warnedExhausted = false;
};

}  // namespace Game::Scripts
