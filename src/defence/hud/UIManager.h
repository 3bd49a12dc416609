#pragma once

#include <cstdint>

#include "common/Event.h"
#include "defence/hud/AnimatableButton.h"
#include "defence/hud/AutoHideUiAnimatableElement.h"
#include "defence/hud/AvailableToSpawnController.h"
#include "defence/hud/ProgressBarController.h"
#include "defence/hud/TutorialHandController.h"
#include "defence/hud/UiAnimatableElement.h"

// The four HUD states the level manager asks for. A state carries only its
// kind; SetState rejects any value that is not one of these four.
enum class UIManagerState {
  Victory = 0,
  Loose = 1,
  PlaceHumans = 2,
  StartBattle = 3,
};

template <>
struct lh::EnumTraits<UIManagerState> {
  static constexpr lh::EnumEntry entries[] = {{"Victory", 0}, {"Loose", 1}, {"PlaceHumans", 2}, {"StartBattle", 3}};
};

// What the HUD shows in one state: one flag per widget, true = shown.
struct UIState {
  bool isStartBattleImageVisible = false;
  bool isVictoryBannerVisible = false;
  bool isLevelFailedLableVisible = false;
  bool isProtectKingLableVisible = false;
  bool isProgressBarVisible = false;
  bool isAvailableToSpawnBannerVisible = false;
  bool isBackgroundPanelVisible = false;
  bool isPlaceHumansLabelVisible = false;
  bool isNextLevelButtonVisible = false;
  bool isRestartButtonVisible = false;

  UIState() = default;
  UIState(bool isStartBattleImageVisible, bool isVictoryBannerVisible, bool isLevelFailedLableVisible,
          bool isProtectKingLableVisible, bool isProgressBarVisible, bool isAvailableToSpawnBannerVisible,
          bool isBackgroundPanelVisible, bool isPlaceHumansLabelVisible, bool isNextLevelButtonVisible,
          bool isRestartButtonVisible);

  bool operator==(const UIState&) const = default;

  static void Describe(lh::TypeBuilder<UIState>& t);
};

// The defence HUD. The level manager only sets HUD states; this turns a state
// into the ten visibility flags and shows or hides every widget with its
// animation. It also forwards the counter, level-info, progress and tutorial
// hand calls and re-raises the two button presses. It keeps no state of its
// own: what is on screen is whatever the widgets' animators last received.
class UIManager : public lh::Component {
 public:
  lh::Ref<Game::Scripts::ui::UiAnimatableElement> backgroundPanel;
  lh::Ref<Game::Scripts::UI::AutoHideUiAnimatableElement> startBattleImage;
  lh::Ref<Game::Scripts::ui::UiAnimatableElement> victoryBanner;
  lh::Ref<lh::GameObject> victoryEffect;  // switched on and off with the victory banner, no animation
  lh::Ref<Game::Scripts::ui::UiAnimatableElement> levelFailedBanner;
  lh::Ref<Game::Scripts::UI::AutoHideUiAnimatableElement> protectTheKingLabel;
  lh::Ref<Game::Scripts::ui::UiAnimatableElement> placeHumansLabel;
  lh::Ref<Game::Scripts::UI::ProgressBarController> levelProgress;
  lh::Ref<Game::Scripts::UI::AvailableToSpawnController> availableSoldiersToSpawn;
  lh::Ref<Game::Scripts::UI::AnimatableButton> restartButton;
  lh::Ref<Game::Scripts::UI::AnimatableButton> nextLevelButton;
  lh::Ref<Game::Scripts::UI::TutorialHandController> tutorialHandController;
  Event OnRestartButtonClick;    // the restart button was pressed
  Event OnNextLevelButtonClick;  // the next-level button was pressed

  void Start() override;  // listens to the two buttons
  void OnDestroy() override;

  void SetState(UIManagerState state);
  // The flags of one state. Throws std::out_of_range naming "state" for a
  // value that is not one of the four states.
  static UIState GetUIState(UIManagerState state);
  // Shows or hides all ten widgets, always animated, in a fixed order.
  void SetUIState(const UIState& state);

  void SetAvailableSoldiersToSpawnAmount(int amount);
  void UpdateLevelInfo(int currentLevel, int maxScore);
  void UpdateLevelProgress(int currentProgress);
  void ShowTutorialHand(bool isBattle);
  void HideTutorialHand();

  static void Describe(lh::TypeBuilder<UIManager>& t);

 private:
  std::uint64_t restartToken = 0;    // our listener on restartButton's OnButtonClick
  std::uint64_t nextLevelToken = 0;  // our listener on nextLevelButton's OnButtonClick
};
