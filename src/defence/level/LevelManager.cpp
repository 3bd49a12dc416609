#include "defence/level/LevelManager.h"

#include "defence/deployment/PlayerSoldierSpawnManager.h"
#include "defence/hud/UIManager.h"
#include "defence/level/AnimatableCamera.h"
#include "defence/level/King.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Game::Scripts {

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
  LoadNextLevel();
}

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
  Load(nextLevelId == 0 ? count - 1 : nextLevelId - 1, /*advance=*/false);
}

void LevelManager::Load(int templateIndex, bool advance) {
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
  lh::GameObject* instance = world().Instantiate(*levels[static_cast<std::size_t>(templateIndex)].root);
  Level* level = instance->GetComponent<Level>();
  currentLevel = level;
  if (!level) {
    lh::Log::Error(gameObject().Path() + ": LevelManager: levels/" + std::to_string(templateIndex) +
                   " has no Level on its root");
    return;
  }
  UpdateMaxAvailableSoldiersCount();
  SubscribeLevel(*level);
  if (advance) {
    ++nextLevelId;
    ++visibleLevel;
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
  if (subscribedLevel.Get() == level) {
    level->OnLevelLoad.Unsubscribe(levelLoadToken);
    levelLoadToken = 0;
  }
}

void LevelManager::OnEnemyDeathTriggered() {
  const Level* level = currentLevel.Get();
  UIManager* ui = uiManager.Get();
  if (level && ui) ui->UpdateLevelProgress(level->TotalEnemiesCount() - level->GetRemainedEnemies());
}

void LevelManager::OnEnemyDeath() {
  const Level* level = currentLevel.Get();
  if (!level || level->GetRemainedEnemies() != 0) return;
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
  if (UIManager* ui = uiManager.Get()) {
    ui->HideTutorialHand();
    ui->SetState(UIManagerState::Loose);
  }
  if (PlayerSoldierSpawnManager* soldiers = playerSoldierSpawnManager.Get()) soldiers->KillAllSoldiers();
  if (Level* level = currentLevel.Get()) level->OnKingDeath();
  if (AnimatableCamera* cam = camera.Get()) cam->OnLevelEnd();
}

void LevelManager::OnNextLevelButtonClick() {
  if (PlayerSoldierSpawnManager* soldiers = playerSoldierSpawnManager.Get()) soldiers->KillAllSoldiers();
  if (UIManager* ui = uiManager.Get()) ui->SetState(UIManagerState::PlaceHumans);
  StartRoutine(ScheduleNextLevelLoad());
}

void LevelManager::OnRestartLevelButtonClick() {
  if (Level* level = currentLevel.Get()) level->OnLevelReload();
  if (UIManager* ui = uiManager.Get()) ui->SetState(UIManagerState::PlaceHumans);
  StartRoutine(ScheduleLevelReload());
}

lh::Routine LevelManager::ScheduleNextLevelLoad() {
  co_await lh::WaitRealSeconds(nextLevelLoadDelay);
  LoadNextLevel();
}

lh::Routine LevelManager::ScheduleLevelReload() {
  co_await lh::WaitRealSeconds(nextLevelLoadDelay);
  ReloadLevel();
}

void LevelManager::Describe(lh::TypeBuilder<LevelManager>& t) {
  t.Name("LevelManager");
  t.Field<&LevelManager::levels>("levels", lh::kRequired);
  t.Field<&LevelManager::nextLevelLoadDelay>("nextLevelLoadDelay");
  t.State<&LevelManager::nextLevelId>("nextLevelId");
  t.State<&LevelManager::visibleLevel>("visibleLevel");
  t.State<&LevelManager::uiManager>("uiManager");
  t.State<&LevelManager::playerSoldierSpawnManager>("playerSoldierSpawnManager");
  t.State<&LevelManager::king>("king");
  t.State<&LevelManager::camera>("camera");
  t.State<&LevelManager::currentLevel>("CurrentLevel");
}

}  // namespace Game::Scripts
