#pragma once

#include <cstdint>
#include <vector>

#include "defence/level/Level.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/core/Routine.h"

class UIManager;

namespace lh {
class Prefs;
class World;
}  // namespace lh

namespace Game::Scripts {

// How the current level stands. A victory or a defeat decides it, and it stays
// decided until the next load: nothing that happens on the field afterwards
// (a last enemy finishing its death puff) can turn it around.
enum class LevelOutcome {
  UNDECIDED = 0,
  VICTORY = 1,
  DEFEAT = 2,
};

}  // namespace Game::Scripts

template <>
struct lh::EnumTraits<Game::Scripts::LevelOutcome> {
  static constexpr lh::EnumEntry entries[] = {{"UNDECIDED", 0}, {"VICTORY", 1}, {"DEFEAT", 2}};
};

namespace Game::Scripts {

class AnimatableCamera;
class King;
class PlayerSoldierSpawnManager;

// The hub of defence mode: instantiates one level at a time from levels,
// cycling through the list without end, reloads the level after a defeat and
// reacts to battle start, enemy deaths, the king being hurt and the king's
// death by driving the HUD, the camera, the soldiers and the king.
//
// The level reached lives in the stored settings under DEFENCE_LEVEL_KEY: the
// shown number of the level to open when the game starts (1 for the first),
// written at each victory. Template (n - 1) mod the number of templates opens
// as level n, so the cycle and the shown number go on across restarts.
class LevelManager : public lh::Component {
 public:
  static constexpr const char* DEFENCE_LEVEL_KEY = "defenceLevel";

  std::vector<lh::TemplateRef<Level>> levels;  // play order; at least one
  float nextLevelLoadDelay = 2;                // real seconds between a button press and the load

  // The level instance in the scene; null before the first load.
  Level* CurrentLevel() const { return currentLevel.Get(); }
  int NextLevelId() const { return nextLevelId; }
  int VisibleLevel() const { return visibleLevel; }
  LevelOutcome GetOutcome() const { return outcome; }
  bool IsLoadPending() const { return loadPending; }  // a button press waits for its load

  void Start() override;  // finds its neighbours, subscribes, loads the stored level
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
  // Each button acts once, on the outcome it belongs to (next on a victory,
  // restart on a defeat); presses while its load waits change nothing.
  void OnNextLevelButtonClick();
  void OnRestartLevelButtonClick();

  lh::Routine ScheduleNextLevelLoad();  // waits nextLevelLoadDelay real seconds, then LoadNextLevel
  lh::Routine ScheduleLevelReload();    // waits nextLevelLoadDelay real seconds, then ReloadLevel

  static void Describe(lh::TypeBuilder<LevelManager>& t);

 private:
  void Load(int templateIndex, bool advance);
  void SubscribeLevel(Level& level);
  void UnsubscribeLevel();
  bool IsKingFalling() const;  // at 0 hit points: its death sequence, and the defeat, are on the way
  int StoredLevel() const;     // the shown number to start at; 1 when none or unusable is stored
  void StoreLevel(int level);

  static lh::Prefs* StoredSettings(const lh::World& world);

  int nextLevelId = 0;                             // template of the next LoadNextLevel; always in 0 .. count-1
  int visibleLevel = 0;                            // level number shown; +1 per LoadNextLevel, never wraps
  LevelOutcome outcome = LevelOutcome::UNDECIDED;  // reset by every load
  bool loadPending = false;                        // a button press started a load that has not happened yet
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
