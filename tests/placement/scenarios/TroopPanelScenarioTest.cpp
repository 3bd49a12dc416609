// The troop panel's arrow played through the linehold binary: the panel slides
// away and back, the arrow shows where the next press sends it, and troops are
// placed while it is away, with the mouse on the field or with a finger on the
// grid view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "placement/scenarios/PlacementScenarioKit.h"

namespace {

using placement_scenario::json;
using placement_scenario::Outcome;
using placement_scenario::PlacementScenario;

using TroopPanelScenario = PlacementScenario;

constexpr const char* kArrow = "Canvas/LeftPanel/HideButton";

// A missing object records its own failure here; an object without a Text only gives an empty
// string, which then fails the caller's comparison with "<" or ">".
std::string TextAt(const json& dump, const std::string& path) {
  const json* o = scenario::FindObject(dump, path);
  EXPECT_NE(o, nullptr) << path;
  const json* text = o ? scenario::FindComponent(*o, "Text") : nullptr;
  return text ? text->at("fields").at("text").get<std::string>() : std::string();
}

// The false at the end always comes with a recorded failure, so an EXPECT_FALSE on a missing
// animator or parameter cannot pass unnoticed.
bool AnimatorBool(const json& dump, const std::string& path, const std::string& name) {
  const json* o = scenario::FindObject(dump, path);
  const json* a = o ? scenario::FindComponent(*o, "Animator") : nullptr;
  EXPECT_NE(a, nullptr) << path;
  if (a)
    for (const json& p : a->at("state").at("parameters"))
      if (p.at("name") == name) return p.at("value").get<bool>();
  ADD_FAILURE() << path << " has no parameter " << name;
  return false;
}

TEST_F(TroopPanelScenario, TheHiddenPanelStillLetsTheChosenTroopBePlacedAndItsArrowPointsTheWayBack) {
  struct Case {
    const char* name;
    bool touch;
    std::vector<json> place;  // after the panel has gone
  };
  const std::vector<Case> cases = {
      {"mouse on the field", false, placement_scenario::Tap(110, 15, 7)},
      {"finger on the grid view", true, {scenario::Click(110, "Canvas/GridView/Cells/3")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // extraArgs belongs to the fixture and outlives a pass of the loop, so the mouse case sets it
    // to an empty list as well.
    extraArgs = c.touch ? std::vector<std::string>{"--touch"} : std::vector<std::string>{};
    // The troop is picked at frame 80, the panel sent away at 90, the troop placed at 110 and the
    // panel called back at 130. The runs below use this same script and end at 85, 125 and 140, so
    // each dump falls between two of these steps.
    std::vector<json> script = {scenario::Click(80, "Canvas/LeftPanel/Characters/1"), scenario::Click(90, kArrow)};
    scenario::Append(script, c.place);
    script.push_back(scenario::Click(130, kArrow));

    const Outcome shown = Play("Meadow", 0, script, 85, std::string(c.name) + " shown");
    EXPECT_EQ(TextAt(shown.dump, std::string(kArrow) + "/Label"), "<");
    EXPECT_FALSE(AnimatorBool(shown.dump, "Canvas/LeftPanel", "hide panel"));

    const Outcome hidden = Play("Meadow", 0, script, 125, std::string(c.name) + " hidden");
    ASSERT_EQ(hidden.status, 0) << hidden.err;
    EXPECT_TRUE(AnimatorBool(hidden.dump, "Canvas/LeftPanel", "hide panel"));
    EXPECT_EQ(TextAt(hidden.dump, std::string(kArrow) + "/Label"), ">") << "a press brings the panel back";
    const std::vector<const json*> troops = placement_scenario::Troops(hidden.dump);
    // This has to be an ASSERT, because the next line reads troops[0].
    ASSERT_EQ(troops.size(), 1u) << "the troop chosen before the panel went is placed";
    EXPECT_EQ(troops[0]->at("name"), "Shield bearer(Clone)");
    if (c.touch) {
      EXPECT_TRUE(AnimatorBool(hidden.dump, "Canvas/GridView", "show")) << "the grid view stays";
    }

    const Outcome back = Play("Meadow", 0, script, 140, std::string(c.name) + " back");
    EXPECT_FALSE(AnimatorBool(back.dump, "Canvas/LeftPanel", "hide panel"));
    EXPECT_EQ(TextAt(back.dump, std::string(kArrow) + "/Label"), "<");
    // Only this run goes past the last click, at frame 130, so its log covers the whole script.
    EXPECT_EQ(placement_scenario::Logs(back), std::vector<std::string>{}) << "every click was taken";
  }
}

}  // namespace
