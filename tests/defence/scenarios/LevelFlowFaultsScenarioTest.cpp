// The level flow where it used to go wrong, played through the linehold
// binary: a victory announced again during the load wait, enemies hunting
// fallen soldiers after a defeat, and the level reached surviving a restart of
// the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ScenarioKit.h"

namespace {

using namespace scenario;

const fs::path kDefeatScript = kSource / "tests/scenarios/defence_level1_defeat.jsonl";
const char* kLevel1Enemies = "Level1(Clone)/Spawner1/Enemy(Clone)";

// Level 1's line in front of the king (5 soldiers), a second after the load.
std::vector<json> Level1Line() { return Stroke(Line(-2.05, 0.45, 1.45), 60); }

std::vector<std::string> Labels(const Outcome& r) {
  std::vector<std::string> shown;
  for (const auto& [frame, text] : Texts(r.trace, "Canvas/LevelProgress/CurrentLevel/Label")) shown.push_back(text);
  return shown;
}

using LevelFlowFaults = DefenceScenario;

// Level 1 is won while an enemy is still in its death puff; the player
// presses the next-level button at once and keeps tapping where it was.
TEST_F(LevelFlowFaults, AWonLevelIsNotWonAgainWhileTheNextLevelLoads) {
  // A narrow guard arc: the last two enemies die about half a second apart.
  const std::vector<json> arc = Stroke(GuardArc(ReadLevel("Level1"), 80), 60);
  Outcome won = Play(arc, 700, "won");
  const auto victory = FirstHud(won.hud, "Victory");
  ASSERT_TRUE(victory.has_value());
  const int press = *victory + 1;
  Outcome atPress = Play(arc, press, "at-press");
  ASSERT_FALSE(ObjectsAt(atPress.dump, kLevel1Enemies, true).empty()) << "an enemy is still dying at the press";

  std::vector<json> script = arc;
  for (int frame = press; frame < press + 120; frame += 15) script.push_back(Click(frame, "Canvas/NextLevelButton"));
  Outcome r = Play(script, press + 300, "next");
  EXPECT_EQ(Collapse(StateNames(r.hud)),
            (std::vector<std::string>{"PlaceHumans", "StartBattle", "Victory", "PlaceHumans"}));
  EXPECT_EQ(LastHud(r.hud, "Victory"), victory) << "announced once";
  EXPECT_EQ(Labels(r), std::vector<std::string>{"2"}) << "no level skipped";
  const json& manager = Component(r.dump, "LevelManager", "LevelManager")["state"];
  EXPECT_EQ(manager["CurrentLevel"], "Level2(Clone)");
  EXPECT_EQ(manager["visibleLevel"], 2);
  EXPECT_EQ(manager["nextLevelId"], 2);
  EXPECT_EQ(Component(r.dump, "PlayerSoldierSpawnManager", "PlayerSoldierSpawnManager")["state"]["soldiersPool"],
            (json{{"size", 50}, {"active", 0}}))
      << "level 2 starts with the whole soldier pool";
}

// A last stand of our own: one soldier behind a frail king that does not hit
// back, one enemy. The enemy kills the king; the soldier, reaching 3 m, kills
// the enemy during the king's death puff, and the enemy's own puff ends after
// the defeat has been announced.
TEST_F(LevelFlowFaults, ALostLevelStaysLostWhenTheLastEnemyFallsAfterTheKing) {
  const fs::path assets = AssetsWithLevels({"LastStand"});
  auto edit = [](const fs::path& file, const std::function<void(json&)>& change) {
    json doc = json::parse(ReadFile(file));
    change(doc);
    std::ofstream(file) << doc.dump(2);
  };
  edit(assets / "templates/units/King.json", [](json& d) {
    d["components"]["Health"]["maxHitPoints"] = 30;
    d["components"]["OptimizedUnit"]["damage"] = 0;
  });
  edit(assets / "templates/units/Soldier.json", [](json& d) {
    d["components"]["OptimizedUnit"]["damage"] = 20;
    d["components"]["OptimizedUnit"]["attackRange"] = 3;
  });
  std::ofstream(assets / "resources/defence/waves/Wave 1x1 after 0s.json")
      << R"({"type": "Wave", "enemiesInRow": 1, "enemiesInColumn": 1, "spawnDelay": 0})";
  std::ofstream(assets / "templates/levels/LastStand.json") << R"({
  "components": {"Level": {"maxAvailableSoldiers": 1}},
  "children": [{"name": "Spawner1", "position": [0, 0, 13], "components": {"EnemySpawner": {
    "enemyPrefab": "Enemy", "distanceBetweenEnemies": 1.2, "waves": ["Wave 1x1 after 0s"]}}}]
})";
  const std::vector<json> script = Stroke({{-0.8, -4.55}}, 60);
  const char* enemy = "LastStand(Clone)/Spawner1/Enemy(Clone)";

  Outcome r = Play(script, 1200, "last-stand", assets);
  EXPECT_EQ(Collapse(StateNames(r.hud)), (std::vector<std::string>{"PlaceHumans", "StartBattle", "Loose"}));
  EXPECT_FALSE(LastHud(r.hud, "Victory").has_value()) << "no victory after the defeat";
  const json& manager = Component(r.dump, "LevelManager", "LevelManager")["state"];
  EXPECT_EQ(manager["outcome"], "DEFEAT");
  EXPECT_TRUE(ObjectsAt(r.dump, enemy, true).empty()) << "the enemy is back in its pool";
  EXPECT_FALSE(r.dump["prefs"].contains("defenceLevel")) << "a lost level stores no progress";

  const auto defeat = FirstHud(r.hud, "Loose");
  ASSERT_TRUE(defeat.has_value());
  Outcome atDefeat = Play(script, *defeat, "at-defeat", assets);
  const auto dying = ObjectsAt(atDefeat.dump, enemy, true);
  ASSERT_EQ(dying.size(), 1u) << "the enemy is still in its death puff when the defeat comes";
  EXPECT_TRUE(FindComponent(*dying[0], "OptimizedUnit")->at("state")["isDeadTriggered"].get<bool>());
}

// The king falls alone; the enemies that killed it celebrate and go on
// celebrating while the soldiers' death puffs end and they sleep in the pool.
TEST_F(LevelFlowFaults, EnemiesCelebrateADefeatWithoutHuntingTheFallenSoldiers) {
  Outcome lost = PlayFile(kDefeatScript, 1100, "lost");
  const auto defeat = FirstHud(lost.hud, "Loose");
  ASSERT_TRUE(defeat.has_value());
  ASSERT_LT(*defeat + 150, 1100);

  std::vector<int> afterDefeat;
  for (const auto& [frame, value] : AnimatorValues(lost.trace, kLevel1Enemies))
    if (frame > *defeat) afterDefeat.push_back(value);
  EXPECT_TRUE(afterDefeat.empty()) << "an enemy left its celebration " << afterDefeat.size() << " times";

  const auto enemies = ObjectsAt(lost.dump, kLevel1Enemies, true);
  ASSERT_FALSE(enemies.empty()) << "the winners are still on the field";
  for (const json* enemy : enemies) {
    const json& unit = FindComponent(*enemy, "OptimizedUnit")->at("state");
    EXPECT_EQ(unit["stateMachine"], "IDLE");
    EXPECT_TRUE(unit["attackTarget"].is_null()) << unit["attackTarget"];
  }
  // The soldiers' hit points as the defeat left them: nobody drains the sleeping pool.
  auto hitPoints = [](const json& dump) {
    std::vector<double> all;
    for (const json* soldier : ObjectsAt(dump, kSoldiers, false))
      all.push_back(FindComponent(*soldier, "Health")->at("state")["CurrentHitPoints"].get<double>());
    std::sort(all.begin(), all.end());
    return all;
  };
  Outcome atDefeat = PlayFile(kDefeatScript, *defeat, "at-defeat");
  EXPECT_EQ(hitPoints(lost.dump), hitPoints(atDefeat.dump));
}

TEST_F(LevelFlowFaults, TheLevelReachedIsStoredAndTheNextStartResumesThere) {
  const fs::path player = dir / "player";
  Outcome first = Play(Level1Line(), 700, "first", kSource / "assets", player);
  ASSERT_TRUE(FirstHud(first.hud, "Victory").has_value());
  EXPECT_EQ(first.dump["prefs"]["defenceLevel"], 2) << "stored at the victory, before any press";
  bool traced = false;
  for (const json& e : first.trace) traced |= e.at("event") == "prefs" && e.value("key", "") == "defenceLevel";
  EXPECT_TRUE(traced);

  Outcome again = Play({}, 60, "again", kSource / "assets", player);
  const json& manager = Component(again.dump, "LevelManager", "LevelManager")["state"];
  EXPECT_EQ(manager["CurrentLevel"], "Level2(Clone)");
  EXPECT_EQ(manager["visibleLevel"], 2);
  EXPECT_EQ(manager["nextLevelId"], 2);
  EXPECT_EQ(FindObject(again.dump, "Level1(Clone)"), nullptr);
  EXPECT_EQ(Labels(again), std::vector<std::string>{"2"}) << "the shown number continues";
  EXPECT_EQ(Texts(again.trace, "Canvas/AvailableSoldiersToSpawn/Value").back().second, "8");
  for (const auto& [frame, value] : AnimatorValues(again.trace, "Canvas/TutorialHand"))
    EXPECT_NE(value, 1) << "level 2 has no tutorial; frame " << frame;
}

TEST_F(LevelFlowFaults, AStoredLevelOutOfRangeOrOfTheWrongKindNeverBreaksTheStart) {
  struct Case {
    const char* what;
    std::string stored;  // the JSON value of "defenceLevel" in prefs.json
    std::string level;
    int visibleLevel;
    bool warned;
  };
  const std::vector<Case> cases = {
      {"negative", "-3", "Level1(Clone)", 1, true},
      {"zero", "0", "Level1(Clone)", 1, true},
      {"a float", "2.5", "Level1(Clone)", 1, true},
      {"past the ten templates: the cycle goes on", "12", "Level2(Clone)", 12, false},
      {"the largest int", std::to_string(INT_MAX), "Level7(Clone)", INT_MAX, false},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const fs::path data = dir / ("stored" + std::to_string(i));
    fs::create_directories(data);
    const std::string text = R"({"defenceLevel": )" + c.stored + R"(, "level": 4})";
    std::ofstream(data / "prefs.json") << text;
    Outcome r = Play({}, 30, "stored" + std::to_string(i), kSource / "assets", data);
    const json& manager = Component(r.dump, "LevelManager", "LevelManager")["state"];
    EXPECT_EQ(manager["CurrentLevel"], c.level);
    EXPECT_EQ(manager["visibleLevel"], c.visibleLevel);
    bool warned = false;
    for (const json& e : r.trace)
      warned |= e.at("event") == "log" && e.value("level", "") == "warning" &&
                e.value("message", "").find("\"defenceLevel\"") != std::string::npos &&
                e.value("message", "").find("prefs.json") != std::string::npos;
    EXPECT_EQ(warned, c.warned) << r.err;
    EXPECT_EQ(r.dump["prefs"]["level"], 4) << "other stored values are left alone";
    EXPECT_EQ(r.dump["prefs"]["defenceLevel"], json::parse(c.stored)) << "kept as it was until the next victory";
  }
}

}  // namespace
