// Escape, which a phone browser's back button also sends, played through the
// linehold binary: it closes what is open on top first (an open dropdown
// list, the settings menu, the credits, how to play) and only then acts on
// the screen below it: the level-selection screen goes back to the start
// panel, and a level pauses or resumes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "placement/scenarios/PlacementScenarioKit.h"

namespace {

using placement_scenario::json;
using placement_scenario::Outcome;
using placement_scenario::PlacementScenario;

using BackKeyScenario = PlacementScenario;

const std::string kSettings = "Settings/Settings menu content";
const std::string kQuality = kSettings + "/General panel/Quality/Dropdown";
const std::string kBox = "Pause/Pause content/Box/";

bool Shown(const json& dump, const std::string& path) {
  const json* o = scenario::FindObject(dump, path);
  EXPECT_NE(o, nullptr) << path;
  return o && o->at("activeInHierarchy").get<bool>();
}

bool Expanded(const json& dump, const std::string& path) {
  const json* o = scenario::FindObject(dump, path);
  const json* d = o ? scenario::FindComponent(*o, "Dropdown") : nullptr;
  EXPECT_NE(d, nullptr) << path;
  return d && d->at("state").at("expanded").get<bool>();
}

bool StartPanelUp(const json& dump) {
  const json* o = scenario::FindObject(dump, "Canvas/StartPanel");
  const json* a = o ? scenario::FindComponent(*o, "Animator") : nullptr;
  EXPECT_NE(a, nullptr);
  if (a)
    for (const json& p : a->at("state").at("parameters"))
      if (p.at("name") == "enabled") return p.at("value").get<bool>();
  return false;
}

std::vector<json> Escape(int frame) {
  return {{{"frame", frame}, {"key", "escape"}, {"down", true}},
          {{"frame", frame + 1}, {"key", "escape"}, {"down", false}}};
}

// A tap with the first finger on the centre of a control, from where a
// probe run's dump put it.
std::vector<json> TapOn(const json& dump, const std::string& path, int frame) {
  for (const json& c : dump.at("controls"))
    if (c.at("path") == path) {
      const json& r = c.at("rect");
      const double x = r[0].get<double>() + r[2].get<double>() / 2, y = r[1].get<double>() + r[3].get<double>() / 2;
      return {{{"frame", frame}, {"touch", "began"}, {"x", x}, {"y", y}},
              {{"frame", frame}, {"touch", "ended"}, {"x", x}, {"y", y}}};
    }
  ADD_FAILURE() << "no control " << path;
  return {};
}

// In the menu, each panel a player can open is closed by one Escape, which
// leaves the menu where it was before the panel (the start panel), and the
// scene stays the menu.
TEST_F(BackKeyScenario, InTheMenuEscapeClosesTheOpenPanelAndGoesBackToTheStartPanel) {
  struct Case {
    const char* name;
    const char* button;  // on the start panel
    std::string panel;   // shown after the press
  };
  const Case cases[] = {
      {"credits", "Canvas/StartPanel/Credits", "Canvas/Credits"},
      {"how to play", "Canvas/StartPanel/HowToPlay", "Canvas/HowToPlay"},
      {"settings", "Canvas/StartPanel/Options", kSettings},
      {"level selection", "Canvas/StartPanel/Campaign", "Canvas/LevelSelection"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<json> script = {scenario::Click(5, c.button)};
    scenario::Append(script, Escape(70));
    const Outcome open = Play("", -1, script, 69, std::string(c.name) + " open");
    ASSERT_EQ(open.status, 0) << open.err;
    EXPECT_TRUE(Shown(open.dump, c.panel));
    EXPECT_FALSE(StartPanelUp(open.dump));

    const Outcome closed = Play("", -1, script, 75, std::string(c.name) + " closed");
    EXPECT_FALSE(Shown(closed.dump, c.panel));
    EXPECT_TRUE(StartPanelUp(closed.dump));
    EXPECT_EQ(placement_scenario::ScenesLoaded(closed), std::vector<std::string>{"Menu"});
    EXPECT_EQ(placement_scenario::Logs(closed), std::vector<std::string>{});
  }
}

// The reset question is on top of the settings menu: Escape closes it as
// "Cancel" does and leaves the settings menu for the next one.
TEST_F(BackKeyScenario, EscapeCancelsTheResetQuestionBeforeItClosesTheSettingsMenu) {
  const std::string ask = kSettings + "/Reset confirmation";
  std::vector<json> script = {scenario::Click(5, "Canvas/StartPanel/Options"),
                              scenario::Click(60, kSettings + "/General panel/ResetButton")};
  scenario::Append(script, Escape(70));
  scenario::Append(script, Escape(75));
  const Outcome asked = Play("", -1, script, 69, "reset asked");
  EXPECT_TRUE(Shown(asked.dump, ask));
  const Outcome first = Play("", -1, script, 74, "reset first");
  EXPECT_FALSE(Shown(first.dump, ask));
  EXPECT_TRUE(Shown(first.dump, kSettings)) << "the settings menu stays for the next Escape";
  const Outcome second = Play("", -1, script, 80, "reset second");
  EXPECT_FALSE(Shown(second.dump, kSettings));
  EXPECT_TRUE(StartPanelUp(second.dump));
}

// An open dropdown list is the first thing Escape closes: in the menu's
// settings, in a level's settings over the pause panel, and the speed list of
// a running level. Each next Escape closes the next thing down.
TEST_F(BackKeyScenario, EscapeClosesAnOpenDropdownListFirstAndThenThePanelsBeneathOneByOne) {
  // The menu: the quality list, then the settings menu.
  {
    SCOPED_TRACE("menu");
    const std::vector<json> open = {scenario::Click(5, "Canvas/StartPanel/Options")};
    const Outcome probe = Play("", -1, open, 70, "menu probe");
    std::vector<json> script = open;
    scenario::Append(script, TapOn(probe.dump, kQuality, 75));
    scenario::Append(script, Escape(80));
    scenario::Append(script, Escape(85));
    const Outcome listed = Play("", -1, script, 79, "menu listed");
    EXPECT_TRUE(Expanded(listed.dump, kQuality));
    const Outcome first = Play("", -1, script, 84, "menu first");
    EXPECT_FALSE(Expanded(first.dump, kQuality));
    EXPECT_TRUE(Shown(first.dump, kSettings)) << "the settings menu stays for the next Escape";
    const Outcome second = Play("", -1, script, 90, "menu second");
    EXPECT_FALSE(Shown(second.dump, kSettings));
    EXPECT_TRUE(StartPanelUp(second.dump));
  }
  // A level: paused, its settings open with the quality list; four Escapes
  // close the list, the settings menu, and then resume.
  {
    SCOPED_TRACE("level");
    std::vector<json> open = Escape(60);
    open.push_back(scenario::Click(70, kBox + "Settings"));
    const Outcome probe = Play("Meadow", 0, open, 75, "level probe");
    std::vector<json> script = open;
    scenario::Append(script, TapOn(probe.dump, kQuality, 80));
    scenario::Append(script, Escape(85));
    scenario::Append(script, Escape(90));
    scenario::Append(script, Escape(95));
    const Outcome listed = Play("Meadow", 0, script, 84, "level listed");
    EXPECT_TRUE(Expanded(listed.dump, kQuality));
    const Outcome first = Play("Meadow", 0, script, 89, "level first");
    EXPECT_FALSE(Expanded(first.dump, kQuality));
    EXPECT_TRUE(Shown(first.dump, kSettings));
    EXPECT_EQ(first.dump.at("timeScale"), 0);
    const Outcome second = Play("Meadow", 0, script, 94, "level second");
    EXPECT_FALSE(Shown(second.dump, kSettings));
    EXPECT_TRUE(Shown(second.dump, "Pause/Pause content")) << "back on the pause panel, still paused";
    EXPECT_EQ(second.dump.at("timeScale"), 0);
    const Outcome third = Play("Meadow", 0, script, 99, "level third");
    EXPECT_FALSE(Shown(third.dump, "Pause/Pause content"));
    EXPECT_EQ(third.dump.at("timeScale"), 1);
  }
  // A running level: the speed list closes and the game does not pause.
  {
    SCOPED_TRACE("speed list");
    const Outcome probe = Play("Meadow", 0, {}, 60, "speed probe");
    std::vector<json> script = TapOn(probe.dump, "Canvas/Speed", 65);
    scenario::Append(script, Escape(70));
    const Outcome listed = Play("Meadow", 0, script, 69, "speed listed");
    EXPECT_TRUE(Expanded(listed.dump, "Canvas/Speed"));
    const Outcome closed = Play("Meadow", 0, script, 75, "speed closed");
    EXPECT_FALSE(Expanded(closed.dump, "Canvas/Speed"));
    EXPECT_FALSE(Shown(closed.dump, "Pause/Pause content"));
    EXPECT_EQ(closed.dump.at("timeScale"), 1);
  }
}

}  // namespace
