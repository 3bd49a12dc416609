#pragma once

#include <cstdint>
#include <vector>

#include "defence/level/Level.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/core/Routine.h"

class UIManager;

namespace Game::Scripts {

class AnimatableCamera;
class King;
class PlayerSoldierSpawnManager;

// The hub of defence mode: instantiates one level at a time from levels,
// cycling through the list without end, reloads the level after a defeat and
// reacts to battle start, enemy deaths, the king being hurt and the king's
// death by driving the HUD, the camera, the soldiers and the king.
class LevelManager : public lh::Component {
 public:
  std::vector<lh::TemplateRef<Level>> levels;  // play order; at least one
  float nextLevelLoadDelay = 2;                // real seconds between a button press and the load

  // The level instance in the scene; null before the first load.
  Level* CurrentLevel() const { return currentLevel.Get(); }
  int NextLevelId() const { return nextLevelId; }
  int VisibleLevel() const { return visibleLevel; }

  void Start() override;  // finds its neighbours, subscribes, loads the first level
  void OnDestroy() override;

  void LoadNextLevel();
  void ReloadLevel();
  void UpdateSpawnedSoldiers(int soldiersAmount);
  void UpdateMaxAvailableSoldiersCount();  // the HUD counter: allowance minus spawned
  void StartBattleIfNeed();                // starts the battle once the allowance is used up exactly
  void ShowTacticsTutorialIfNeed();

  void OnLevelLoad();
  void OnEnemyDeathTriggered();
  void OnEnemyDeath();
  void OnKingAttacked();
  void OnKingDeath();
  void OnNextLevelButtonClick();
  void OnRestartLevelButtonClick();

  lh::Routine ScheduleNextLevelLoad();  // waits nextLevelLoadDelay real seconds, then LoadNextLevel
  lh::Routine ScheduleLevelReload();    // waits nextLevelLoadDelay real seconds, then ReloadLevel

  static void Describe(lh::TypeBuilder<LevelManager>& t);

 private:
  void Load(int templateIndex, bool advance);
  void SubscribeLevel(Level& level);
  void UnsubscribeLevel();

  int nextLevelId = 0;   // template of the next LoadNextLevel; always in 0 .. count-1
  int visibleLevel = 0;  // level number shown; +1 per LoadNextLevel, never wraps
  lh::Ref<UIManager> uiManager;
  lh::Ref<PlayerSoldierSpawnManager> playerSoldierSpawnManager;
  lh::Ref<King> king;
  lh::Ref<AnimatableCamera> camera;
  lh::Ref<Level> currentLevel;

  // Our subscriptions, dropped when their source goes.
  std::uint64_t restartToken = 0, nextLevelToken = 0;                                   // on uiManager
  std::uint64_t kingDeathToken = 0, kingAttackedToken = 0;                              // on king
  std::uint64_t levelLoadToken = 0, enemyDeathToken = 0, enemyDeathTriggeredToken = 0;  // on currentLevel
  lh::Ref<Level> subscribedLevel;
};

}  // namespace Game::Scripts
