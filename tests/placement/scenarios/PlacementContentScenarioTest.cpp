// The placement content as the game ships it, played through the linehold
// binary: every level of "Level data" opened in its own scene from a stored
// "level", the army it spawns, the scenes' fixed parts, and the end screen.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/BinaryRun.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using lh::test::kBinary;
using lh::test::kAssets;
using lh::test::ReadFile;
using lh::test::Quote;
using lh::test::FindObject;
using lh::test::FindComponent;


json LevelData() { return json::parse(ReadFile(kAssets / "resources/placement/Level data.json")); }

struct Outcome {
  int status = -1;
  std::string out, err;
  json dump;
  std::vector<json> trace;
};

class PlacementContent : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir = fs::temp_directory_path() / ("lh_placement_content_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  // Runs the binary with `args`; a stored "level" of `level` unless it is negative.
  Outcome Linehold(const std::vector<std::string>& args, const std::string& tag, int level = -1,
               const std::vector<json>& script = {}) {
    const fs::path data = dir / (tag + ".data");
    fs::create_directories(data);
    if (level >= 0) std::ofstream(data / "prefs.json") << json{{"level", level}}.dump();
    std::vector<std::string> all = {kBinary.string()};
    all.insert(all.end(), args.begin(), args.end());
    if (!script.empty()) {
      std::ofstream in(dir / (tag + ".jsonl"));
      for (const json& line : script) in << line.dump() << "\n";
      all.insert(all.end(), {"--input", (dir / (tag + ".jsonl")).string()});
    }
    all.insert(all.end(), {"--data-dir", data.string(), "--dump-state", (dir / (tag + ".json")).string(), "--trace",
                           (dir / (tag + ".trace")).string()});
    std::string command;
    for (const std::string& a : all) command += Quote(a) + " ";
    command += ">" + Quote((dir / (tag + ".out")).string()) + " 2>" + Quote((dir / (tag + ".err")).string());
    const int raw = std::system(command.c_str());
    Outcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(dir / (tag + ".out"));
    r.err = ReadFile(dir / (tag + ".err"));
    const std::string dump = ReadFile(dir / (tag + ".json"));
    r.dump = dump.empty() ? json::object({{"objects", json::array()}}) : json::parse(dump);
    std::istringstream lines(ReadFile(dir / (tag + ".trace")));
    for (std::string line; std::getline(lines, line);) r.trace.push_back(json::parse(line));
    return r;
  }

  fs::path dir;
};

TEST_F(PlacementContent, TheAssetCheckIsClean) {
  const Outcome r = Linehold({"--check-assets", "--assets", kAssets.string()}, "check");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("problem"), std::string::npos) << r.out;
}

// The level list itself: enough levels over enough scenes, budgets that rise,
// levels of one scene played one after another, and every scene listed after
// the level menu.
TEST_F(PlacementContent, LevelsRiseInBudgetAndKeepTheirScenesTogether) {
  const json data = LevelData();
  const json& levels = data.at("levels");
  ASSERT_GE(levels.size(), 15u);
  const json scenes = json::parse(ReadFile(kAssets / "scenes.json")).at("scenes");
  ASSERT_FALSE(scenes.empty());
  EXPECT_EQ(scenes[0], "Menu") << "the level menu stays the first scene";
  std::vector<std::string> order;  // scenes in the order the levels first reach them
  for (size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE("level index " + std::to_string(i));
    const std::string scene = levels[i].at("scene");
    EXPECT_NE(std::find(scenes.begin(), scenes.end(), scene), scenes.end()) << scene << " is not in the scene list";
    if (order.empty() || order.back() != scene) {
      EXPECT_EQ(std::find(order.begin(), order.end(), scene), order.end())
          << scene << " comes back after another scene: its levels are not together";
      order.push_back(scene);
    }
    if (i > 0) {
      EXPECT_GT(levels[i].at("playerCoins").get<int>(), levels[i - 1].at("playerCoins").get<int>());
    }
  }
  EXPECT_GE(order.size(), 3u);
  EXPECT_NE(std::find(scenes.begin(), scenes.end(), "End screen"), scenes.end());
}

// Every level opened from its stored index in its own scene, headless: the
// army spawns exactly the level's formation, slot by slot, each enemy on the
// ground below its slot (Enemy army at x, z: slot (i, j) at x + L − 2i,
// z + L − 2j), turned to face the player's side and dormant.
TEST_F(PlacementContent, EveryLevelSpawnsItsFormationInItsScene) {
  const json data = LevelData();
  const json& levels = data.at("levels");
  const double spawnDelay = data.at("spawnDelay").get<double>();
  for (size_t index = 0; index < levels.size(); ++index) {
    const json& level = levels[index];
    const std::string scene = level.at("scene");
    SCOPED_TRACE("level index " + std::to_string(index) + " in " + scene);
    const int L = level.at("gridSize");
    const json& units = level.at("units");
    ASSERT_EQ(units.size(), static_cast<size_t>(L * L));
    int filled = 0;
    for (const json& u : units) filled += u.is_null() ? 0 : 1;
    // every enemy spawned, with a second to spare
    const int frames = static_cast<int>(std::ceil(filled * spawnDelay * 60)) + 60;
    const Outcome r = Linehold({"--headless", "--scene", scene, "--frames", std::to_string(frames), "--assets",
                            kAssets.string()},
                           "level" + std::to_string(index), static_cast<int>(index));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("rror"), std::string::npos) << r.err;

    const json* army = FindObject(r.dump, "Enemy army");
    ASSERT_NE(army, nullptr);
    const double ax = army->at("position")[0], az = army->at("position")[2];
    EXPECT_TRUE(std::fmod(ax, 2.0) == 0 && std::fmod(az, 2.0) == 0 && ax < 0) << "the army stands at " << ax << ", " << az;

    // expected: slot positions by template name
    std::multiset<std::string> expected, spawned;
    for (int k = 0; k < L * L; ++k) {
      if (units[k].is_null()) continue;
      const int i = k / L, j = k % L;
      std::ostringstream key;
      key << units[k].get<std::string>() << "(Clone) @ " << ax + L - 2 * i << ", " << az + L - 2 * j;
      expected.insert(key.str());
    }
    for (const json& o : r.dump.at("objects")) {
      if (o.at("tag") != "Enemy") continue;
      const json& p = o.at("position");
      std::ostringstream key;
      key << o.at("name").get<std::string>() << " @ " << std::round(p[0].get<double>()) << ", "
          << std::round(p[2].get<double>());
      spawned.insert(key.str());
      EXPECT_NEAR(p[1].get<double>(), 0.0, 0.05) << o.at("path") << " stands on the ground";
      EXPECT_NEAR(o.at("eulerAngles")[1].get<double>(), 90.0, 0.01) << o.at("path");
      const json* unit = FindComponent(o, "Unit");
      ASSERT_NE(unit, nullptr) << o.at("path");
      EXPECT_FALSE(unit->at("enabled").get<bool>()) << o.at("path") << " is dormant";
      EXPECT_EQ(unit->at("fields").at("attackTag"), "Knight");
    }
    EXPECT_EQ(spawned, expected);
    const json* enemyArmy = FindComponent(*army, "EnemyArmy");
    ASSERT_NE(enemyArmy, nullptr);
    EXPECT_EQ(enemyArmy->at("state").at("spawnedEnemies").size(), static_cast<size_t>(filled));
  }
}

// What every placement scene must hold for the game to play it.
TEST_F(PlacementContent, EveryPlacementSceneHasItsFixedParts) {
  std::set<std::string> scenes;
  const json data = LevelData();
  for (const json& level : data.at("levels")) scenes.insert(level.at("scene").get<std::string>());
  for (const std::string& scene : scenes) {
    SCOPED_TRACE(scene);
    const Outcome r = Linehold({"--headless", "--scene", scene, "--frames", "1", "--assets", kAssets.string()}, scene, 0);
    ASSERT_EQ(r.status, 0) << r.err;
    int armies = 0, walkAreas = 0, cameras = 0, grounds = 0;
    for (const json& o : r.dump.at("objects")) {
      if (FindComponent(o, "EnemyArmy")) ++armies;
      if (FindComponent(o, "WalkArea")) ++walkAreas;
      if (o.at("tag") == "MainCamera" && FindComponent(o, "Camera")) ++cameras;
      if (o.at("tag") == "Battle ground") {
        ++grounds;
        EXPECT_NE(FindComponent(o, "BoxCollider"), nullptr) << "the battleground needs a collider";
      }
    }
    EXPECT_EQ(armies, 1);
    EXPECT_GE(walkAreas, 1);
    EXPECT_EQ(cameras, 1);
    EXPECT_GE(grounds, 1);

    // the placement controller, every panel and control it drives wired, the
    // five troops on their buttons, and the five game speeds
    int controllers = 0;
    for (const json& o : r.dump.at("objects")) {
      const json* placement = FindComponent(o, "CharacterPlacement");
      if (!placement) continue;
      ++controllers;
      for (const auto& [field, value] : placement->at("fields").items()) {
        EXPECT_FALSE(value.is_null()) << "CharacterPlacement." << field << " is not set";
      }
      std::vector<std::string> troops;
      for (const json& t : placement->at("fields").at("troops")) troops.push_back(t.at("deployableTroops"));
      EXPECT_EQ(troops, (std::vector<std::string>{"Swordsman", "Shield bearer", "Spearman", "Hammer knight", "Bowman"}));
      const json* speed = FindObject(r.dump, placement->at("fields").at("speedSetting").get<std::string>());
      ASSERT_NE(speed, nullptr);
      EXPECT_EQ(FindComponent(*speed, "Dropdown")->at("fields").at("options").size(), 5u);
      EXPECT_EQ(placement->at("state").at("coins"), LevelData().at("levels")[0].at("playerCoins"));

      // The map tab is a live view of the field from straight above: a
      // picture in the panel fed by an orthographic camera looking down that
      // is not the main camera.
      const json* map = FindObject(r.dump, placement->at("fields").at("topDownMapPanel").get<std::string>() + "/Map");
      ASSERT_NE(map, nullptr);
      const json* picture = FindComponent(*map, "RawImage");
      ASSERT_NE(picture, nullptr);
      const json texture = picture->at("fields").at("texture");
      ASSERT_TRUE(texture.is_string());
      int mapCameras = 0;
      for (const json& o : r.dump.at("objects")) {
        const json* camera = FindComponent(o, "Camera");
        if (!camera || camera->at("fields").at("targetTexture") != texture) continue;
        ++mapCameras;
        EXPECT_NE(o.at("tag"), "MainCamera");
        EXPECT_EQ(camera->at("fields").at("orthographic"), true);
        EXPECT_NEAR(o.at("eulerAngles")[0].get<double>(), 90.0, 1e-3) << "the map camera looks straight down";
      }
      EXPECT_EQ(mapCameras, 1);
    }
    EXPECT_EQ(controllers, 1);
  }
}

// Troops put on three cells and cleared: every coin comes back, no troop is
// left, and the camera shakes.
TEST_F(PlacementContent, ClearingTheFieldRefundsEveryTroopAndShakesTheCamera) {
  const std::vector<json> script = {{{"frame", 60}, {"click", "Canvas/Buttons/GridButton"}},
                                    {{"frame", 90}, {"click", "Canvas/GridView/Cells/0"}},
                                    {{"frame", 91}, {"click", "Canvas/LeftPanel/Characters/3"}},
                                    {{"frame", 92}, {"click", "Canvas/GridView/Cells/1"}},
                                    {{"frame", 93}, {"click", "Canvas/GridView/Cells/9"}},
                                    {{"frame", 100}, {"click", "Canvas/Buttons/Clear"}}};
  const Outcome r = Linehold({"--headless", "--scene", "Meadow", "--frames", "110", "--assets", kAssets.string()},
                             "clear", 1, script);
  ASSERT_EQ(r.status, 0) << r.err;
  const int budget = LevelData().at("levels")[1].at("playerCoins");
  std::vector<std::string> coins, shakes;
  for (const json& e : r.trace) {
    if (e.at("event") == "text" && e.value("path", "") == "Canvas/Buttons/Coins/Amount") coins.push_back(e.at("text"));
    if (e.at("event") == "animator" && e.value("path", "") == "Camera rig") shakes.push_back(e.at("parameter"));
  }
  // a swordsman (10), two hammer knights (25 each), then back in placing order
  const std::vector<std::string> expected = {std::to_string(budget), std::to_string(budget - 10),
                                             std::to_string(budget - 35), std::to_string(budget - 60),
                                             std::to_string(budget - 50), std::to_string(budget - 25),
                                             std::to_string(budget)};
  EXPECT_EQ(coins, expected);
  EXPECT_EQ(shakes, std::vector<std::string>{"shake"});
  for (const json& o : r.dump.at("objects")) EXPECT_NE(o.at("tag"), "Knight") << o.at("path");
}

// The end screen's button leads to the first scene of the scene list, after
// the half-second fade.
TEST_F(PlacementContent, TheEndScreenButtonLoadsTheFirstScene) {
  const Outcome r = Linehold({"--headless", "--scene", "End screen", "--frames", "45", "--assets", kAssets.string()}, "end",
                         15, {{{"frame", 2}, {"click", "Canvas/MenuButton"}}});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> loaded;
  for (const json& e : r.trace)
    if (e.at("event") == "scene_loaded") loaded.push_back(e.at("scene"));
  const std::string first = json::parse(ReadFile(kAssets / "scenes.json")).at("scenes")[0];
  EXPECT_EQ(loaded, (std::vector<std::string>{"End screen", first}));
}

}  // namespace
