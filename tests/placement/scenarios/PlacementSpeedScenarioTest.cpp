// The game speed across scene loads, played through the linehold binary: a
// speed chosen on a level's dropdown (the pause among them) never reaches the
// next scene, so every scene after it starts playable, its fades end, and the
// speed dropdown shows the speed in force.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "placement/scenarios/PlacementScenarioKit.h"

namespace {

using namespace placement_scenario;

using PlacementSpeed = PlacementScenario;

std::vector<json> ScriptFile(const std::string& name) {
  std::vector<json> lines;
  std::istringstream in(ReadFile(scenario::kSource / "tests/scenarios" / name));
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(json::parse(line));
  return lines;
}

json Speed(int frame, int option) { return {{"frame", frame}, {"dropdown", "Canvas/Speed"}, {"value", option}}; }
json Click(int frame, const std::string& path) { return {{"frame", frame}, {"click", path}}; }

// What the speed dropdown shows: its option and its caption.
std::string SpeedShown(const json& dump) {
  const json* speed = scenario::FindObject(dump, "Canvas/Speed");
  const json* label = scenario::FindObject(dump, "Canvas/Speed/Label");
  if (!speed || !label) return "no speed dropdown";
  return std::to_string(scenario::FindComponent(*speed, "Dropdown")->at("fields").at("value").get<int>()) + " " +
         scenario::FindComponent(*label, "Text")->at("fields").at("text").get<std::string>();
}

int TroopButtons(const json& dump) {
  int n = 0;
  for (const json& o : dump.at("objects"))
    if (o.at("path").get<std::string>().rfind("Canvas/LeftPanel/Characters/", 0) == 0 &&
        o.at("path").get<std::string>().find('/', 28) == std::string::npos)
      ++n;
  return n;
}

// "Pause" chosen on the dropdown while the end panel is up (victory at frame
// 425, defeat at 336), then one of the end panel's buttons: each leads to a
// scene that runs at normal speed and takes the player on.
TEST_F(PlacementSpeed, APauseChosenOnTheEndPanelDoesNotFreezeWhatComesNext) {
  const std::string page = "Canvas/LevelSelection/Pages/Level page(Clone)/";
  struct Case {
    const char* name;
    const char* script;
    std::vector<json> after;  // the clicks after the pause at frame 500
    std::vector<std::string> scenes;
  };
  const Case cases[] = {
      // The menu opens at once; its level screen and a level button (a fade) then open the level.
      {"Menu, then a level from the menu",
       "placement_level1_win.jsonl",
       {Click(510, "Canvas/EndPanel/Victory/MenuButton"), Click(540, "Canvas/StartPanel/Campaign"),
        Click(550, page + "1")},
       {"Meadow", "Menu", "Meadow"}},
      {"Next level",
       "placement_level1_win.jsonl",
       {Click(510, "Canvas/EndPanel/Victory/NextButton")},
       {"Meadow", "Meadow"}},
      {"Restart",
       "placement_level1_defeat.jsonl",
       {Click(510, "Canvas/EndPanel/Defeat/RestartButton")},
       {"Meadow", "Meadow"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<json> script = ScriptFile(c.script);
    script.push_back(Speed(500, 0));
    scenario::Append(script, c.after);
    const Outcome r = Play("Meadow", -1, script, 700, "run");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Logs(r), std::vector<std::string>{}) << "every click and pick was taken";
    EXPECT_EQ(ScenesLoaded(r), c.scenes);
    EXPECT_EQ(r.dump.at("timeScale"), 1);
    EXPECT_GT(r.dump.at("time").get<double>(), 1.0) << "the new level's clock runs";
    EXPECT_EQ(TroopButtons(r.dump), 5) << "all five troop buttons came up";
    EXPECT_EQ(SpeedShown(r.dump), "2 Speed 1x");
  }
}

// A speed chosen in one level (double, one and a half) does not carry on
// into the next: the next level runs at normal speed, which its dropdown shows.
TEST_F(PlacementSpeed, AfterAWinAtAHigherSpeedTheNextLevelsDropdownShowsTheSpeedInForce) {
  struct Case {
    int option;
    std::string shownBefore;
  };
  for (const Case& c : {Case{4, "4 Speed 2x"}, Case{3, "3 Speed 1.5x"}}) {
    SCOPED_TRACE(c.shownBefore);
    std::vector<json> script = ScriptFile("placement_level1_win.jsonl");
    script.push_back(Speed(100, c.option));
    script.push_back(Click(500, "Canvas/EndPanel/Victory/NextButton"));
    const std::string tag = "speed" + std::to_string(c.option);
    const Outcome before = Play("Meadow", -1, script, 495, tag + "before");
    const Outcome r = Play("Meadow", -1, script, 620, tag);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Logs(r), std::vector<std::string>{});
    EXPECT_EQ(EndTriggers(before), std::vector<std::string>{"victory"});
    EXPECT_EQ(SpeedShown(before.dump), c.shownBefore);
    EXPECT_EQ(ScenesLoaded(r), (std::vector<std::string>{"Meadow", "Meadow"}));
    EXPECT_EQ(r.dump.at("timeScale"), 1);
    EXPECT_EQ(SpeedShown(r.dump), "2 Speed 1x");
  }
}

}  // namespace
