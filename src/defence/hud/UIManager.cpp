/*
 * Maps each HUD state to a set of visibility flags and applies them to the widgets. SetState joins
 * the two steps: GetUIState picks the flags and SetUIState sends each widget a show or hide.
 * Button clicks travel the other way: Start subscribes to the two buttons and raises the manager's
 * own events, until OnDestroy unsubscribes. The remaining calls are forwarded to a single widget
 * each, and an empty widget reference is skipped.
 */
#include "defence/hud/UIManager.h"

#include <stdexcept>
#include <string>

#include "engine/core/GameObject.h"

// Ten bools in a row: swapped arguments still compile, so the order here must match the calls in
// GetUIState. In the initialiser list the name outside the parentheses is the member and the one
// inside is the parameter.
UIState::UIState(bool isStartBattleImageVisible, bool isVictoryBannerVisible, bool isLevelFailedLableVisible,
                 bool isProtectKingLableVisible, bool isProgressBarVisible, bool isAvailableToSpawnBannerVisible,
                 bool isBackgroundPanelVisible, bool isPlaceHumansLabelVisible, bool isNextLevelButtonVisible,
                 bool isRestartButtonVisible)
    : isStartBattleImageVisible(isStartBattleImageVisible),
      isVictoryBannerVisible(isVictoryBannerVisible),
      isLevelFailedLableVisible(isLevelFailedLableVisible),
      isProtectKingLableVisible(isProtectKingLableVisible),
      isProgressBarVisible(isProgressBarVisible),
      isAvailableToSpawnBannerVisible(isAvailableToSpawnBannerVisible),
      isBackgroundPanelVisible(isBackgroundPanelVisible),
      isPlaceHumansLabelVisible(isPlaceHumansLabelVisible),
      isNextLevelButtonVisible(isNextLevelButtonVisible),
      isRestartButtonVisible(isRestartButtonVisible) {}

void UIState::Describe(lh::TypeBuilder<UIState>& t) {
  t.Name("UIState");
  t.Field<&UIState::isStartBattleImageVisible>("isStartBattleImageVisible");
  t.Field<&UIState::isVictoryBannerVisible>("isVictoryBannerVisible");
  t.Field<&UIState::isLevelFailedLableVisible>("isLevelFailedLableVisible");
  t.Field<&UIState::isProtectKingLableVisible>("isProtectKingLableVisible");
  t.Field<&UIState::isProgressBarVisible>("isProgressBarVisible");
  t.Field<&UIState::isAvailableToSpawnBannerVisible>("isAvailableToSpawnBannerVisible");
  t.Field<&UIState::isBackgroundPanelVisible>("isBackgroundPanelVisible");
  t.Field<&UIState::isPlaceHumansLabelVisible>("isPlaceHumansLabelVisible");
  t.Field<&UIState::isNextLevelButtonVisible>("isNextLevelButtonVisible");
  t.Field<&UIState::isRestartButtonVisible>("isRestartButtonVisible");
}

void UIManager::Describe(lh::TypeBuilder<UIManager>& t) {
  t.Name("UIManager");
  t.Field<&UIManager::backgroundPanel>("backgroundPanel");
  t.Field<&UIManager::startBattleImage>("startBattleImage");
  t.Field<&UIManager::victoryBanner>("victoryBanner");
  t.Field<&UIManager::victoryEffect>("victoryEffect");
  t.Field<&UIManager::levelFailedBanner>("levelFailedBanner");
  t.Field<&UIManager::protectTheKingLabel>("protectTheKingLabel");
  t.Field<&UIManager::placeHumansLabel>("placeHumansLabel");
  t.Field<&UIManager::levelProgress>("levelProgress");
  t.Field<&UIManager::availableSoldiersToSpawn>("availableSoldiersToSpawn");
  t.Field<&UIManager::restartButton>("restartButton");
  t.Field<&UIManager::nextLevelButton>("nextLevelButton");
  t.Field<&UIManager::tutorialHandController>("tutorialHandController");
  t.Method<&UIManager::HideTutorialHand>("HideTutorialHand");
  t.Method<&UIManager::ShowTutorialHand>("ShowTutorialHand");
  t.Event<&UIManager::OnRestartButtonClick>("OnRestartButtonClick");
  t.Event<&UIManager::OnNextLevelButtonClick>("OnNextLevelButtonClick");
}

void UIManager::Start() {
  // Raising an event of its own lets listeners such as LevelTransitionFade subscribe to the
  // manager without knowing the button widgets.
  if (auto* b = restartButton.Get())
    restartToken = b->OnButtonClick.Subscribe([this] { OnRestartButtonClick.Raise(); });
  if (auto* b = nextLevelButton.Get())
    nextLevelToken = b->OnButtonClick.Subscribe([this] { OnNextLevelButtonClick.Raise(); });
}

void UIManager::OnDestroy() {
  // The button may outlive this manager, and its listener holds this, so it has to be removed
  // here.
  if (auto* b = restartButton.Get()) b->OnButtonClick.Unsubscribe(restartToken);
  if (auto* b = nextLevelButton.Get()) b->OnButtonClick.Unsubscribe(nextLevelToken);
  restartToken = nextLevelToken = 0;
}

// The flags are built before any widget is touched, so a rejected state throws and leaves the HUD
// unchanged.
void UIManager::SetState(UIManagerState state) { SetUIState(GetUIState(state)); }

UIState UIManager::GetUIState(UIManagerState state) {
  switch (state) {
    case UIManagerState::PlaceHumans:
      // Progress bar, spawn counter and place-humans label.
      return UIState(false, false, false, false, true, true, false, true, false, false);
    case UIManagerState::StartBattle:
      // Start image, protect-king label and progress bar; the first two hide themselves again
      // after their delay.
      return UIState(true, false, false, true, true, false, false, false, false, false);
    case UIManagerState::Victory:
      // Victory banner with its effect, background panel and next-level button.
      return UIState(false, true, false, false, false, false, true, false, true, false);
    case UIManagerState::Loose:
      // Level-failed banner, background panel and restart button.
      return UIState(false, false, true, false, false, false, true, false, false, true);
  }
  // Reached by a value cast from outside the enum, such as 7. The switch has no default, which
  // lets compilers warn when a new enumerator lacks a case.
  throw std::out_of_range("state: " + std::to_string(static_cast<int>(state)) +
                          " is not a HUD state (Victory, Loose, PlaceHumans or StartBattle)");
}

namespace {

// Every widget of the HUD comes and goes with its animation.
template <typename Widget>
void ShowOrHide(const lh::Ref<Widget>& widget, bool visible) {
  // The template needs just Show(bool) and Hide(bool) from Widget, so elements, buttons and
  // controllers can share this path.
  Widget* w = widget.Get();
  if (!w) return;
  if (visible)
    w->Show(true);
  else
    w->Hide(true);
}

}  // namespace

// Each widget gets a call even when its flag has not changed: going from PlaceHumans to
// StartBattle sends the progress bar Show again. Setting StartBattle twice also starts a second
// delayed hide in both auto-hiding widgets.
void UIManager::SetUIState(const UIState& state) {
  ShowOrHide(backgroundPanel, state.isBackgroundPanelVisible);
  ShowOrHide(levelProgress, state.isProgressBarVisible);
  ShowOrHide(victoryBanner, state.isVictoryBannerVisible);
  // A plain game object is switched by activation, and it shares the banner's flag instead of
  // having one in UIState.
  if (lh::GameObject* effect = victoryEffect.Get()) effect->SetActive(state.isVictoryBannerVisible);
  ShowOrHide(levelFailedBanner, state.isLevelFailedLableVisible);
  ShowOrHide(placeHumansLabel, state.isPlaceHumansLabelVisible);
  ShowOrHide(protectTheKingLabel, state.isProtectKingLableVisible);
  ShowOrHide(startBattleImage, state.isStartBattleImageVisible);
  ShowOrHide(availableSoldiersToSpawn, state.isAvailableToSpawnBannerVisible);
  ShowOrHide(restartButton, state.isRestartButtonVisible);
  ShowOrHide(nextLevelButton, state.isNextLevelButtonVisible);
}

void UIManager::SetAvailableSoldiersToSpawnAmount(int amount) {
  if (auto* c = availableSoldiersToSpawn.Get()) c->SetAvailableSoldiersToSpawnAmount(amount);
}

void UIManager::UpdateLevelInfo(int currentLevel, int maxScore) {
  // Sets the maximum that the counts given to UpdateLevelProgress are measured against.
  if (auto* p = levelProgress.Get()) p->UpdateLevelInfo(currentLevel, maxScore);
}

void UIManager::UpdateLevelProgress(int currentProgress) {
  if (auto* p = levelProgress.Get()) p->UpdateLevelProgress(currentProgress);
}

void UIManager::ShowTutorialHand(bool isBattle) {
  // The hand has no flag in UIState, so SetState leaves it as it is and callers start and stop it
  // separately.
  if (auto* h = tutorialHandController.Get()) h->Show(isBattle);
}

void UIManager::HideTutorialHand() {
  if (auto* h = tutorialHandController.Get()) h->Hide();
}
