/*
 * Releases waves of pooled enemies while the current level is in its battle phase and the king has
 * hit points. Update tests these conditions and the clock, then SpawnWave takes sleeping enemies
 * from the pool and sets them out in a grid. An enemy's death callback leads to ReleaseToPool,
 * which makes it available again. Update alone advances nextWaveId, and GetRemainedEnemiesCount
 * relies on it to tell released waves from those still to come.
 */
#include "defence/level/EnemySpawner.h"

#include <cmath>

#include "common/MathUtil.h"
#include "common/Quat.h"
#include "defence/level/King.h"
#include "defence/level/Level.h"
#include "defence/level/LevelManager.h"
#include "defence/units/Health.h"
#include "defence/units/OptimizedUnit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Game::Scripts {

EnemySpawner::EnemySpawner() = default;
// Defined here because the header only declares OptimizedUnit, and the pool's destruction should
// be compiled where that type is complete.
EnemySpawner::~EnemySpawner() = default;

void EnemySpawner::Start() {
  if (!enemyPrefab || !enemyPrefab.root->GetComponent<OptimizedUnit>()) {
    lh::Log::Error(gameObject().Path() + ": EnemySpawner: enemyPrefab is not a unit template; no enemies");
  } else {
    // The callbacks create, destroy, wake and put to sleep an enemy, in that order. They capture
    // this, which is sound because the spawner owns the pool. If the template is unusable the pool
    // stays null, so every use of it is guarded.
    enemyPool = std::make_unique<lh::ObjectPool<OptimizedUnit>>(
        kPoolSize, [this] { return CreateEnemy(); }, [this](OptimizedUnit* e) { DestroyEnemy(e); },
        [this](OptimizedUnit* e) { WakeUpEnemy(e); }, [this](OptimizedUnit* e) { SetToSleepEnemy(e); });
    activeScratch.reserve(kPoolSize);
  }
  king = world().FindObjectOfType<King>();
  levelManager = world().FindObjectOfType<LevelManager>();
}

double EnemySpawner::GameClock() const { return time().timeSinceLevelLoad; }

void EnemySpawner::Update() {
  const LevelManager* manager = levelManager.Get();
  const Level* level = manager ? manager->CurrentLevel() : nullptr;
  if (!level || level->Phase() != LevelPhase::BATTLE || !enemyPool) return;
  if (waves.empty() || nextWaveId >= static_cast<int>(waves.size())) return;
  const Wave* wave = waves[static_cast<std::size_t>(nextWaveId)].Get();
  const float delay = wave ? wave->spawnDelay : 0.0f;
  // The delay counts from the previous release, or from the battle start for the first wave:
  // delays of 2 and 5 release at about 2 and 7 seconds into the battle. A null wave has delay 0;
  // it releases nothing, but still uses up its turn and restarts the clock.
  if (static_cast<float>(GameClock()) - lastSpawnTime < delay) return;
  // The king is deactivated at death, never destroyed: this is the hit-point test.
  const King* theKing = king.Get();
  const OptimizedUnit* kingUnit = theKing ? theKing->unit.Get() : nullptr;
  const Health* kingHealth = kingUnit ? kingUnit->health.Get() : nullptr;
  if (!kingHealth || kingHealth->CurrentHitPoints() <= 0) return;
  SpawnWave();
  // Advanced only after SpawnWave, which reads it as the wave to release. It moves on even when
  // the pool ran out, so a shortened wave is not resumed.
  ++nextWaveId;
  lastSpawnTime = static_cast<float>(GameClock());
}

void EnemySpawner::SpawnWave() {
  if (!enemyPool || nextWaveId < 0 || nextWaveId >= static_cast<int>(waves.size())) return;
  const Wave* wave = waves[static_cast<std::size_t>(nextWaveId)].Get();
  if (!wave) return;
  const int rows = wave->enemiesInRow;
  const int columns = wave->enemiesInColumn;
  if (rows <= 0) return;

  const Vec3 p = transform().Position();
  const King* theKing = king.Get();
  const Vec3 k = theKing ? theKing->transform().Position() : p;
  // With the default offset of 90, a king towards +x gives phi 0 and yaw 90, and one towards -z
  // gives phi -90 degrees and yaw 180. Without a king both points coincide, phi is 0 and the yaw
  // is just the offset.
  const float phi = std::atan2(k.z - p.z, k.x - p.x);  // towards the king in the ground plane
  const float yaw = soldierRotationOffset + phi * -kRad2DegGame;
  const Quat facing = Quat::Euler(0.0f, yaw, 0.0f);
  const float d = distanceBetweenEnemies;
  // Half the block's extent, subtracted to centre it on the spawner. With 3 in a row, 2 in a
  // column and spacing 2 it is (2, 0, 1), so x offsets are -2, 0, 2 and z offsets -1, 1.
  const Vec3 half(d * static_cast<float>(rows - 1) * 0.5f, 0.0f, d * static_cast<float>(columns - 1) * 0.5f);

  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      if (enemyPool->SleepingCount() == 0) {
        // Waves are authored to fit the pool; one that does not loses its
        // surplus rather than stopping the game. Those enemies never exist,
        // so they are not waited for either.
        if (!warnedExhausted) {
          warnedExhausted = true;
          lh::Log::Warning(gameObject().Path() + ": EnemySpawner: all " + std::to_string(kPoolSize) +
                           " enemies are in use; the rest of wave " + std::to_string(nextWaveId) + " is not released");
        }
        return;
      }
      const Vec3 position = p + Vec3(d * static_cast<float>(i), 0.0f, d * static_cast<float>(j)) - half;
      OptimizedUnit* enemy = enemyPool->GetNewObject();
      enemy->transform().SetPosition(position);
      enemy->transform().SetRotation(facing);
    }
  }
}

// An enemy in its death sequence is still active but has no hit points, so it is left out. With 4
// living enemies, 1 dying and one unreleased wave of 6, the result is 10.
int EnemySpawner::GetRemainedEnemiesCount() const {
  int remained = 0;
  if (enemyPool) {
    enemyPool->GetActiveObjects(activeScratch);
    for (const OptimizedUnit* enemy : activeScratch) {
      const Health* h = enemy->health.Get();
      if (h && h->CurrentHitPoints() > 0) ++remained;
    }
  }
  // Starts at nextWaveId, so waves already released count only through their active enemies.
  for (std::size_t i = static_cast<std::size_t>(nextWaveId); i < waves.size(); ++i)
    if (const Wave* wave = waves[i].Get()) remained += wave->EnemiesCount();
  return remained;
}

void EnemySpawner::OnBattleStart() { lastSpawnTime = static_cast<float>(GameClock()); }

void EnemySpawner::OnKingDeath() {
  if (!enemyPool) return;
  for (OptimizedUnit* enemy : enemyPool->GetActiveObjects()) enemy->OnVictory();
}

void EnemySpawner::OnLevelReload() {
  if (!enemyPool) return;
  for (OptimizedUnit* enemy : enemyPool->GetActiveObjects()) StartRoutine(enemy->die(false));
}

OptimizedUnit* EnemySpawner::CreateEnemy() {
  lh::GameObject* copy = world().Instantiate(*enemyPrefab.root, &transform());
  OptimizedUnit* enemy = copy->GetComponent<OptimizedUnit>();
  enemy->Disable();
  enemy->OnDeath = [this](OptimizedUnit& unit, bool shouldNotifyDeath) { ReleaseToPool(unit, shouldNotifyDeath); };
  // Both callbacks are attached once per pooled enemy, not per release, so recycling never adds a
  // second listener. The token is kept for DestroyEnemy.
  deathTriggeredTokens[enemy] = enemy->OnDeathTriggered.Subscribe([this] { OnEnemyBeforeDeath(); });
  return enemy;
}

void EnemySpawner::DestroyEnemy(OptimizedUnit* enemy) {
  // The callbacks point back to this spawner, so they are detached while the enemy still exists,
  // before its object is destroyed.
  enemy->OnDeath = nullptr;
  if (auto it = deathTriggeredTokens.find(enemy); it != deathTriggeredTokens.end()) {
    enemy->OnDeathTriggered.Unsubscribe(it->second);
    deathTriggeredTokens.erase(it);
  }
  world().Destroy(&enemy->gameObject());
}

void EnemySpawner::WakeUpEnemy(OptimizedUnit* enemy) {
  enemy->gameObject().SetActive(true);
  // Enabled only once its object is active; SetToSleepEnemy undoes the two steps in reverse order.
  enemy->Enable();
}

void EnemySpawner::SetToSleepEnemy(OptimizedUnit* enemy) {
  enemy->Disable();
  enemy->gameObject().SetActive(false);
}

void EnemySpawner::ReleaseToPool(OptimizedUnit& unit, bool shouldNotifyDeath) {
  // Returned before the event is raised, so a listener that asks for the remaining count no longer
  // meets this enemy among the active ones.
  if (enemyPool) enemyPool->Release(&unit);
  if (shouldNotifyDeath) OnEnemyDeath.Raise();
}

void EnemySpawner::OnEnemyBeforeDeath() { OnEnemyDeathTriggered.Raise(); }

void EnemySpawner::Describe(lh::TypeBuilder<EnemySpawner>& t) {
  t.Name("EnemySpawner");
  // Pools first: the level counts the pooled enemies when it starts.
  t.StartOrder(-10);
  t.State<&EnemySpawner::levelManager>("levelManager");
  t.Field<&EnemySpawner::enemyPrefab>("enemyPrefab", lh::kRequired);
  t.Field<&EnemySpawner::distanceBetweenEnemies>("distanceBetweenEnemies", lh::NumberRange{0, 100});
  t.Field<&EnemySpawner::waves>("waves");
  t.Field<&EnemySpawner::soldierRotationOffset>("soldierRotationOffset");
  t.State<&EnemySpawner::lastSpawnTime>("lastSpawnTime");
  t.State<&EnemySpawner::nextWaveId>("nextWaveId");
  t.State<&EnemySpawner::king>("king");
  // Reflected through the const accessor, not the owning pointer.
  t.Pool<&EnemySpawner::EnemyPool>("enemyPool");
  t.Event<&EnemySpawner::OnEnemyDeath>("OnEnemyDeath");
  t.Event<&EnemySpawner::OnEnemyDeathTriggered>("OnEnemyDeathTriggered");
}

}  // namespace Game::Scripts
