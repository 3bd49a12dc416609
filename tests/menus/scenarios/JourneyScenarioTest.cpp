// A new player's whole journey through the linehold binary: the menu, the
// campaign's level screen, level 1 of Meadow won by pointer taps, the next
// level, back to the menu through the pause panel with level 2 open, and the
// menu of a later run on the same data folder with level 2 still open.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "defence/scenarios/ScenarioKit.h"
#include "menus/scenarios/MenuScenarioKit.h"
#include "placement/scenarios/PlacementScenarioKit.h"

namespace {

using json = nlohmann::json;
using menu_scenario::kPage;
using placement_scenario::Outcome;
using Journey = placement_scenario::PlacementScenario;

// The taps and the start click that win level 1, in frames from the start of
// Meadow; the start click is at frame 80.
const placement_scenario::fs::path kWinScript = scenario::kSource / "tests/scenarios/placement_level1_win.jsonl";
constexpr int kWinStart = 80;

// From the first scene: the campaign's level screen, then level 1's button.
std::vector<json> OpenLevelOne() {
  return {scenario::Click(5, "Canvas/StartPanel/Campaign"), scenario::Click(20, std::string(kPage) + "/0")};
}

// The frame `scene` first loads in, or -1.
int LoadFrame(const Outcome& r, const std::string& scene) {
  for (const json& e : r.trace)
    if (e.at("event") == "scene_loaded" && e.at("scene") == scene) return e.at("frame");
  return -1;
}

// The lines of a committed script with every frame moved on by `by`.
std::vector<json> Shifted(const placement_scenario::fs::path& file, int by) {
  std::vector<json> out;
  std::istringstream lines(scenario::ReadFile(file));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    json l = json::parse(line);
    l["frame"] = l.at("frame").get<int>() + by;
    out.push_back(l);
  }
  return out;
}

// Escape pressed in `frame` and let go in the next.
std::vector<json> Escape(int frame) {
  return {{{"frame", frame}, {"key", "escape"}, {"down", true}}, {{"frame", frame + 1}, {"key", "escape"}, {"down", false}}};
}

TEST_F(Journey, FromTheMenuThroughAWonLevelOneAndTheNextLevelBackToTheMenuWithLevelTwoOpen) {
  // Where Meadow loads after the menu's clicks: the win script counts from there.
  const Outcome probe = Play("", -1, OpenLevelOne(), 80, "probe");
  ASSERT_EQ(probe.status, 0) << probe.err;
  ASSERT_EQ(placement_scenario::ScenesLoaded(probe), (std::vector<std::string>{"Menu", "Meadow"}));
  const int meadow = LoadFrame(probe, "Meadow");
  EXPECT_EQ(placement_scenario::PrefsWrites(probe), std::vector<std::string>{"level=0"}) << "level 1's button stores the level";

  std::vector<json> script = OpenLevelOne();
  scenario::Append(script, Shifted(kWinScript, meadow));
  const int next = meadow + kWinStart + 800;  // the battle is decided well within 800 frames
  script.push_back(scenario::Click(next, "Canvas/EndPanel/Victory/NextButton"));
  scenario::Append(script, Escape(next + 60));  // level 2 is up half a second after the click
  script.push_back(scenario::Click(next + 80, "Pause/Pause content/Box/Menu"));
  script.push_back(scenario::Click(next + 160, "Canvas/StartPanel/Campaign"));  // the menu is back after its fade
  const Outcome journey = Play("", -1, script, next + 200, "journey");
  ASSERT_EQ(journey.status, 0) << journey.err;
  EXPECT_EQ(placement_scenario::Logs(journey), std::vector<std::string>{}) << "every click was taken";
  EXPECT_EQ(placement_scenario::ScenesLoaded(journey), (std::vector<std::string>{"Menu", "Meadow", "Meadow", "Menu"}));
  EXPECT_EQ(LoadFrame(journey, "Meadow"), meadow);
  EXPECT_EQ(placement_scenario::EndTriggers(journey), std::vector<std::string>{"victory"});
  EXPECT_EQ(placement_scenario::PrefsWrites(journey), (std::vector<std::string>{"level=0", "level1=1", "level=1"}));
  const std::vector<std::pair<int, std::string>> titles = scenario::Texts(journey.trace, "Canvas/LevelInfo");
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0].second, "Level 1 - Meadow");
  EXPECT_EQ(titles[1].second, "Level 2 - Meadow");
  EXPECT_GT(titles[1].first, next) << "the next level's title comes with the next level";
  EXPECT_EQ(journey.dump.at("scene"), "Menu");
  const std::map<int, bool> back = menu_scenario::LevelButtons(journey.dump);
  ASSERT_GE(back.size(), 3u);
  for (const auto& [index, open] : back) EXPECT_EQ(open, index <= 1) << "back in the menu, level index " << index;

  const auto stored = [&] { return json::parse(scenario::ReadFile(dir / "journey.data/prefs.json")); };
  EXPECT_EQ(stored().at("level"), 1);
  EXPECT_EQ(stored().at("level1"), 1);

  // A later run on the same data folder opens on the menu with level 2 open
  // and every level after it still locked.
  const Outcome later =
      Play("", -1, {scenario::Click(5, "Canvas/StartPanel/Campaign")}, 40, "later", placement_scenario::kAssets, "journey");
  ASSERT_EQ(later.status, 0) << later.err;
  EXPECT_EQ(later.dump.at("scene"), "Menu");
  const std::map<int, bool> buttons = menu_scenario::LevelButtons(later.dump);
  ASSERT_EQ(buttons.size(), placement_scenario::Levels().size());
  ASSERT_GE(buttons.size(), 3u);
  for (const auto& [index, open] : buttons) EXPECT_EQ(open, index <= 1) << "level index " << index;
  EXPECT_EQ(stored().at("level"), 1) << "opening the menu changes no progress";
  EXPECT_EQ(stored().at("level1"), 1);
}

}  // namespace
