/*
 * Drives the game from level to level: Load swaps the level instance, the level's and king's
 * events decide an outcome, and a button press that fits the outcome starts a delayed load of the
 * next or the same template. The outcome and the pending flag gate the handlers, so late deaths
 * and repeated presses are ignored. HUD, soldiers, king and camera are held as refs and tested
 * before each use, so a scene without one of them still runs. Progress is stored at victory and
 * read back once in Start.
 */
#include "defence/level/LevelManager.h"

#include <limits>
#include <sstream>
#include <string>

#include "defence/deployment/PlayerSoldierSpawnManager.h"
#include "defence/hud/UIManager.h"
#include "defence/level/AnimatableCamera.h"
#include "defence/level/King.h"
#include "defence/units/Health.h"
#include "defence/units/OptimizedUnit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefsSystem.h"

namespace Game::Scripts {

namespace {
// Shown numbers stop at the largest int instead of wrapping into negatives.
int NextNumber(int n) { return n < std::numeric_limits<int>::max() ? n + 1 : n; }
}  // namespace

// The neighbours are looked up before the load at the end, because Load already uses the HUD, the
// soldiers and the king.
void LevelManager::Start() {
  if (UIManager* ui = world().FindObjectOfType<UIManager>()) {
    uiManager = ui;
    restartToken = ui->OnRestartButtonClick.Subscribe([this] { OnRestartLevelButtonClick(); });
    nextLevelToken = ui->OnNextLevelButtonClick.Subscribe([this] { OnNextLevelButtonClick(); });
  }
  playerSoldierSpawnManager = world().FindObjectOfType<PlayerSoldierSpawnManager>();
  camera = world().FindObjectOfType<AnimatableCamera>();
  if (King* k = world().FindObjectOfType<King>()) {
    king = k;
    kingDeathToken = k->OnKingDeath.Subscribe([this] { OnKingDeath(); });
    kingAttackedToken = k->OnKingAttacked.Subscribe([this] { OnKingAttacked(); });
  }
  // Resume at the stored level: the load below advances both counters to it.
  if (const int count = static_cast<int>(levels.size()); count > 0) {
    const int first = StoredLevel();
    // With 3 templates and stored level 5, this gives template 4 % 3 = 1 and shown number 4. The
    // load then opens template 1 and moves the counters on to 2 and 5.
    nextLevelId = (first - 1) % count;
    visibleLevel = first - 1;
  }
  LoadNextLevel();
}

// The handlers capture this, so each source that still exists must drop them before the manager
// goes.
void LevelManager::OnDestroy() {
  if (UIManager* ui = uiManager.Get()) {
    ui->OnRestartButtonClick.Unsubscribe(restartToken);
    ui->OnNextLevelButtonClick.Unsubscribe(nextLevelToken);
  }
  if (King* k = king.Get()) {
    k->OnKingDeath.Unsubscribe(kingDeathToken);
    k->OnKingAttacked.Unsubscribe(kingAttackedToken);
  }
  UnsubscribeLevel();
}

void LevelManager::LoadNextLevel() { Load(nextLevelId, /*advance=*/true); }

void LevelManager::ReloadLevel() {
  const int count = static_cast<int>(levels.size());
  // nextLevelId already points past the current level, so a reload takes one step back, with wrap:
  // of 3 templates, 0 leads to 2 and 2 leads to 1. An empty list gives -1, which Load rejects.
  Load(nextLevelId == 0 ? count - 1 : nextLevelId - 1, /*advance=*/false);
}

void LevelManager::Load(int templateIndex, bool advance) {
  // Cleared before the checks, so a load that fails does not leave the buttons blocked. The old
  // level and its outcome also stay in that case, and the button can be pressed again.
  loadPending = false;
  const int count = static_cast<int>(levels.size());
  if (count == 0 || templateIndex < 0 || templateIndex >= count || !levels[templateIndex]) {
    lh::Log::Error(gameObject().Path() + ": LevelManager: no level template at levels/" +
                   std::to_string(templateIndex) + "; nothing loaded");
    return;
  }
  if (Level* old = currentLevel.Get()) {
    // The old level stays in the scene until the frame ends; it no longer
    // speaks for the current level.
    UnsubscribeLevel();
    world().Destroy(&old->gameObject());
  }
  outcome = LevelOutcome::UNDECIDED;
  // Every level starts with the whole soldier pool: no soldier of the level
  // before stays on the field or takes a place of the new allowance.
  if (PlayerSoldierSpawnManager* soldiers = playerSoldierSpawnManager.Get()) soldiers->ReleaseAllSoldiers();
  lh::GameObject* instance = world().Instantiate(*levels[static_cast<std::size_t>(templateIndex)].root);
  Level* level = instance->GetComponent<Level>();
  // Assigned before the null check: when the root has no Level the ref becomes null, and the
  // methods that read it do nothing instead of acting on the level being destroyed.
  currentLevel = level;
  if (!level) {
    lh::Log::Error(gameObject().Path() + ": LevelManager: levels/" + std::to_string(templateIndex) +
                   " has no Level on its root");
    return;
  }
  // Reads currentLevel, so it has to follow the assignment above. A new instance has spawned no
  // soldiers yet, so the HUD shows the full allowance.
  UpdateMaxAvailableSoldiersCount();
  // Must be in place before the level's Start raises OnLevelLoad, which happens only once per
  // instance.
  SubscribeLevel(*level);
  // A reload skips this, so the same level keeps its number and the next template stays the same.
  // With 3 templates, loading template 2 moves nextLevelId to 3 and then back to 0.
  if (advance) {
    ++nextLevelId;
    visibleLevel = NextNumber(visibleLevel);
    if (nextLevelId >= count) nextLevelId = 0;
  }
  if (UIManager* ui = uiManager.Get()) ui->SetState(UIManagerState::PlaceHumans);
  if (King* k = king.Get()) k->Refresh(level->startKingPosition);
  ShowTacticsTutorialIfNeed();
}

void LevelManager::SubscribeLevel(Level& level) {
  subscribedLevel = &level;
  levelLoadToken = level.OnLevelLoad.Subscribe([this] { OnLevelLoad(); });
  enemyDeathToken = level.OnEnemyDeath.Subscribe([this] { OnEnemyDeath(); });
  enemyDeathTriggeredToken = level.OnEnemyDeathTriggered.Subscribe([this] { OnEnemyDeathTriggered(); });
}

// Works on subscribedLevel, the level the tokens came from. Clearing it makes a second call do
// nothing, as when OnDestroy follows a Load that failed after unsubscribing.
void LevelManager::UnsubscribeLevel() {
  if (Level* level = subscribedLevel.Get()) {
    level->OnLevelLoad.Unsubscribe(levelLoadToken);
    level->OnEnemyDeath.Unsubscribe(enemyDeathToken);
    level->OnEnemyDeathTriggered.Unsubscribe(enemyDeathTriggeredToken);
  }
  subscribedLevel = nullptr;
  levelLoadToken = enemyDeathToken = enemyDeathTriggeredToken = 0;
}

void LevelManager::UpdateSpawnedSoldiers(int soldiersAmount) {
  if (Level* level = currentLevel.Get()) level->UpdateSpawnedSoldiers(soldiersAmount);
}

void LevelManager::UpdateMaxAvailableSoldiersCount() {
  Level* level = currentLevel.Get();
  UIManager* ui = uiManager.Get();
  if (level && ui) ui->SetAvailableSoldiersToSpawnAmount(level->maxAvailableSoldiers - level->SpawnedSoldiers());
}

void LevelManager::StartBattleIfNeed() {
  Level* level = currentLevel.Get();
  // The match is exact: an allowance of 10 starts the battle at 10 spawned soldiers, not at 9 or
  // 11. Callers may therefore ask after each placement.
  if (!level || level->maxAvailableSoldiers != level->SpawnedSoldiers()) return;
  level->StartBattle();
  if (PlayerSoldierSpawnManager* soldiers = playerSoldierSpawnManager.Get()) soldiers->OnBattleStart();
  if (UIManager* ui = uiManager.Get()) ui->SetState(UIManagerState::StartBattle);
  if (AnimatableCamera* cam = camera.Get()) cam->OnBattleStart();
}

void LevelManager::ShowTacticsTutorialIfNeed() {
  const Level* level = currentLevel.Get();
  if (!level || !level->shouldShowTacticsTutorial) return;
  if (UIManager* ui = uiManager.Get()) ui->ShowTutorialHand(false);
}

void LevelManager::OnLevelLoad() {
  Level* level = currentLevel.Get();
  if (!level) return;
  if (UIManager* ui = uiManager.Get()) {
    ui->UpdateLevelInfo(visibleLevel, level->TotalEnemiesCount());
    ui->UpdateLevelProgress(0);
  }
  if (AnimatableCamera* cam = camera.Get()) cam->OnLevelLoad();
  // One raise is enough, so the handler takes itself off. The zeroed token keeps UnsubscribeLevel
  // from passing the old one again.
  if (subscribedLevel.Get() == level) {
    level->OnLevelLoad.Unsubscribe(levelLoadToken);
    levelLoadToken = 0;
  }
}

void LevelManager::OnEnemyDeathTriggered() {
  const Level* level = currentLevel.Get();
  UIManager* ui = uiManager.Get();
  // Progress is a number of enemies, not a fraction: 50 counted at the start and 38 remaining show
  // 12.
  if (level && ui) ui->UpdateLevelProgress(level->TotalEnemiesCount() - level->GetRemainedEnemies());
}

void LevelManager::OnEnemyDeath() {
  const Level* level = currentLevel.Get();
  // Runs for each enemy returned to its pool, but goes on only when no spawner has one alive or
  // still to come.
  if (!level || outcome != LevelOutcome::UNDECIDED || level->GetRemainedEnemies() != 0) return;
  // The king fell before the last enemy was back: its defeat is announced when
  // its death sequence ends, and a defeat is not turned into a victory.
  if (IsKingFalling()) return;
  // Set before the calls below, so a king's death reported from now on returns early in
  // OnKingDeath.
  outcome = LevelOutcome::VICTORY;
  // visibleLevel is the level just won, so winning level 4 stores 5. Storing here rather than at
  // the next load keeps the win even if the game is closed before the button is pressed.
  StoreLevel(NextNumber(visibleLevel));
  UIManager* ui = uiManager.Get();
  if (ui) {
    ui->HideTutorialHand();
    ui->SetState(UIManagerState::Victory);
  }
  if (PlayerSoldierSpawnManager* soldiers = playerSoldierSpawnManager.Get()) soldiers->OnLevelComplete();
  if (King* k = king.Get()) k->OnVictory();
  if (AnimatableCamera* cam = camera.Get()) cam->OnLevelEnd();
}

void LevelManager::OnKingAttacked() {
  if (UIManager* ui = uiManager.Get()) ui->ShowTutorialHand(true);
}

void LevelManager::OnKingDeath() {
  // A king who dies after the victory changes nothing, and a second report of the same death is
  // ignored too.
  if (outcome != LevelOutcome::UNDECIDED) return;
  outcome = LevelOutcome::DEFEAT;
  if (UIManager* ui = uiManager.Get()) {
    ui->HideTutorialHand();
    ui->SetState(UIManagerState::Loose);
  }
  if (PlayerSoldierSpawnManager* soldiers = playerSoldierSpawnManager.Get()) soldiers->KillAllSoldiers();
  if (Level* level = currentLevel.Get()) level->OnKingDeath();
  if (AnimatableCamera* cam = camera.Get()) cam->OnLevelEnd();
}

void LevelManager::OnNextLevelButtonClick() {
  if (loadPending || outcome != LevelOutcome::VICTORY) return;
  // The outcome stays VICTORY until Load resets it, so this flag alone stops a second press during
  // the delay from starting another load.
  loadPending = true;
  if (PlayerSoldierSpawnManager* soldiers = playerSoldierSpawnManager.Get()) soldiers->KillAllSoldiers();
  if (UIManager* ui = uiManager.Get()) ui->SetState(UIManagerState::PlaceHumans);
  StartRoutine(ScheduleNextLevelLoad());
}

void LevelManager::OnRestartLevelButtonClick() {
  if (loadPending || outcome != LevelOutcome::DEFEAT) return;
  loadPending = true;
  // Clears the field during the delay; the level itself is destroyed later, in Load. The outcome
  // is still DEFEAT meanwhile, so an enemy that reports its death cannot bring a victory.
  if (Level* level = currentLevel.Get()) level->OnLevelReload();
  if (UIManager* ui = uiManager.Get()) ui->SetState(UIManagerState::PlaceHumans);
  StartRoutine(ScheduleLevelReload());
}

bool LevelManager::IsKingFalling() const {
  const King* k = king.Get();
  const OptimizedUnit* unit = k ? k->unit.Get() : nullptr;
  const Health* health = unit ? unit->health.Get() : nullptr;
  // A missing king, unit or health counts as not falling, so it does not hold back a victory.
  return health && health->IsDead();
}

lh::Prefs* LevelManager::StoredSettings(const lh::World& world) {
  lh::PrefsSystem* system = world.GetSystem<lh::PrefsSystem>();
  // Without a prefs system this is null: StoredLevel then gives 1 and StoreLevel writes nothing.
  return system ? &system->prefs() : nullptr;
}

int LevelManager::StoredLevel() const {
  const lh::Prefs* prefs = StoredSettings(world());
  if (!prefs || !prefs->HasKey(DEFENCE_LEVEL_KEY)) return 1;
  // A key holding a float reads as the fallback: two fallbacks tell the kinds apart.
  const int value = prefs->GetInt(DEFENCE_LEVEL_KEY, 0);
  // A stored 3 reads as 3 both times, while a stored 2.5 reads as 0 and then 1, and the difference
  // marks it as no int. A stored 0 passes here but fails the range test below.
  const bool isInt = value == prefs->GetInt(DEFENCE_LEVEL_KEY, 1);
  if (isInt && value >= 1) return value;
  std::ostringstream shown;
  if (isInt)
    shown << value;
  else
    shown << prefs->GetFloat(DEFENCE_LEVEL_KEY);
  // Left as it is: the next victory writes a good value over it.
  lh::Log::Warning(prefs->File().string() + ": \"" + DEFENCE_LEVEL_KEY + "\" is " + shown.str() +
                   ", not a level number (a whole number from 1); starting at level 1");
  return 1;
}

void LevelManager::StoreLevel(int level) {
  if (lh::Prefs* prefs = StoredSettings(world())) prefs->SetInt(DEFENCE_LEVEL_KEY, level);
}

lh::Routine LevelManager::ScheduleNextLevelLoad() {
  // loadPending stays true through this wait and is cleared by the Load that follows.
  co_await lh::WaitRealSeconds(nextLevelLoadDelay);
  LoadNextLevel();
}

lh::Routine LevelManager::ScheduleLevelReload() {
  co_await lh::WaitRealSeconds(nextLevelLoadDelay);
  ReloadLevel();
}

void LevelManager::Describe(lh::TypeBuilder<LevelManager>& t) {
  t.Name("LevelManager");
  // Load has no valid index in an empty list, hence the non-empty flag.
  t.Field<&LevelManager::levels>("levels", lh::kRequired | lh::kNonEmpty);
  t.Field<&LevelManager::nextLevelLoadDelay>("nextLevelLoadDelay", lh::kSeconds);
  t.State<&LevelManager::nextLevelId>("nextLevelId");
  t.State<&LevelManager::visibleLevel>("visibleLevel");
  t.State<&LevelManager::outcome>("outcome");
  t.State<&LevelManager::loadPending>("loadPending");
  t.State<&LevelManager::uiManager>("uiManager");
  t.State<&LevelManager::playerSoldierSpawnManager>("playerSoldierSpawnManager");
  t.State<&LevelManager::king>("king");
  t.State<&LevelManager::camera>("camera");
  t.State<&LevelManager::currentLevel>("CurrentLevel");
}

}  // namespace Game::Scripts
