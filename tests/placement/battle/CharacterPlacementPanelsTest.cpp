/*
 * Checks the panels around troop placement: the timed row of troop buttons, selection and stats,
 * the two tabs, the level title, and hiding the left panel on desktop and on touch devices. Tests
 * drive CharacterPlacement directly or through a button's CharacterSelector, then compare its
 * state with the UI objects found by path. Time matters: the buttons and the demo character arrive
 * over the first second, so tests that need them step 1.05 seconds first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/nav/NavMeshAgent.h"
#include "engine/ui/Button.h"
#include "engine/ui/Outline.h"
#include "placement/battle/PlacementSceneKit.h"

namespace {

using placement_test::PlacementScene;
using placement_test::SceneOptions;

// Gives null while the button has not appeared yet, which lets the timing test ask for it early.
// The index is the child order in the panel.
lh::GameObject* TroopButton(PlacementScene& s, int i) {
  lh::GameObject* panel = s.FindPath("Canvas/LeftPanel/Characters");
  return i < panel->transform().ChildCount() ? &panel->transform().GetChild(i)->gameObject() : nullptr;
}
bool Outlined(lh::GameObject* b) { return b->GetComponent<lh::Outline>()->Enabled(); }
// The path has to lead to an active object with a Text, since neither lookup is checked.
std::string TextAt(PlacementScene& s, const char* path) {
  return s.FindPath(path)->GetComponent<lh::Text>()->GetText();
}

TEST(CharacterPlacementPanels, TroopButtonsAppearOneAfterAnotherAndThenTheDemoCharacter) {
  // Two troops over buttonEffectTime 1: buttons at 0 and 0.5 s, the demo at 1 s.
  PlacementScene s;
  // The gap between buttons is 1 / 2 = 0.5 seconds. The checks fall at about 0.45, 0.55, 0.95 and
  // 1.05 seconds, 0.05 to either side of the two moments, so the length of a frame does not decide
  // the result.
  s.Step();
  CharacterPlacement& c = *s.placer;
  ASSERT_NE(TroopButton(s, 0), nullptr);
  EXPECT_EQ(TroopButton(s, 1), nullptr);
  EXPECT_EQ(c.CurrentDemoCharacter(), nullptr);
  s.StepSeconds(0.45);
  EXPECT_EQ(TroopButton(s, 1), nullptr);
  s.StepSeconds(0.1);
  ASSERT_NE(TroopButton(s, 1), nullptr);
  EXPECT_EQ(c.CurrentDemoCharacter(), nullptr);
  s.StepSeconds(0.4);
  EXPECT_EQ(c.CurrentDemoCharacter(), nullptr);
  s.StepSeconds(0.1);
  EXPECT_NE(c.CurrentDemoCharacter(), nullptr);

  struct Case {
    int index;
    const char* price;
    const char* image;
    bool outlined;
  };
  const Case cases[] = {{0, "30", "knight", true}, {1, "45", "bowman", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.index);
    lh::GameObject* b = TroopButton(s, k.index);
    // The name has to be the troop's index, because CharacterSelector reads the number to select
    // from the name of its object.
    EXPECT_EQ(b->Name(), std::to_string(k.index));
    EXPECT_EQ(b->GetComponentInChildren<lh::Text>()->GetText(), k.price);
    EXPECT_EQ(b->GetComponent<lh::Image>()->sprite, k.image);
    EXPECT_EQ(Outlined(b), k.outlined);
    EXPECT_EQ(b->GetComponent<lh::Outline>()->effectColor, Color(1, 0.8f, 0, 1));
    EXPECT_EQ(c.troops[static_cast<std::size_t>(k.index)].button.Get(), b);
  }
  EXPECT_EQ(c.Selected(), 0);
}

TEST(CharacterPlacementPanels, AButtonClickSelectsItsTroopEndsErasingAndShowsItsStats) {
  PlacementScene s;
  s.StepSeconds(1.05);
  CharacterPlacement& c = *s.placer;
  // The texts are read through the controller's own fields, since FindPath does not reach into a
  // hidden panel.
  EXPECT_EQ(c.statsName->GetText(), "Knight") << "troop 0 from the start (on the hidden stats panel)";
  EXPECT_EQ(c.statsDamage->GetText(), "12");
  EXPECT_EQ(c.statsHealth->GetText(), "100");
  EXPECT_EQ(c.statsRange->GetText(), "2.5");
  EXPECT_EQ(c.statsSpeed->GetText(), "3.5");
  // Erasing is switched on first so that the click has something to end.
  c.erasingMode();
  ASSERT_TRUE(c.Erasing());

  TroopButton(s, 1)->GetComponent<lh::Button>()->Press();  // CharacterSelector.Select
  EXPECT_EQ(c.Selected(), 1);
  EXPECT_FALSE(c.Erasing());
  EXPECT_FALSE(Outlined(TroopButton(s, 0)));
  EXPECT_TRUE(Outlined(TroopButton(s, 1)));
  EXPECT_EQ(s.FindPath("Canvas/Buttons/Erase")->GetComponent<lh::Image>()->color, Color::White());
  // No Step lies between the click and this line: the demo character is exchanged within the click
  // itself.
  lh::GameObject* demo = c.CurrentDemoCharacter();
  ASSERT_NE(demo, nullptr);
  EXPECT_EQ(demo->Name(), "demo");
  // The name "demo" does not tell which troop was copied, so the stopping distance does: 10 is the
  // Bowman's range, while the Knight's is 2.5.
  EXPECT_FLOAT_EQ(demo->GetComponent<lh::NavMeshAgent>()->stoppingDistance, 10) << "the Bowman's copy";
  EXPECT_EQ(c.statsName->GetText(), "Bowman");
  EXPECT_EQ(c.statsDamage->GetText(), "7.5");
  EXPECT_EQ(c.statsHealth->GetText(), "60");
  EXPECT_EQ(c.statsRange->GetText(), "10");
  EXPECT_EQ(c.statsSpeed->GetText(), "3");
}

TEST(CharacterPlacementPanels, StatsShowThePlainDecimalTextOfTheNumber) {
  struct Case {
    float value;
    const char* text;
  };
  // The text has no trailing zeros, no exponent and no digit grouping. 0.1f has no exact binary
  // form, so its rounding error must not show in the text.
  const Case cases[] = {{10, "10"}, {2.5f, "2.5"}, {0.1f, "0.1"}, {0, "0"}, {-3.25f, "-3.25"}, {120000, "120000"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(CharacterPlacement::StatText(k.value), k.text);
  }
}

TEST(CharacterPlacementPanels, TheTopDownTabIsActiveAtTheStartAndTheTabsSwap) {
  PlacementScene s;
  s.Step();
  CharacterPlacement& c = *s.placer;
  const Color tint(0.2f, 0.3f, 0.9f, 1);
  lh::Image* stats = s.FindPath("Canvas/LeftPanel/StatsTab")->GetComponent<lh::Image>();
  lh::Image* map = s.FindPath("Canvas/LeftPanel/TopDownTab")->GetComponent<lh::Image>();
  auto label = [](lh::Image* tab) { return tab->gameObject().GetComponentInChildren<lh::Text>()->color; };
  // The active tab has a white background and a tinted label, the other one the reverse, so a swap
  // has to change four colours along with the two panels. Exactly one of the panels may be found
  // by path at a time.
  auto check = [&](bool statsActive) {
    SCOPED_TRACE(statsActive ? "stats active" : "top-down active");
    EXPECT_EQ(c.CharacterStats(), statsActive);
    EXPECT_EQ(s.FindPath("Canvas/LeftPanel/Stats") != nullptr, statsActive);
    EXPECT_EQ(s.FindPath("Canvas/LeftPanel/TopDown") != nullptr, !statsActive);
    lh::Image* active = statsActive ? stats : map;
    lh::Image* other = statsActive ? map : stats;
    EXPECT_EQ(active->color, Color::White());
    EXPECT_EQ(label(active), tint);
    EXPECT_EQ(other->color, tint);
    EXPECT_EQ(label(other), Color::White());
  };
  check(false);
  c.switchPanelContent(false);  // already active: nothing
  check(false);
  c.switchPanelContent(true);
  check(true);
  // Asking twice for the same tab must change nothing; a plain toggle would fail here.
  c.switchPanelContent(true);
  check(true);
  c.switchPanelContent(false);
  check(false);
}

TEST(CharacterPlacementPanels, TheLevelTitleNamesTheNumberAndTheScene) {
  struct Case {
    int storedLevel;
    const char* title;
  };
  // The stored level counts from 0 and the title from 1. The coins, 100 against 200, show that the
  // level's own data is used and not just its name.
  const Case cases[] = {{0, "Level 1 - Field"}, {1, "Level 2 - Valley"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.title);
    PlacementScene s({}, k.storedLevel);
    // The title is already set before the first Step, while the coins are read after it.
    EXPECT_EQ(TextAt(s, "Canvas/LevelInfo"), k.title);
    s.Step();
    EXPECT_EQ(s.placer->Coins(), k.storedLevel == 0 ? 100 : 200);
  }
}

// The panel's going changes nothing of the placing: the demo character (or
// the erase tile) stays under the pointer while it is away and after it is back.
TEST(CharacterPlacementPanels, HidingTheLeftPanelKeepsTheDemoOrTheEraseTileUnderThePointer) {
  for (const bool erasing : {false, true}) {
    SCOPED_TRACE(erasing ? "erasing" : "placing");
    PlacementScene s;
    s.StepSeconds(1.05);
    CharacterPlacement& c = *s.placer;
    if (erasing) c.erasingMode();
    // In erasing mode this is the erase tile. The comparisons below are by address, so an object
    // that was destroyed and made again would not pass, and the null check keeps two nulls from
    // counting as equal.
    lh::GameObject* before = c.CurrentDemoCharacter();
    ASSERT_NE(before, nullptr);
    c.showHideLeftPanel();
    EXPECT_TRUE(s.AnimatorAt("Canvas/LeftPanel")->GetBool("hide panel"));
    s.Step();
    EXPECT_EQ(c.CurrentDemoCharacter(), before);
    EXPECT_FALSE(s.AnimatorAt("Canvas/GridView")->GetBool("show")) << "on desktop the grid view stays as it is";
    c.showHideLeftPanel();
    s.Step();
    EXPECT_FALSE(s.AnimatorAt("Canvas/LeftPanel")->GetBool("hide panel"));
    EXPECT_EQ(c.CurrentDemoCharacter(), before);
    EXPECT_EQ(c.Erasing(), erasing);
  }
}

// On a touch screen the arrow moves the troop panel alone, and the grid
// view's cells still take troops; the grid button (the 3D view) moves both.
TEST(CharacterPlacementPanels, OnATouchDeviceTheArrowMovesThePanelAloneAndTheGridButtonBoth) {
  SceneOptions touch;
  touch.joystick = true;
  touch.touch = true;
  PlacementScene s(touch);
  s.StepSeconds(1.05);
  lh::Animator* view = s.AnimatorAt("Canvas/GridView");
  lh::Animator* panel = s.AnimatorAt("Canvas/LeftPanel");
  // The panel is already hidden when the grid button is pressed next. showGrid therefore has to
  // set the panel to match the view; toggling it would bring the panel back in the 3D view.
  s.placer->showHideLeftPanel();
  EXPECT_TRUE(panel->GetBool("hide panel"));
  EXPECT_TRUE(view->GetBool("show"));
  s.placer->showGrid();  // to the 3D view: the grid view goes, the panel stays away
  EXPECT_FALSE(view->GetBool("show"));
  EXPECT_TRUE(panel->GetBool("hide panel"));
  s.placer->showGrid();  // back: both
  EXPECT_TRUE(view->GetBool("show"));
  EXPECT_FALSE(panel->GetBool("hide panel"));
  EXPECT_EQ(s.placer->CurrentDemoCharacter(), nullptr);
}

TEST(CharacterPlacementPanels, ASelectorWithoutAControllerIgnoresClicks) {
  lh::test::TestWorld w;
  lh::GameObject* b = w.world.CreateObject("1");
  // The object's name "1" is a usable troop number, so the missing controller is the sole reason
  // for nothing to happen.
  auto* selector = b->AddComponent<CharacterSelector>();
  w.Step();
  EXPECT_FALSE(selector->characterPlacer);
  selector->Select();  // nothing to call, nothing thrown
}

TEST(CharacterPlacementPanels, ASelectorWhoseNameIsNoNumberSelectsNothing) {
  PlacementScene s;
  s.StepSeconds(1.05);
  lh::GameObject* stray = s.world().CreateObject("Bowman button");
  auto* selector = stray->AddComponent<CharacterSelector>();
  s.Step();
  // The controller was found, so it is the name that stops the selection here, not an empty
  // reference.
  EXPECT_EQ(selector->characterPlacer.Get(), s.placer);
  selector->Select();
  EXPECT_EQ(s.placer->Selected(), 0);
  // The name is now a number, but the scene has just troops 0 and 1, so the index must be checked
  // against the list before use.
  stray->SetName("7");  // no such troop
  selector->Select();
  EXPECT_EQ(s.placer->Selected(), 0);
}

}  // namespace
