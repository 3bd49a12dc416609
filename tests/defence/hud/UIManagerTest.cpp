/*
 * Tests the manager that switches the defence HUD between its states and passes calls on to single
 * widgets. The fixture builds every widget by name, assigns it to the manager and steps one frame
 * before a test starts. Tests then call the manager and read the result from each widget's "State"
 * parameter, its texts or its slider. Button presses travel the other way, from the button through
 * its wrapper to the manager's events.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "defence/hud/HudFixture.h"
#include "defence/hud/UIManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Game::Scripts::test {
namespace {

// The defence HUD as the scene builds it: every widget with its animator.
class UIManagerTest : public ::testing::Test {
 protected:
  // All manager fields are assigned before the closing Step, which is the first frame in which the
  // components run.
  UIManagerTest() {
    manager = w.world.CreateObject("Canvas")->AddComponent<UIManager>();
    manager->backgroundPanel = w.MakeElement("BackgroundPanel");
    // The two banners get different delays, 1 s and 2 s, so that a test can catch the moment when
    // one is gone and the other is not.
    manager->startBattleImage = AutoHide("StartBattleImage", 1.0f);
    manager->victoryBanner = w.MakeElement("VictoryBanner");
    manager->victoryEffect = w.world.CreateObject("VictoryEffect");
    manager->levelFailedBanner = w.MakeElement("LevelFailedBanner");
    manager->protectTheKingLabel = AutoHide("ProtectTheKingLabel", 2.0f);
    manager->placeHumansLabel = w.MakeElement("PlaceHumansLabel");

    ui::UiAnimatableElement* progress = w.MakeElement("LevelProgress");
    // The bar and the element it drives sit on the same object, so looking up "LevelProgress" by
    // name finds the animated state too. The soldier counter and the buttons follow the same
    // pattern.
    auto* bar = progress->gameObject().AddComponent<UI::ProgressBarController>();
    bar->element = progress;
    bar->currentLevelLabel = w.world.CreateObject("Current", &progress->transform())->AddComponent<lh::Text>();
    bar->nextLevelLabel = w.world.CreateObject("Next", &progress->transform())->AddComponent<lh::Text>();
    bar->slider = w.world.CreateObject("Slider", &progress->transform())->AddComponent<lh::Slider>();
    manager->levelProgress = bar;

    ui::UiAnimatableElement* counterElement = w.MakeElement("AvailableSoldiersToSpawn");
    auto* counter = counterElement->gameObject().AddComponent<UI::AvailableToSpawnController>();
    counter->element = counterElement;
    counter->value = w.world.CreateObject("Value", &counterElement->transform())->AddComponent<lh::Text>();
    manager->availableSoldiersToSpawn = counter;

    manager->restartButton = Button("RestartButton");
    manager->nextLevelButton = Button("NextLevelButton");

    lh::GameObject* hand = w.world.CreateObject("TutorialHand");
    auto* handController = hand->AddComponent<UI::TutorialHandController>();
    handController->element = w.MakeElement("HandPicture");
    manager->tutorialHandController = handController;
    w.Step();
  }

  // Adds the self-hiding wrapper to the element's own object. Showing through the wrapper starts
  // the delayed hide; showing the element directly does not.
  UI::AutoHideUiAnimatableElement* AutoHide(const char* name, float delay) {
    ui::UiAnimatableElement* e = w.MakeElement(name);
    auto* a = e->gameObject().AddComponent<UI::AutoHideUiAnimatableElement>();
    a->element = e;
    a->hideDelay = delay;
    return a;
  }
  // Puts element, wrapper and clickable button on one object, so a test can press the button and
  // read the state under the same name.
  UI::AnimatableButton* Button(const char* name) {
    ui::UiAnimatableElement* e = w.MakeElement(name);
    auto* b = e->gameObject().AddComponent<UI::AnimatableButton>();
    b->element = e;
    b->button = e->gameObject().AddComponent<lh::Button>();
    return b;
  }
  // The name must belong to an object made by MakeElement, because neither the object nor its
  // element is checked for null.
  int StateOf(const char* name) const { return HudWorld::StateOf(*w.world.Find(name)); }

  HudWorld w;
  UIManager* manager = nullptr;
};

TEST_F(UIManagerTest, EachStateShowsItsWidgetsAndHidesTheRest) {
  // The widgets in the order of UIState's fields.
  const char* widgets[] = {
      "StartBattleImage",         "VictoryBanner",   "LevelFailedBanner", "ProtectTheKingLabel", "LevelProgress",
      "AvailableSoldiersToSpawn", "BackgroundPanel", "PlaceHumansLabel",  "NextLevelButton",     "RestartButton"};
  struct Case {
    UIManagerState state;
    const char* name;
    bool shown[10];
  };
  // Columns follow the widgets array above. PlaceHumans comes back at the end to show that a state
  // also hides what an earlier one left visible, here the failure banner, the background panel and
  // the restart button.
  const Case cases[] = {
      {UIManagerState::PlaceHumans, "PlaceHumans", {0, 0, 0, 0, 1, 1, 0, 1, 0, 0}},
      {UIManagerState::StartBattle, "StartBattle", {1, 0, 0, 1, 1, 0, 0, 0, 0, 0}},
      {UIManagerState::Victory, "Victory", {0, 1, 0, 0, 0, 0, 1, 0, 1, 0}},
      {UIManagerState::Loose, "Loose", {0, 0, 1, 0, 0, 0, 1, 0, 0, 1}},
      {UIManagerState::PlaceHumans, "PlaceHumans again", {0, 0, 0, 0, 1, 1, 0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager->SetState(c.state);
    for (int i = 0; i < 10; ++i) {
      SCOPED_TRACE(widgets[i]);
      // Every widget must hold exactly the animated show or hide value, so a widget left untouched
      // or switched without animation fails as well.
      EXPECT_EQ(StateOf(widgets[i]), c.shown[i] ? kShow : kHide) << "always animated";
    }
    // Column 1 is the victory banner. The effect is a plain object with no animator, so it is
    // checked by its active flag.
    EXPECT_EQ(manager->victoryEffect->ActiveSelf(), c.shown[1]) << "the effect follows the victory banner";
  }
}

// Pins the order of the constructor's flags. For PlaceHumans the fifth, sixth and eighth are set:
// level progress, soldier counter and the place-humans label.
TEST_F(UIManagerTest, GetUIStateGivesTheFlagsInDeclaredOrder) {
  EXPECT_EQ(UIManager::GetUIState(UIManagerState::PlaceHumans),
            UIState(false, false, false, false, true, true, false, true, false, false));
  EXPECT_EQ(UIManager::GetUIState(UIManagerState::StartBattle),
            UIState(true, false, false, true, true, false, false, false, false, false));
  EXPECT_EQ(UIManager::GetUIState(UIManagerState::Victory),
            UIState(false, true, false, false, false, false, true, false, true, false));
  EXPECT_EQ(UIManager::GetUIState(UIManagerState::Loose),
            UIState(false, false, true, false, false, false, true, false, false, true));
}

TEST_F(UIManagerTest, AnUnrecognisedStateIsRejectedNamingTheParameterAndChangesNothing) {
  // A known state is set first, so that the checks after the throw can show it was left as it was.
  manager->SetState(UIManagerState::Victory);
  try {
    // The cast makes a value outside the four states; -1 below tries the other side of the range.
    manager->SetState(static_cast<UIManagerState>(7));
    FAIL() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_NE(std::string(e.what()).find("state"), std::string::npos) << e.what();
  }
  EXPECT_EQ(StateOf("VictoryBanner"), kShow);
  EXPECT_TRUE(manager->victoryEffect->ActiveSelf());
  EXPECT_THROW(UIManager::GetUIState(static_cast<UIManagerState>(-1)), std::out_of_range);
}

TEST_F(UIManagerTest, StartBattleBannersHideThemselvesWhileTheProgressBarStays) {
  manager->SetState(UIManagerState::StartBattle);
  w.Step(66);  // 1.1 s: the battle image (1 s) is gone, the king label (2 s) is not
  EXPECT_EQ(StateOf("StartBattleImage"), kHide);
  EXPECT_EQ(StateOf("ProtectTheKingLabel"), kShow);
  // This happens 1.1 s in, so the new hides are due at about 2.1 s for the image and 3.1 s for the
  // label. The earlier label hide at 2 s stays pending.
  manager->SetState(UIManagerState::StartBattle);  // again: both shown, new delayed hides
  EXPECT_EQ(StateOf("StartBattleImage"), kShow);
  w.Step(62);  // 2.15 s: the first label routine and the second image routine have fired
  // The label's second hide is not due yet, so the first one must have hidden it: showing again
  // does not extend the time on screen.
  EXPECT_EQ(StateOf("ProtectTheKingLabel"), kHide);
  EXPECT_EQ(StateOf("StartBattleImage"), kHide);
  EXPECT_EQ(StateOf("LevelProgress"), kShow);
}

TEST_F(UIManagerTest, ButtonPressesAreReRaisedAsTheManagersOwnEvents) {
  int restarts = 0, nextLevels = 0;
  manager->OnRestartButtonClick.Subscribe([&] { ++restarts; });
  manager->OnNextLevelButtonClick.Subscribe([&] { ++nextLevels; });
  manager->restartButton->button->Press();
  EXPECT_EQ(restarts, 1);
  // The other counter is checked to catch the two buttons being wired to each other's events.
  EXPECT_EQ(nextLevels, 0);
  manager->nextLevelButton->button->Press();
  EXPECT_EQ(nextLevels, 1);
}

TEST_F(UIManagerTest, ForwardsCounterLevelInfoProgressAndTheHand) {
  manager->SetAvailableSoldiersToSpawnAmount(12);
  EXPECT_EQ(manager->availableSoldiersToSpawn->value->GetText(), "12");
  // Level 3 gives the labels 3 and 4, and the second argument, 34, becomes the slider's maximum.
  manager->UpdateLevelInfo(3, 34);
  manager->UpdateLevelProgress(5);
  EXPECT_EQ(manager->levelProgress->currentLevelLabel->GetText(), "3");
  EXPECT_EQ(manager->levelProgress->nextLevelLabel->GetText(), "4");
  EXPECT_FLOAT_EQ(manager->levelProgress->slider->maxValue, 34);
  EXPECT_FLOAT_EQ(manager->levelProgress->slider->Value(), 5);

  UI::TutorialHandController& hand = *manager->tutorialHandController;
  manager->ShowTutorialHand(true);
  EXPECT_TRUE(hand.ShouldAnimate());
  EXPECT_TRUE(hand.IsBattle());
  manager->HideTutorialHand();
  EXPECT_FALSE(hand.ShouldAnimate());
  EXPECT_EQ(HudWorld::StateOf(*hand.element), kHide);
  // Changing the state after the hand was hidden must not start it again; only the two hand calls
  // control it.
  manager->SetState(UIManagerState::Victory);
  EXPECT_FALSE(hand.ShouldAnimate()) << "the hand is not part of the HUD states";
}

}  // namespace
}  // namespace Game::Scripts::test
