#pragma once

#include <memory>
#include <vector>

#include "common/Quat.h"
#include "common/Vec2.h"
#include "common/Vec3.h"
#include "defence/deployment/DistanceMatrix.h"
#include "defence/deployment/SpawnPointsHolder.h"
#include "engine/core/Component.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/core/Routine.h"

namespace lh {
class Camera;
class LineRenderer;
struct RaycastHit;
}  // namespace lh

namespace Game::Scripts {

class LevelManager;
class OptimizedUnit;

// The one component through which the player places and commands soldiers.
// Every frame it reads the first touch; a finger moving over the ground
// (tag "Floor") draws a stroke: floor points, a line through them and spawn
// points every spawnPointDistance, each with a marker.
// - Tactic phase: every new spawn point also gets a soldier, until the
//   level's allowance is spent. Lifting the finger clears the stroke, confirms
//   the new soldiers and lets the level manager start the battle.
// - Battle phase: the stroke gets markers only; lifting the finger sends the
//   soldiers to the spawn points (closest pairs first, idle soldiers first)
//   and clears the stroke.
// Markers and soldiers come from two pools of POOL_SIZE objects made at the
// first run; a stroke never asks a pool for more than it has asleep.
class PlayerSoldierSpawnManager : public lh::Component {
 public:
  static constexpr int POOL_SIZE = 50;  // markers and soldiers each
  // A stroke point is taken only where a soldier standing on it, and on the
  // way to it from the previous point, keeps this far (metres, centre to the
  // nearest surface) from every prop: a soldier's radius and a hand's width.
  static constexpr float PROP_CLEARANCE = 0.5f;

  PlayerSoldierSpawnManager();
  ~PlayerSoldierSpawnManager() override;

  lh::Ref<lh::GameObject> king;                      // only its position is used, to face new soldiers
  lh::TemplateRef<lh::GameObject> spawnPointPrefab;  // the spawn-point marker
  lh::TemplateRef<OptimizedUnit> soldierPrefab;      // must also carry a Soldier
  float minPointDistance = 0;                        // metres between successive stroke points
  float lineRenderHeight = 0.5f;                     // y of every stroke point
  float spawnPointDistance = 0.5f;                   // spacing of spawn points, > 0
  float soldierRotationOffset = 90;                  // degrees added to a new soldier's facing
  int anglesToSnapSpawnedSoldier = 8;                // facings a new soldier snaps to, >= 1

  void Start() override;
  void Update() override;

  // Called by the level manager.
  void OnBattleStart();    // Enable() on every active soldier
  void OnLevelComplete();  // OnVictory() on every active soldier
  void KillAllSoldiers();  // die(true) of every active soldier, as routines of this manager
  // A level load: every soldier goes back to the pool at once, those still in
  // their death sequence too (the sequence is stopped, so it cannot release
  // the soldier again later), and any stroke in progress is dropped.
  void ReleaseAllSoldiers();

  // Sends the soldiers to the spawn points of the stroke that just ended.
  void MoveSoldiers();
  // One assignment step: the closest free (soldier, point) pair among
  // soldierIds walks there and leaves soldierIds.
  void SetNavigationTarget(std::vector<int>& soldierIds, DistanceMatrix& matrix,
                           const std::vector<OptimizedUnit*>& aliveSoldiers);
  // A soldier's OnDeath: back to the pool (the flag is ignored).
  void ReleaseToPool(OptimizedUnit& unit, bool shouldNotifyDeath);

  // Stroke input, also used by the per-frame updates.
  void AddPointIfNeed(Vec2 screenPoint);
  void AddPoint(Vec3 worldPoint);
  void ResetSpawnLineState();

  // Read access for the HUD, the tutorial and tests.
  const std::vector<Vec3>& Points() const { return points; }
  const std::vector<Vec3>& SpawnPoints() const { return spawnPointsHolder.SpawnPoints; }
  const std::vector<Quat>& SnapAngles() const { return snapAngles; }
  std::vector<OptimizedUnit*> ActiveSoldiers() const;
  std::vector<lh::GameObject*> ActiveMarkers() const;
  int SleepingSoldiers() const { return soldiersPool ? soldiersPool->SleepingCount() : 0; }
  int SleepingMarkers() const { return spawnPointPool ? spawnPointPool->SleepingCount() : 0; }
  // The pools (null before the first run) and the one-hit ray buffer, for the state dump.
  const lh::ObjectPool<lh::GameObject>* SpawnPointPool() const { return spawnPointPool.get(); }
  const lh::ObjectPool<OptimizedUnit>* SoldiersPool() const { return soldiersPool.get(); }
  const lh::RaycastHit* Results() const { return results.get(); }

  // The snapped facing of a soldier placed at position (the king taken into account).
  Quat SpawnRotation(Vec3 position) const;

  static void Describe(lh::TypeBuilder<PlayerSoldierSpawnManager>& t);

 private:
  void TacticUpdate();
  void BattleUpdate();
  int AddSpawnPointsIfNeed(Vec3 linePosition);
  int GetSpawnPointsLimit() const;
  int GetPoolLimit() const;  // spawn points the pools can still serve
  void SpawnSoldier(Vec3 position);
  bool IsPointerOverUi(Vec2 screenPoint) const;
  // False when a prop (a collider that is neither the floor nor a unit)
  // stands within PROP_CLEARANCE of the spot, seen by rays straight down.
  bool IsClearOfProps(Vec3 spot) const;
  bool IsPathClearOfProps(Vec3 from, Vec3 to) const;

  lh::GameObject* CreateMarker();
  OptimizedUnit* CreateSoldier();
  void WakeUpSoldier(OptimizedUnit* soldier);
  void SetAsleepSoldier(OptimizedUnit* soldier);
  void DestroySoldier(OptimizedUnit* soldier);

  lh::Ref<LevelManager> levelManager;       // found at the first run
  lh::Ref<lh::LineRenderer> lineRenderer;   // on this object; shows the stroke
  std::vector<Vec3> points;                 // the stroke's raw points, in order
  float minDistanceSquare = 0;              // minPointDistance²
  lh::Ref<lh::Camera> camera;               // the main camera
  std::unique_ptr<lh::RaycastHit> results;  // one-hit buffer, reused
  std::unique_ptr<lh::ObjectPool<lh::GameObject>> spawnPointPool;
  std::unique_ptr<lh::ObjectPool<OptimizedUnit>> soldiersPool;
  lh::Ref<lh::GameObject> spawnPointsParent;
  lh::Ref<lh::GameObject> soldiersParent;
  SpawnPointsHolder spawnPointsHolder{0.5f};
  std::vector<Quat> snapAngles;               // allowed facings of new soldiers
  std::vector<OptimizedUnit*> snapshot;       // reused buffer for the pool's active soldiers
  std::vector<lh::RoutineId> deathSequences;  // started by KillAllSoldiers since the last load
};

}  // namespace Game::Scripts
