/*
 * Tests the animated HUD element and the widgets built on it. An element shows or hides by writing
 * a number to its animator's "State" parameter, and the wrappers for self-hiding banners, buttons,
 * the soldier counter and the progress bar pass their own Show or Hide on to it. Most checks
 * therefore read that parameter. The timed tests count frames of 1/60 s, so their step counts and
 * the hide delay have to be changed together.
 */
#include <gtest/gtest.h>

#include "defence/hud/AnimatableButton.h"
#include "defence/hud/AutoHideUiAnimatableElement.h"
#include "defence/hud/AvailableToSpawnController.h"
#include "defence/hud/HudFixture.h"
#include "defence/hud/ProgressBarController.h"
#include "defence/hud/UiAnimatableElement.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Game::Scripts::test {
namespace {

TEST(UiAnimatableElement, ShowAndHideSetTheStateParameterOnly) {
  struct Case {
    bool show;
    bool withAnimation;
    BaseUiElementState expected;
  };
  // Neighbouring cases expect different states, so a value left over from the case before cannot
  // pass.
  const Case cases[] = {
      {true, true, BaseUiElementState::SHOW},
      {true, false, BaseUiElementState::APPEAR_WITHOUT_ANIMATION},
      {false, true, BaseUiElementState::HIDE},
      {false, false, BaseUiElementState::DISAPPEAR_WITHOUT_ANIMATION},
  };
  HudWorld w;
  ui::UiAnimatableElement* element = w.MakeElement("Banner");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.show ? "Show" : "Hide") + (c.withAnimation ? "(true)" : "(false)"));
    if (c.show)
      element->Show(c.withAnimation);
    else
      element->Hide(c.withAnimation);
    EXPECT_EQ(HudWorld::StateOf(*element), static_cast<int>(c.expected));
    EXPECT_TRUE(element->gameObject().ActiveSelf()) << "nothing is switched off";
    EXPECT_TRUE(element->Enabled());
  }
  // The parameter is addressed by its hash, which must match the name the animation controller and
  // the test helper use.
  EXPECT_EQ(ui::UiAnimatableElement::State, lh::Animator::StringToHash("State"));
}

TEST(UiAnimatableElement, AnimationEventsRaiseTheHooksByName) {
  HudWorld w;
  ui::UiAnimatableElement* element = w.MakeElement("Banner");
  int shown = 0, hidden = 0;
  element->OnShow.Subscribe([&] { ++shown; });
  element->OnHide.Subscribe([&] { ++hidden; });
  // Animation clips call these by name through reflection.
  const lh::TypeInfo& type = element->Type();
  // Fatal checks, because the lookups below are dereferenced. The names are a contract with the
  // clips, so renaming a method has to fail here.
  ASSERT_NE(type.FindMethod("OnShowAnimationEnd"), nullptr);
  ASSERT_NE(type.FindMethod("OnHideAnimationEnd"), nullptr);
  // The element is passed as its Component base pointer, as reflection knows nothing of the
  // concrete type at compile time.
  type.FindMethod("OnShowAnimationEnd")->invoke(static_cast<lh::Component*>(element), {});
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(hidden, 0);
  type.FindMethod("OnHideAnimationEnd")->invoke(static_cast<lh::Component*>(element), {});
  EXPECT_EQ(hidden, 1);
}

TEST(UiAnimatableElement, WithoutAnAnimatorShowAndHideDoNothing) {
  HudWorld w;
  // This element is made without the helper, so its animator reference stays empty. Both calls
  // must simply return.
  auto* element = w.world.CreateObject("Bare")->AddComponent<ui::UiAnimatableElement>();
  element->Show(true);
  element->Hide(false);
  EXPECT_FALSE(element->animator);
}

class AutoHideTest : public ::testing::Test {
 protected:
  // The delay is 1 s, or 60 frames. Tests below step a few frames past each due time so that they
  // do not depend on the exact frame in which a hide fires.
  AutoHideTest() {
    element = w.MakeElement("StartBattleImage");
    autoHide = element->gameObject().AddComponent<UI::AutoHideUiAnimatableElement>();
    autoHide->element = element;
    autoHide->hideDelay = 1.0f;
    w.Step();
  }
  int State() const { return HudWorld::StateOf(*element); }

  HudWorld w;
  ui::UiAnimatableElement* element = nullptr;
  UI::AutoHideUiAnimatableElement* autoHide = nullptr;
};

TEST_F(AutoHideTest, HidesItselfAfterTheDelayInRealTimeEvenWhenGameTimeStops) {
  // With the time scale at 0, a delay measured in game time would never run out. The hide must
  // still come between frame 50 (0.83 s) and frame 62 (1.03 s).
  w.world.SetTimeScale(0);
  autoHide->Show(true);
  EXPECT_EQ(State(), kShow);
  w.Step(50);  // 0.83 real seconds
  EXPECT_EQ(State(), kShow);
  w.Step(12);  // past 1 real second
  EXPECT_EQ(State(), kHide);
}

TEST_F(AutoHideTest, EveryShowStartsItsOwnDelayedHide) {
  autoHide->Show(true);
  w.Step(30);  // 0.5 s
  autoHide->Show(true);
  w.Step(32);  // 1.03 s after the first Show: the first routine hides it
  EXPECT_EQ(State(), kHide);
  // This third Show would hide only at about 2.03 s. The check comes after 30 + 32 + 30 = 92
  // frames, or 1.53 s, so the hide it finds must be the second one, due at 1.5 s.
  autoHide->Show(true);  // shown again; the second routine still fires at 1.5 s
  w.Step(30);
  EXPECT_EQ(State(), kHide);
}

TEST_F(AutoHideTest, HideDoesNotCancelThePendingHide) {
  autoHide->Show(true);
  w.Step(6);
  autoHide->Hide(true);
  EXPECT_EQ(State(), kHide);
  // Goes to the element directly and so starts no timer of its own. After 6 + 60 = 66 frames, 1.1
  // s, only the hide from the first Show can have fired.
  element->Show(true);  // shown by someone else meanwhile
  w.Step(60);
  EXPECT_EQ(State(), kHide) << "the pending routine sets HIDE again when its time comes";
}

TEST(AnimatableButton, PressesAreReRaisedAfterTheFirstRun) {
  HudWorld w;
  ui::UiAnimatableElement* element = w.MakeElement("RestartButton");
  auto* button = element->gameObject().AddComponent<lh::Button>();
  auto* animatable = element->gameObject().AddComponent<UI::AnimatableButton>();
  animatable->element = element;
  animatable->button = button;
  int clicks = 0;
  animatable->OnButtonClick.Subscribe([&] { ++clicks; });
  // The first frame has to run before the presses, since the wrapper forwards them only from then
  // on.
  w.Step();
  button->Press();
  button->Press();
  // Two presses within one frame count twice: they are neither merged nor delayed to the next
  // step.
  EXPECT_EQ(clicks, 2);
  animatable->Show(true);
  EXPECT_EQ(HudWorld::StateOf(*element), kShow);
  animatable->Hide(true);
  EXPECT_EQ(HudWorld::StateOf(*element), kHide);
}

TEST(AvailableToSpawnController, ShowsTheAmountInPlainDecimal) {
  HudWorld w;
  ui::UiAnimatableElement* element = w.MakeElement("Counter");
  auto* counter = element->gameObject().AddComponent<UI::AvailableToSpawnController>();
  counter->element = element;
  counter->value = w.world.CreateObject("Value", &element->transform())->AddComponent<lh::Text>();
  // The large number shows that no thousands separators are added, and -2 that a negative amount
  // is printed as it is and not raised to 0.
  const std::pair<int, const char*> cases[] = {{0, "0"}, {7, "7"}, {1234567, "1234567"}, {-2, "-2"}};
  for (const auto& [amount, shown] : cases) {
    counter->SetAvailableSoldiersToSpawnAmount(amount);
    EXPECT_EQ(counter->value->GetText(), shown);
  }
}

TEST(ProgressBarController, LabelsNameThisLevelAndTheNextAndTheBarRunsToTheEnemyCount) {
  HudWorld w;
  ui::UiAnimatableElement* element = w.MakeElement("LevelProgress");
  auto* bar = element->gameObject().AddComponent<UI::ProgressBarController>();
  bar->element = element;
  bar->currentLevelLabel = w.world.CreateObject("Current", &element->transform())->AddComponent<lh::Text>();
  bar->nextLevelLabel = w.world.CreateObject("Next", &element->transform())->AddComponent<lh::Text>();
  bar->slider = w.world.CreateObject("Slider", &element->transform())->AddComponent<lh::Slider>();
  // The next label is derived as 7 + 1, while 20 is the enemy count that sets the end of the bar.
  // Progress is then given as a plain count, so 13 means 13 of 20 and not a fraction.
  bar->UpdateLevelInfo(7, 20);
  EXPECT_EQ(bar->currentLevelLabel->GetText(), "7");
  EXPECT_EQ(bar->nextLevelLabel->GetText(), "8");
  EXPECT_FLOAT_EQ(bar->slider->maxValue, 20);
  bar->UpdateLevelProgress(0);
  EXPECT_FLOAT_EQ(bar->slider->Value(), 0);
  bar->UpdateLevelProgress(13);
  EXPECT_FLOAT_EQ(bar->slider->Value(), 13);
  bar->Hide(true);
  EXPECT_EQ(HudWorld::StateOf(*element), kHide);
}

}  // namespace
}  // namespace Game::Scripts::test
