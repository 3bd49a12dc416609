// Placement levels played through the linehold binary as a player plays
// them: the grid view opened, troops chosen on the left panel and put on
// grid cells, the battle started; the end panel, the stored progress and the
// next level read from the trace.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "placement/scenarios/PlacementScenarioKit.h"

namespace {

using namespace placement_scenario;

using PlacementBattle = PlacementScenario;

// Each level with one troop of the same kind for every enemy and swordsmen
// for the coins left: the battle is won, the next level is stored and
// unlocked, and the next-level button opens the next level's scene (the end
// screen after the last).
TEST_F(PlacementBattle, AnArmyBoughtWithinTheBudgetWinsAndOpensTheNextLevel) {
  const json levels = Levels();
  const std::map<std::string, int> price = {
      {"Swordsman", 10}, {"Shield bearer", 12}, {"Spearman", 12}, {"Hammer knight", 25}, {"Bowman", 12}};
  for (size_t i = 0; i < levels.size(); ++i) {
    const std::string scene = levels[i].at("scene");
    SCOPED_TRACE("level " + std::to_string(i + 1) + " in " + scene);
    std::vector<std::string> army;
    int coins = levels[i].at("playerCoins");
    for (const json& slot : levels[i].at("units"))
      if (!slot.is_null()) army.push_back(kAnswer.at(slot.get<std::string>()));
    for (const std::string& t : army) coins -= price.at(t);
    ASSERT_GE(coins, 0);
    for (; coins >= 10; coins -= 10) army.push_back("Swordsman");
    ASSERT_LE(army.size(), 64u) << "the army fits the grid";
    int start = 0;
    std::vector<json> script = PlacementScript(army, start);
    const int next = start + 60 * 60;  // every battle is decided within a minute
    script.push_back({{"frame", next}, {"click", "Canvas/EndPanel/Victory/NextButton"}});
    const Outcome r = Play(scene, static_cast<int>(i), script, next + 60, "level" + std::to_string(i));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Logs(r), std::vector<std::string>{}) << "every click was taken";
    EXPECT_EQ(EndTriggers(r), std::vector<std::string>{"victory"});
    const std::string after = std::to_string(i + 1);
    EXPECT_EQ(PrefsWrites(r), (std::vector<std::string>{"level" + after + "=1", "level=" + after}));
    const std::string nextScene = i + 1 < levels.size() ? levels[i + 1].at("scene").get<std::string>() : "End screen";
    EXPECT_EQ(ScenesLoaded(r), (std::vector<std::string>{scene, nextScene}));
  }
}

// A single swordsman against each level's army is beaten; nothing is stored
// and the restart button plays the same level again.
TEST_F(PlacementBattle, ASingleSwordsmanLosesAndTheLevelRestarts) {
  const json levels = Levels();
  for (size_t i = 0; i < levels.size(); ++i) {
    const std::string scene = levels[i].at("scene");
    SCOPED_TRACE("level " + std::to_string(i + 1) + " in " + scene);
    int start = 0;
    std::vector<json> script = PlacementScript({"Swordsman"}, start);
    const int restart = start + 60 * 40;
    script.push_back({{"frame", restart}, {"click", "Canvas/EndPanel/Defeat/RestartButton"}});
    const Outcome r = Play(scene, static_cast<int>(i), script, restart + 30, "level" + std::to_string(i));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Logs(r), std::vector<std::string>{});
    EXPECT_EQ(EndTriggers(r), std::vector<std::string>{"defeat"});
    EXPECT_EQ(PrefsWrites(r), std::vector<std::string>{});
    EXPECT_EQ(ScenesLoaded(r), (std::vector<std::string>{scene, scene}));
  }
}

}  // namespace
