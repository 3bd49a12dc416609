#include "defence/deployment/PlayerSoldierSpawnManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "common/MathUtil.h"
#include "defence/deployment/Soldier.h"
#include "defence/deployment/TouchReader.h"
#include "defence/level/Level.h"
#include "defence/level/LevelManager.h"
#include "defence/units/OptimizedUnit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/UiSystem.h"

namespace Game::Scripts {

namespace {
constexpr float kDefaultSpacing = 0.5f;
// Rays that look for props start this high (above every prop) and sample the
// spot's centre and a ring of this many points at PROP_CLEARANCE around it.
constexpr float kPropProbeHeight = 20.0f;
// Eight points on a ring of radius 0.5 lie 45 degrees and about 0.38 m apart.
constexpr int kPropProbeRing = 8;
// Spots checked on the way from the previous stroke point, metres apart.
constexpr float kPropPathStep = 0.25f;
}  // namespace

PlayerSoldierSpawnManager::PlayerSoldierSpawnManager() : results(std::make_unique<lh::RaycastHit>()) {}

// The header only forward-declares RaycastHit, and unique_ptr needs the complete type to delete
// it, so the destructor must be defined here.
PlayerSoldierSpawnManager::~PlayerSoldierSpawnManager() = default;

void PlayerSoldierSpawnManager::Describe(lh::TypeBuilder<PlayerSoldierSpawnManager>& t) {
  t.Name("PlayerSoldierSpawnManager");
  t.Field<&PlayerSoldierSpawnManager::king>("king");
  t.Field<&PlayerSoldierSpawnManager::spawnPointPrefab>("spawnPointPrefab");
  t.Field<&PlayerSoldierSpawnManager::soldierPrefab>("soldierPrefab");
  t.Field<&PlayerSoldierSpawnManager::minPointDistance>("minPointDistance", lh::NumberRange{0, 100});
  t.Field<&PlayerSoldierSpawnManager::lineRenderHeight>("lineRenderHeight", lh::NumberRange{-100, 100});
  t.Field<&PlayerSoldierSpawnManager::spawnPointDistance>("spawnPointDistance", lh::NumberRange{0, 100}, lh::kPositive);
  t.Field<&PlayerSoldierSpawnManager::soldierRotationOffset>("soldierRotationOffset");
  t.Field<&PlayerSoldierSpawnManager::anglesToSnapSpawnedSoldier>("anglesToSnapSpawnedSoldier", lh::NumberRange{1, 360});
  t.State<&PlayerSoldierSpawnManager::levelManager>("levelManager");
  t.State<&PlayerSoldierSpawnManager::lineRenderer>("lineRenderer");
  t.State<&PlayerSoldierSpawnManager::points>("points");
  t.State<&PlayerSoldierSpawnManager::minDistanceSquare>("minDistanceSquare");
  t.State<&PlayerSoldierSpawnManager::camera>("camera");
  t.State<&PlayerSoldierSpawnManager::spawnPointsParent>("spawnPointsParent");
  t.State<&PlayerSoldierSpawnManager::soldiersParent>("soldiersParent");
  t.State<&PlayerSoldierSpawnManager::spawnPointsHolder>("spawnPointsHolder");
  t.State<&PlayerSoldierSpawnManager::snapAngles>("snapAngles");
  t.Pool<&PlayerSoldierSpawnManager::SpawnPointPool>("spawnPointPool");
  t.Pool<&PlayerSoldierSpawnManager::SoldiersPool>("soldiersPool");
  t.Computed<&PlayerSoldierSpawnManager::Results>("results");  // the last ray's hit
  t.Method<&PlayerSoldierSpawnManager::OnBattleStart>("OnBattleStart");
  t.Method<&PlayerSoldierSpawnManager::OnLevelComplete>("OnLevelComplete");
  t.Method<&PlayerSoldierSpawnManager::KillAllSoldiers>("KillAllSoldiers");
}

// --- first run ----------------------------------------------------------------

void PlayerSoldierSpawnManager::Start() {
  levelManager = world().FindObjectOfType<LevelManager>();
  lineRenderer = GetComponent<lh::LineRenderer>();
  points.clear();
  float spacing = spawnPointDistance;
  // Written as a negation so that NaN, which fails every comparison, is caught as well. A spacing
  // of 0 would let one stroke step pile spawn points onto the last one until the limit ran out.
  // Only the holder gets the replacement; the field keeps its value.
  if (!(spacing > 0) || !std::isfinite(spacing)) {
    lh::Log::Error(gameObject().Path() + ": PlayerSoldierSpawnManager: spawnPointDistance must be greater than 0 (is " +
                   std::to_string(spacing) + "); using " + std::to_string(kDefaultSpacing));
    spacing = kDefaultSpacing;
  }
  spawnPointsHolder = SpawnPointsHolder(spacing);
  minDistanceSquare = minPointDistance * minPointDistance;
  camera = lh::Camera::Main(world());

  // CreateMarker and CreateSoldier hang their objects under these parents, so both must exist
  // before the pools are made.
  spawnPointsParent = world().CreateObject("spawnPointsParent", &transform());
  soldiersParent = world().CreateObject("soldiersParent", &transform());

  if (!spawnPointPrefab)
    lh::Log::Error(gameObject().Path() +
                   ": PlayerSoldierSpawnManager: spawnPointPrefab is not set; markers are empty objects");
  spawnPointPool = std::make_unique<lh::ObjectPool<lh::GameObject>>(
      POOL_SIZE, [this] { return CreateMarker(); }, [this](lh::GameObject* m) { world().Destroy(m); },
      [](lh::GameObject* m) { m->SetActive(true); }, [](lh::GameObject* m) { m->SetActive(false); });

  int soldierCount = POOL_SIZE;
  if (!soldierPrefab || !soldierPrefab.root->GetComponent<OptimizedUnit>()) {
    lh::Log::Error(gameObject().Path() +
                   ": PlayerSoldierSpawnManager: soldierPrefab is not set or carries no OptimizedUnit; no soldiers");
    // The pool is still built, only empty: GetPoolLimit then gives 0 in the tactic phase and no
    // stroke can start.
    soldierCount = 0;
  }
  soldiersPool = std::make_unique<lh::ObjectPool<OptimizedUnit>>(
      soldierCount, [this] { return CreateSoldier(); }, [this](OptimizedUnit* s) { DestroySoldier(s); },
      [this](OptimizedUnit* s) { WakeUpSoldier(s); }, [this](OptimizedUnit* s) { SetAsleepSoldier(s); });
  snapshot.reserve(POOL_SIZE);
  deathSequences.reserve(2 * POOL_SIZE);  // a defeat and a next-level press in one level at most

  snapAngles.clear();
  // Spreads the facings evenly over a full turn: 8 give steps of 45 degrees, from 0 to 315. A
  // count below 1 leaves the list empty, and SpawnRotation then returns the exact facing.
  const float step = 360.0f / static_cast<float>(anglesToSnapSpawnedSoldier);
  for (int i = 0; i < anglesToSnapSpawnedSoldier; ++i)
    snapAngles.push_back(Quat::Euler(0, step * static_cast<float>(i), 0));
}

// --- pools --------------------------------------------------------------------

lh::GameObject* PlayerSoldierSpawnManager::CreateMarker() {
  lh::Transform* parent = &spawnPointsParent->transform();
  if (spawnPointPrefab) return world().Instantiate(*spawnPointPrefab.root, parent);
  return world().CreateObject("spawnPoint", parent);
}

// Relies on Start having found an OptimizedUnit on the template's root; without one the pool size
// is 0. The new unit is disabled, and WakeUpSoldier only activates its object, so a soldier placed
// in the tactic phase waits for Enable in OnBattleStart.
OptimizedUnit* PlayerSoldierSpawnManager::CreateSoldier() {
  lh::GameObject* copy = world().Instantiate(*soldierPrefab.root, &soldiersParent->transform());
  auto* soldier = copy->GetComponent<OptimizedUnit>();
  soldier->Disable();
  soldier->OnDeath = [this](OptimizedUnit& unit, bool shouldNotifyDeath) { ReleaseToPool(unit, shouldNotifyDeath); };
  return soldier;
}

void PlayerSoldierSpawnManager::WakeUpSoldier(OptimizedUnit* soldier) { soldier->gameObject().SetActive(true); }

void PlayerSoldierSpawnManager::SetAsleepSoldier(OptimizedUnit* soldier) {
  soldier->Disable();
  soldier->gameObject().SetActive(false);
}

// OnDeath holds a pointer to this manager, so it is cut before the object is destroyed and no late
// death can reach ReleaseToPool.
void PlayerSoldierSpawnManager::DestroySoldier(OptimizedUnit* soldier) {
  soldier->OnDeath = nullptr;
  world().Destroy(&soldier->gameObject());
}

void PlayerSoldierSpawnManager::ReleaseToPool(OptimizedUnit& unit, bool /*shouldNotifyDeath*/) {
  if (soldiersPool) soldiersPool->Release(&unit);
}

std::vector<OptimizedUnit*> PlayerSoldierSpawnManager::ActiveSoldiers() const {
  return soldiersPool ? soldiersPool->GetActiveObjects() : std::vector<OptimizedUnit*>();
}

std::vector<lh::GameObject*> PlayerSoldierSpawnManager::ActiveMarkers() const {
  return spawnPointPool ? spawnPointPool->GetActiveObjects() : std::vector<lh::GameObject*>();
}

// --- calls of the level manager -------------------------------------------------

void PlayerSoldierSpawnManager::OnBattleStart() {
  if (!soldiersPool) return;
  // The loop walks a copy of the active list, so a soldier going back to the pool meanwhile cannot
  // upset it. The buffer is shared by several methods and holds good only until the next of them
  // refills it.
  soldiersPool->GetActiveObjects(snapshot);
  for (OptimizedUnit* s : snapshot) s->Enable();
}

void PlayerSoldierSpawnManager::OnLevelComplete() {
  if (!soldiersPool) return;
  soldiersPool->GetActiveObjects(snapshot);
  for (OptimizedUnit* s : snapshot) s->OnVictory();
}

void PlayerSoldierSpawnManager::KillAllSoldiers() {
  if (!soldiersPool) return;
  soldiersPool->GetActiveObjects(snapshot);
  // A soldier already in its death sequence is left to it: a second sequence
  // would release it again after it may have been handed out anew.
  std::vector<OptimizedUnit*> doomed;
  doomed.reserve(snapshot.size());
  for (OptimizedUnit* s : snapshot)
    if (!s->IsDeadTriggered()) doomed.push_back(s);
  // These routines belong to the manager, not to the soldier, so the soldier's StopAllRoutines is
  // not relied on to end them; ReleaseAllSoldiers stops them by the ids kept here.
  for (OptimizedUnit* s : doomed) deathSequences.push_back(StartRoutine(s->die(true)));
}

void PlayerSoldierSpawnManager::ReleaseAllSoldiers() {
  if (soldiersPool) {
    // The death sequences KillAllSoldiers started run as ours; a soldier
    // killed in battle runs its own. Finished ones are no longer found.
    for (lh::RoutineId id : deathSequences) StopRoutine(id);
    soldiersPool->GetActiveObjects(snapshot);
    for (OptimizedUnit* s : snapshot) {
      s->StopAllRoutines();
      soldiersPool->Release(s);
    }
  }
  deathSequences.clear();
  ResetSpawnLineState();
}

// --- per frame ------------------------------------------------------------------

void PlayerSoldierSpawnManager::Update() {
  LevelManager* manager = levelManager.Get();
  Level* level = manager ? manager->CurrentLevel() : nullptr;
  if (!level) return;
  if (level->Phase() == LevelPhase::TACTIC)
    TacticUpdate();
  else if (level->Phase() == LevelPhase::BATTLE)
    BattleUpdate();
}

void PlayerSoldierSpawnManager::TacticUpdate() {
  std::optional<lh::Touch> touch = FirstTouch(world());
  if (!touch) return;
  // The lift point is part of a stroke under way: a quick swipe (pressed and
  // lifted in consecutive frames, or a flick at a low frame rate) still reaches
  // it, the spawn points filling the way from the last point drawn. A lift with
  // no stroke (its press fell in the level before) draws nothing.
  const bool ended = touch->phase == lh::TouchPhase::Ended;
  Level* level = levelManager->CurrentLevel();
  if ((!ended || !SpawnPoints().empty()) && level->maxAvailableSoldiers - level->SpawnedSoldiers() > 0 &&
      !IsPointerOverUi(touch->position))
    AddPointIfNeed(touch->position);
  if (!ended) return;
  if (SpawnPoints().empty()) return;
  ResetSpawnLineState();
  soldiersPool->GetActiveObjects(snapshot);
  for (OptimizedUnit* s : snapshot) {
    Soldier* look = s->GetComponent<Soldier>();
    if (look && look->ChangeMaterial(false)) s->OnSpawn();
  }
  levelManager->StartBattleIfNeed();
}

void PlayerSoldierSpawnManager::BattleUpdate() {
  std::optional<lh::Touch> touch = FirstTouch(world());
  if (!touch) return;
  // As in the tactic phase, the lift point ends a stroke under way where the finger left.
  const bool ended = touch->phase == lh::TouchPhase::Ended;
  if ((!ended || !SpawnPoints().empty()) && !IsPointerOverUi(touch->position) &&
      static_cast<int>(SpawnPoints().size()) < soldiersPool->ActiveCount())
    AddPointIfNeed(touch->position);
  if (ended && !SpawnPoints().empty()) {
    MoveSoldiers();
    ResetSpawnLineState();
  }
}

bool PlayerSoldierSpawnManager::IsPointerOverUi(Vec2 screenPoint) const {
  const lh::UiSystem* ui = world().GetSystem<lh::UiSystem>();
  return ui && ui->RaycastTop(screenPoint) != nullptr;
}

// --- the stroke -------------------------------------------------------------------

bool PlayerSoldierSpawnManager::IsClearOfProps(Vec3 spot) const {
  lh::PhysicsWorld* physics = world().GetSystem<lh::PhysicsWorld>();
  if (!physics) return true;
  lh::RaycastHit probe;
  const Vec3 down(0, -1, 0);
  for (int i = 0; i <= kPropProbeRing; ++i) {
    Vec3 at = spot;
    if (i > 0) {
      // Step 0 is the centre itself; the others go round the ring. Step 2, for example, is at 90
      // degrees and probes 0.5 m along z from the spot.
      const float a = static_cast<float>(i) * 2.0f * kPi / static_cast<float>(kPropProbeRing);
      at += Vec3(std::cos(a), 0, std::sin(a)) * PROP_CLEARANCE;
    }
    // The ray runs from height 20 down to -20, so the spot's own y plays no part. Where it hits
    // nothing, nothing blocks.
    if (!physics->Raycast(Vec3(at.x, kPropProbeHeight, at.z), down, probe, 2 * kPropProbeHeight)) continue;
    lh::GameObject* o = probe.gameObject();
    // Units move and get out of the way; only what stands still blocks a soldier's place.
    if (!o || o->CompareTag("Floor") || o->GetComponentInParent<OptimizedUnit>()) continue;
    return false;
  }
  return true;
}

bool PlayerSoldierSpawnManager::IsPathClearOfProps(Vec3 from, Vec3 to) const {
  const float length = std::sqrt(Vec3::SqrDistance(from, to));
  // Rounding up keeps the checks at most 0.25 m apart: a way of 0.6 m gives ceil(2.4) = 3 steps of
  // 0.2 m. At least one step is made, so the end point is checked even when both points coincide.
  // The start is left out because AddPointIfNeed checked it when it was added.
  const int steps = std::max(1, static_cast<int>(std::ceil(length / kPropPathStep)));
  for (int s = 1; s <= steps; ++s)
    if (!IsClearOfProps(Vec3::Lerp(from, to, static_cast<float>(s) / static_cast<float>(steps)))) return false;
  return true;
}

void PlayerSoldierSpawnManager::AddPointIfNeed(Vec2 screenPoint) {
  // Start may have found no main camera, so the search is repeated until there is one.
  if (!camera) camera = lh::Camera::Main(world());
  lh::Camera* cam = camera.Get();
  lh::PhysicsWorld* physics = world().GetSystem<lh::PhysicsWorld>();
  if (!cam || !physics) return;
  const lh::Ray ray = cam->ScreenPointToRay(screenPoint);
  // The ray reaches as far as the camera draws: all ground on the screen can
  // be drawn on, however far the framing has pulled back.
  if (!physics->Raycast(ray, *results, cam->farClipPlane)) return;
  lh::GameObject* hit = results->gameObject();
  if (!hit || !hit->CompareTag("Floor")) return;
  // Every point gets the same height, whatever the ground does, so the distances along the stroke
  // are measured flat.
  const Vec3 worldPoint(results->point.x, lineRenderHeight, results->point.z);
  if (!points.empty() && Vec3::SqrDistance(worldPoint, points.back()) < minDistanceSquare) return;
  // Soldiers stand on the spawn points, which lie on the way from the last
  // point to this one: no part of that way may run through a tree or a rock.
  // The stroke waits at the prop's edge until the finger comes round it.
  if (!(points.empty() ? IsClearOfProps(worldPoint) : IsPathClearOfProps(points.back(), worldPoint))) return;
  // A stroke starts only when the pools can serve its first spawn point.
  if (SpawnPoints().empty() && std::min(GetSpawnPointsLimit(), GetPoolLimit()) <= 0) return;
  AddPoint(worldPoint);
}

void PlayerSoldierSpawnManager::AddPoint(Vec3 worldPoint) {
  points.push_back(worldPoint);
  lh::LineRenderer* line = lineRenderer.Get();
  const int last = static_cast<int>(points.size()) - 1;
  if (line) {
    line->SetPositionCount(static_cast<int>(points.size()));
    line->SetPosition(last, worldPoint);
  }
  const int added = AddSpawnPointsIfNeed(worldPoint);
  // When the step produced spawn points, the drawn line ends on the last of them instead of under
  // the finger. Only the line is moved: points keeps the raw position, from which the next
  // distance and path checks start.
  if (added > 0 && line) line->SetPosition(last, SpawnPoints().back());
}

int PlayerSoldierSpawnManager::AddSpawnPointsIfNeed(Vec3 linePosition) {
  if (!spawnPointPool || !soldiersPool) return 0;
  // Never more spawn points than the pools have markers (and, in the tactic
  // phase, soldiers) asleep: the pools never grow.
  const int limit = std::min(GetSpawnPointsLimit(), GetPoolLimit());
  // The holder accepts the first point of a stroke without looking at the limit, so a limit of 0
  // has to be caught here.
  if (SpawnPoints().empty() && limit <= 0) return 0;
  const int added = spawnPointsHolder.AddSpawnPointsIfNeed(linePosition, limit);
  const bool tactic =
      levelManager && levelManager->CurrentLevel() && levelManager->CurrentLevel()->Phase() == LevelPhase::TACTIC;
  // The new points are the last ones in the list: with 6 points of which 2 were added, the loop
  // starts at index 4. The limit was taken before this loop, since each marker and soldier handed
  // out changes the counts behind it.
  const std::size_t first = SpawnPoints().size() - static_cast<std::size_t>(added);
  for (std::size_t i = first; i < SpawnPoints().size(); ++i) {
    const Vec3 spawnPoint = SpawnPoints()[i];
    spawnPointPool->GetNewObject()->transform().SetPosition(spawnPoint);
    if (tactic) SpawnSoldier(spawnPoint);
  }
  return added;
}

int PlayerSoldierSpawnManager::GetSpawnPointsLimit() const {
  Level* level = levelManager ? levelManager->CurrentLevel() : nullptr;
  if (!level) return 0;
  // In battle the points already placed are not subtracted. With 5 soldiers and 4 points, one long
  // step may still add up to 5 more; MoveSoldiers stops when it runs out of soldiers.
  if (level->Phase() == LevelPhase::BATTLE) return soldiersPool ? soldiersPool->ActiveCount() : 0;
  return level->maxAvailableSoldiers - level->SpawnedSoldiers();
}

int PlayerSoldierSpawnManager::GetPoolLimit() const {
  if (!spawnPointPool || !soldiersPool) return 0;
  int limit = spawnPointPool->SleepingCount();
  Level* level = levelManager ? levelManager->CurrentLevel() : nullptr;
  // A tactic point uses up a marker and a soldier, so the scarcer one decides: 50 markers and 3
  // soldiers asleep give 3. In battle the soldiers are already out and only markers count.
  if (level && level->Phase() == LevelPhase::TACTIC) limit = std::min(limit, soldiersPool->SleepingCount());
  return limit;
}

// Takes the direction from the king to the position as a yaw and picks the nearest snap facing.
// With the king at the origin and an offset of 90, position (3, 0, 0) has angle 0 and yaw 90,
// while (0, 0, 3) has angle 90 and yaw 0. With 45 degree steps a yaw of 50 becomes 45, being 5
// away rather than 40. An exact tie keeps the earlier facing, and without a king the origin takes
// his place.
Quat PlayerSoldierSpawnManager::SpawnRotation(Vec3 position) const {
  const Vec3 kingPosition = king ? king->transform().Position() : Vec3();
  const float vx = position.x - kingPosition.x;
  const float vz = position.z - kingPosition.z;
  const Quat facing = Quat::Euler(0, soldierRotationOffset - std::atan2(vz, vx) * kRad2DegGame, 0);
  // Without snap facings the soldier keeps its exact facing.
  if (snapAngles.empty()) return facing;
  Quat chosen = snapAngles[0];
  float best = std::numeric_limits<float>::max();
  for (const Quat& angle : snapAngles) {
    const float a = Quat::Angle(angle, facing);
    if (a < best) {
      chosen = angle;
      best = a;
    }
  }
  return chosen;
}

// Needs a sleeping soldier and a level manager; AddSpawnPointsIfNeed ensures both through its
// limit and its phase check. The spawn look also marks the soldier as unconfirmed until
// TacticUpdate ends the stroke.
void PlayerSoldierSpawnManager::SpawnSoldier(Vec3 position) {
  const Quat rotation = SpawnRotation(position);
  OptimizedUnit* soldier = soldiersPool->GetNewObject();
  soldier->transform().SetPositionAndRotation(position, rotation);
  soldier->SetVisibility(true);
  if (Soldier* look = soldier->GetComponent<Soldier>()) look->ChangeMaterial(true);
  levelManager->UpdateSpawnedSoldiers(1);
  levelManager->UpdateMaxAvailableSoldiersCount();
}

void PlayerSoldierSpawnManager::ResetSpawnLineState() {
  if (spawnPointPool) {
    for (lh::GameObject* marker : spawnPointPool->GetActiveObjects()) spawnPointPool->Release(marker);
  }
  points.clear();
  // Empty lists are what tells the other methods that a new stroke begins, so both must be cleared
  // together. Soldiers already placed are not touched.
  spawnPointsHolder.SpawnPoints.clear();
  if (lh::LineRenderer* line = lineRenderer.Get()) line->SetPositionCount(0);
}

// --- redirecting the soldiers -------------------------------------------------------

void PlayerSoldierSpawnManager::MoveSoldiers() {
  if (!soldiersPool) return;
  // The positions are collected in the order of this list, so one index names the same soldier
  // here, in the matrix rows and in idle and busy.
  const std::vector<OptimizedUnit*> soldiers = soldiersPool->GetActiveObjects();
  std::vector<Vec3> from;
  from.reserve(soldiers.size());
  for (OptimizedUnit* s : soldiers) from.push_back(s->transform().Position());
  DistanceMatrix matrix(std::move(from), SpawnPoints());
  std::vector<int> idle, busy;
  for (int i = 0; i < static_cast<int>(soldiers.size()); ++i)
    (soldiers[static_cast<std::size_t>(i)]->GetState() == SoldierState::IDLE ? idle : busy).push_back(i);
  // Each pass hands out one point, to the closest pair rather than to point k. With 3 points, 2
  // idle and 4 busy soldiers, both idle ones are sent first, then the nearest busy one; the other
  // three get no new order.
  for (std::size_t k = 0; k < SpawnPoints().size(); ++k) {
    // More points than soldiers: the points left over stay empty.
    if (idle.empty() && busy.empty()) break;
    SetNavigationTarget(!idle.empty() ? idle : busy, matrix, soldiers);
  }
}

void PlayerSoldierSpawnManager::SetNavigationTarget(std::vector<int>& soldierIds, DistanceMatrix& matrix,
                                                    const std::vector<OptimizedUnit*>& aliveSoldiers) {
  const SoldierDestination d = matrix.GetNearestDestination(soldierIds);
  if (d.soldierId < 0 || static_cast<std::size_t>(d.soldierId) >= aliveSoldiers.size()) return;
  aliveSoldiers[static_cast<std::size_t>(d.soldierId)]->MoveToNavigationTarget(d.destination);
  // The matrix already skips a soldier it has used, but the id must leave the list too:
  // MoveSoldiers turns to the busy soldiers only once idle is empty.
  soldierIds.erase(std::remove(soldierIds.begin(), soldierIds.end(), d.soldierId), soldierIds.end());
}

}  // namespace Game::Scripts
