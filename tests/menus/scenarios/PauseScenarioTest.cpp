// The pause panel of the levels played through the linehold binary: a battle
// on the meadow at double speed, paused with Escape, the settings menu opened
// from the panel and closed again, resumed, paused again and left for the
// menu; the HUD's pause button of every level, by touch and by mouse, with the
// panel's Restart and Menu; and Escape closing what is open on top first.
// Each run of a test plays the same script and stops at a later frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "placement/scenarios/PlacementScenarioKit.h"

namespace {

using placement_scenario::json;
using placement_scenario::Outcome;
using placement_scenario::PlacementScenario;

using PauseScenario = PlacementScenario;

constexpr const char* kBox = "Pause/Pause content/Box/";

bool Shown(const json& dump, const std::string& path) {
  const json* o = scenario::FindObject(dump, path);
  EXPECT_NE(o, nullptr) << path;
  return o && o->at("activeInHierarchy").get<bool>();
}

// Where every troop and enemy stands, in dump order.
std::vector<json> Fighters(const json& dump) {
  std::vector<json> out;
  for (const json& o : dump.at("objects"))
    if (o.at("tag") == "Knight" || o.at("tag") == "Enemy")
      out.push_back(o.at("path").get<std::string>() + " " + o.at("position").dump());
  return out;
}

bool Reachable(const json& dump, const std::string& path) {
  for (const json& c : dump.at("controls"))
    if (c.at("path") == path) return c.at("reachable").get<bool>();
  return false;
}

std::vector<json> Escape(int frame) {
  return {{{"frame", frame}, {"key", "escape"}, {"down", true}},
          {{"frame", frame + 1}, {"key", "escape"}, {"down", false}}};
}

TEST_F(PauseScenario, EscapePausesTheBattleAndTheSettingsMenuKeepsItPausedUntilResume) {
  int start = 0;
  std::vector<json> script = placement_scenario::PlacementScript({"Swordsman", "Swordsman"}, start);
  const int speed = start + 10, pause = start + 60, settings = pause + 120, close = settings + 20, resume = close + 20,
            again = resume + 20, menu = again + 10;
  script.push_back({{"frame", speed}, {"dropdown", "Canvas/Speed"}, {"value", 4}});  // double speed
  scenario::Append(script, Escape(pause));
  script.push_back({{"frame", settings}, {"click", std::string(kBox) + "Settings"}});
  script.push_back({{"frame", close}, {"click", "Settings/Settings menu content/CloseButton"}});
  script.push_back({{"frame", resume}, {"click", std::string(kBox) + "Resume"}});
  scenario::Append(script, Escape(again));
  script.push_back({{"frame", menu}, {"click", std::string(kBox) + "Menu"}});

  // Paused: time stands still and nobody moves, though the battle moved them before.
  const Outcome before = Play("Meadow", 0, script, pause - 30, "before");
  const Outcome paused = Play("Meadow", 0, script, pause + 2, "paused");
  const Outcome later = Play("Meadow", 0, script, settings - 1, "later");
  ASSERT_EQ(later.status, 0) << later.err;
  EXPECT_EQ(before.dump.at("timeScale"), 2);
  EXPECT_EQ(paused.dump.at("timeScale"), 0);
  EXPECT_TRUE(Shown(paused.dump, "Pause/Pause content"));
  EXPECT_FALSE(Shown(before.dump, "Pause/Pause content"));
  EXPECT_NE(Fighters(before.dump), Fighters(paused.dump)) << "the battle was on before the pause";
  EXPECT_EQ(Fighters(paused.dump), Fighters(later.dump));
  EXPECT_FALSE(Fighters(later.dump).empty());
  EXPECT_EQ(paused.dump.at("time"), later.dump.at("time"));

  // The settings menu opens in the panel's place; its close brings the panel back, still paused.
  const Outcome open = Play("Meadow", 0, script, settings + 5, "settings");
  EXPECT_TRUE(Shown(open.dump, "Settings/Settings menu content"));
  EXPECT_FALSE(Shown(open.dump, "Pause/Pause content"));
  EXPECT_EQ(open.dump.at("timeScale"), 0);
  const Outcome closed = Play("Meadow", 0, script, close + 5, "closed");
  EXPECT_FALSE(Shown(closed.dump, "Settings/Settings menu content"));
  EXPECT_TRUE(Shown(closed.dump, "Pause/Pause content"));
  EXPECT_EQ(closed.dump.at("timeScale"), 0);
  EXPECT_EQ(closed.dump.at("time"), later.dump.at("time"));

  // Resume gives back the double speed chosen on the dropdown.
  const Outcome resumed = Play("Meadow", 0, script, resume + 5, "resumed");
  EXPECT_EQ(resumed.dump.at("timeScale"), 2);
  EXPECT_FALSE(Shown(resumed.dump, "Pause/Pause content"));
  EXPECT_GT(resumed.dump.at("time").get<double>(), closed.dump.at("time").get<double>());

  // Menu: the fade, then the menu scene.
  const Outcome left = Play("Meadow", 0, script, menu + 60, "menu");
  ASSERT_EQ(left.status, 0) << left.err;
  EXPECT_EQ(placement_scenario::ScenesLoaded(left), (std::vector<std::string>{"Meadow", "Menu"}));
  EXPECT_EQ(left.dump.at("timeScale"), 1);
  EXPECT_EQ(placement_scenario::Logs(left), std::vector<std::string>{}) << "every click and pick was taken";
}

// A tap on a free cell of the field places a troop; through the pause panel's
// dimmer (beside its box, whose buttons take a tap) it places none.
TEST_F(PauseScenario, TheFieldTakesNoTroopsThroughThePausePanel) {
  struct Case {
    const char* name;
    bool paused;
    size_t troops;
  };
  for (const Case& c : {Case{"running", false, 1}, Case{"paused", true, 0}}) {
    SCOPED_TRACE(c.name);
    std::vector<json> script;
    if (c.paused) script = Escape(60);
    scenario::Append(script, placement_scenario::Tap(70, 15, 7));  // beside the box, on the dimmer
    const Outcome r = Play("Meadow", 0, script, 75, c.name);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Shown(r.dump, "Pause/Pause content"), c.paused);
    EXPECT_EQ(placement_scenario::Troops(r.dump).size(), c.troops);
  }
}

// Every level of both modes has a pause button on its HUD, held upright on a
// phone and on the desktop; it opens the panel, whose Restart loads the level
// again at normal speed and whose Menu leaves for the menu.
TEST_F(PauseScenario, ThePauseButtonOfEveryLevelOpensThePanelWhoseRestartAndMenuLeadOn) {
  struct Case {
    const char* scene;
    int level;
    bool touch;
    const char* size;
  };
  const Case cases[] = {{"Meadow", 0, true, "720x1280"},  {"Dunes", 5, true, "1080x2340"},
                        {"Glacier", 10, false, "1280x720"}, {"Defence", -1, true, "720x1280"},
                        {"Defence", -1, false, "1280x720"}};
  const int press = 60, choice = 80;
  for (const Case& c : cases) {
    const std::string name = std::string(c.scene) + (c.touch ? " touch " : " desktop ") + c.size;
    SCOPED_TRACE(name);
    extraArgs = {"--size", c.size};
    if (c.touch) extraArgs.push_back("--touch");
    const std::vector<json> pauseOnly = {scenario::Click(press, "Canvas/PauseButton")};
    const Outcome before = Play(c.scene, c.level, pauseOnly, press - 1, name + " before");
    ASSERT_EQ(before.status, 0) << before.err;
    EXPECT_TRUE(Reachable(before.dump, "Canvas/PauseButton")) << "on the screen, for a finger";
    EXPECT_FALSE(Shown(before.dump, "Pause/Pause content"));

    const Outcome paused = Play(c.scene, c.level, pauseOnly, press + 5, name + " paused");
    EXPECT_TRUE(Shown(paused.dump, "Pause/Pause content"));
    EXPECT_EQ(paused.dump.at("timeScale"), 0);
    for (const char* b : {"Resume", "Restart", "Settings", "Menu"})
      EXPECT_TRUE(Reachable(paused.dump, std::string(kBox) + b)) << b;

    std::vector<json> restart = pauseOnly;
    restart.push_back(scenario::Click(choice, std::string(kBox) + "Restart"));
    const Outcome again = Play(c.scene, c.level, restart, choice + 30, name + " restart");
    EXPECT_EQ(placement_scenario::ScenesLoaded(again), (std::vector<std::string>{c.scene, c.scene}));
    EXPECT_EQ(again.dump.at("timeScale"), 1);
    EXPECT_FALSE(Shown(again.dump, "Pause/Pause content"));
    EXPECT_GT(again.dump.at("time").get<double>(), 0.2) << "the level runs again";

    std::vector<json> menu = pauseOnly;
    menu.push_back(scenario::Click(choice, std::string(kBox) + "Menu"));
    const Outcome left = Play(c.scene, c.level, menu, choice + 60, name + " menu");
    EXPECT_EQ(placement_scenario::ScenesLoaded(left), (std::vector<std::string>{c.scene, "Menu"}));
    EXPECT_EQ(placement_scenario::Logs(left), std::vector<std::string>{}) << "every click was taken";
  }
}

}  // namespace
