// The binary's asset check on a copy of the game's assets with the defence
// content broken the ways a level designer would break it: each problem is
// one located line, the status is 1, and the game refuses to start on a
// scene the check rejects.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/BinaryRun.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using lh::test::kBinary;
using lh::test::kSource;
using lh::test::ReadFile;
using lh::test::Quote;


std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class CheckAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / ("lh_check_" + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(kSource / "assets", dir / "assets", fs::copy_options::recursive);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  struct Result {
    int status = -1;
    std::string out, err;
  };
  Result Run(const std::string& args) {
    const std::string command = Quote(kBinary.string()) + " --assets " + Quote((dir / "assets").string()) + " " + args +
                                " >" + Quote((dir / "out.txt").string()) + " 2>" + Quote((dir / "err.txt").string());
    const int raw = std::system(command.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(dir / "out.txt");
    r.err = ReadFile(dir / "err.txt");
    return r;
  }

  json ReadJson(const std::string& file) { return json::parse(ReadFile(dir / "assets" / file)); }
  void WriteJson(const std::string& file, const json& doc) { std::ofstream(dir / "assets" / file) << doc.dump(2); }
  // The assets folder put back as `pristine` holds it, with one value changed:
  // `file`'s value at `pointer` set to `value`.
  void AssetsWithOneValue(const fs::path& pristine, const std::string& file, const std::string& pointer,
                          const json& value) {
    fs::remove_all(dir / "assets");
    fs::copy(pristine, dir / "assets", fs::copy_options::recursive);
    json doc = ReadJson(file);
    ASSERT_TRUE(doc.contains(json::json_pointer(pointer))) << pointer;
    doc[json::json_pointer(pointer)] = value;
    WriteJson(file, doc);
  }

  // Sets the defence scene's spawn point spacing; returns the JSON pointer of the value.
  std::string SetSpawnPointDistance(double spacing) {
    json scene = ReadJson("scenes/Defence.json");
    json& objects = scene.at("objects");
    for (std::size_t i = 0; i < objects.size(); ++i) {
      if (!objects[i].contains("components") || !objects[i]["components"].contains("PlayerSoldierSpawnManager"))
        continue;
      json& components = objects[i]["components"];
      components["PlayerSoldierSpawnManager"]["spawnPointDistance"] = spacing;
      WriteJson("scenes/Defence.json", scene);
      return "/objects/" + std::to_string(i) + "/components/PlayerSoldierSpawnManager/spawnPointDistance";
    }
    ADD_FAILURE() << "no PlayerSoldierSpawnManager in the defence scene";
    return {};
  }

  fs::path dir;
};

TEST_F(CheckAssets, RejectsDefenceContentThatCanNeverBeWonOrPlaced) {
  // Level 2's only spawner switched off; a level with no spawner; waves of no enemy.
  json level2 = ReadJson("templates/levels/Level2.json");
  level2["children"][0]["active"] = false;
  WriteJson("templates/levels/Level2.json", level2);
  WriteJson("templates/levels/Empty.json", json::parse(R"({"components": {"Level": {"maxAvailableSoldiers": 3}}})"));
  json level3 = ReadJson("templates/levels/Level3.json");
  for (json& child : level3["children"])
    if (child.contains("components") && child["components"].contains("EnemySpawner"))
      child["components"]["EnemySpawner"]["waves"] = json::array();
  WriteJson("templates/levels/Level3.json", level3);
  const std::string spacing = SetSpawnPointDistance(0);

  const Result r = Run("--check-assets");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(Lines(r.out),
            (std::vector<std::string>{
                "assets/scenes/Defence.json: " + spacing + ": expected a number greater than 0",
                "assets/templates/levels/Empty.json: /components/Level: the level has no enemy spawner; it can never "
                "be won",
                "assets/templates/levels/Level2.json: /children/0/active: every enemy spawner of the level is "
                "switched off; it can never be won",
                "assets/templates/levels/Level3.json: /children/0/components/EnemySpawner/waves: no wave of the "
                "level's spawners holds an enemy; it can never be won",
                "4 problems in the assets"}));
}

// The spacing is checked where the scene is loaded, too: the game stops with
// the check's message instead of playing with a spacing it made up.
TEST_F(CheckAssets, GameRefusesASceneWithoutSpawnPointSpacing) {
  const std::string spacing = SetSpawnPointDistance(-0.5);
  const Result r = Run("--headless --scene Defence --frames 1 --data-dir " + Quote((dir / "data").string()));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "linehold: assets/scenes/Defence.json: " + spacing + ": expected a number greater than 0\n");
}

// Numbers that would hang the game or exhaust its memory (a crowd update
// that never returns, a particle pool of a billion, a navigation grid whose
// size overflows) are refused where they are written, by the check and by
// the game alike, before anything is sized from them.
TEST_F(CheckAssets, NumbersOutOfRangeAreRefusedWithTheirPlace) {
  struct Case {
    const char* what;
    std::string file;
    std::string pointer;
    json value;
    std::string message;
  };
  const std::string wave = "resources/defence/waves/Wave 2x2 after 0s.json";
  const Case cases[] = {
      {"an agent radius the crowd never finishes with", "templates/units/Enemy.json",
       "/components/NavMeshAgent/radius", 1e5, "expected a number from 0 to 10"},
      {"a particle pool of a billion", "templates/effects/SpawnFlash.json", "/components/ParticleEffect/maxParticles",
       1000000000, "expected an integer from 0 to 10000"},
      {"a hundred million facings", "scenes/Defence.json",
       "/objects/7/components/PlayerSoldierSpawnManager/anglesToSnapSpawnedSoldier", 100000000,
       "expected an integer from 1 to 360"},
      {"no facing at all", "scenes/Defence.json",
       "/objects/7/components/PlayerSoldierSpawnManager/anglesToSnapSpawnedSoldier", 0,
       "expected an integer from 1 to 360"},
      {"ground beyond the edge of the world", "scenes/Defence.json", "/objects/2/position/2", 3e38,
       "expected a number from -100000 to 100000"},
      {"ground scaled by the most negative int", "scenes/Defence.json", "/objects/2/scale/0", -2147483648.0,
       "expected a number from -1000 to 1000"},
      {"a column count of INT_MIN", wave, "/enemiesInColumn", -2147483648LL, "expected an integer from 0 to 100"},
      {"rows by columns past any pool", wave, "/enemiesInRow", 1000000, "expected an integer from 0 to 100"},
      {"a spacing past its upper bound keeps saying it must be above 0", "scenes/Defence.json",
       "/objects/7/components/PlayerSoldierSpawnManager/spawnPointDistance", 1e6,
       "expected a number greater than 0 and at most 100"},
  };
  const fs::path pristine = dir / "pristine";
  fs::copy(dir / "assets", pristine, fs::copy_options::recursive);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(AssetsWithOneValue(pristine, c.file, c.pointer, c.value));
    const std::string line = "assets/" + c.file + ": " + c.pointer + ": " + c.message;

    // The first line; what fails with it (a unit whose effect did not load) may follow.
    const Result check = Run("--check-assets");
    EXPECT_EQ(check.status, 1) << check.out;
    const std::vector<std::string> lines = Lines(check.out);
    ASSERT_GE(lines.size(), 2u) << check.out;
    EXPECT_EQ(lines.front(), line);

    const Result game = Run("--headless --scene Defence --frames 1 --data-dir " + Quote((dir / "data").string()));
    EXPECT_EQ(game.status, 1) << game.err;
    EXPECT_EQ(game.err, "linehold: " + line + "\n");
  }
}

// Placement content that would hang a level's opening or start, overflow the
// coin or grid sums, or give a level won at the Start click: the check and a
// game run on a placement scene refuse it with the same located line.
TEST_F(CheckAssets, PlacementContentThatWouldHangOverflowOrPlayItselfIsRefused) {
  struct Case {
    const char* what;
    std::string file;
    std::string pointer;
    json value;
    std::string message;
  };
  const std::string data = "resources/placement/Level data.json";
  const std::string raider = "templates/placement/enemies/Raider.json";
  const std::string swordsman = "templates/placement/troops/Swordsman.json";
  const std::string cost = "/objects/8/components/CharacterPlacement/troops/0/troopCosts";
  const Case cases[] = {
      {"a field of 400 by 400 cells", data, "/gridSize", 200, "expected an integer from 2 to 64"},
      {"a field of one cell per half", data, "/gridSize", 1, "expected an integer from 2 to 64"},
      {"a formation whose spawn loop never ends", data, "/levels/0/gridSize", 2147483647,
       "expected an integer from 1 to 32"},
      {"a formation of 100 by 100", data, "/levels/0/gridSize", 100, "expected an integer from 1 to 32"},
      {"an army of the player's troops", data, "/levels/0/units/0", "Swordsman",
       "\"Swordsman\" is tagged \"Knight\", not \"Enemy\": the army fields enemies, never the player's troops"},
      {"an army of a prop", data, "/levels/0/units/0", "Pine", "template \"Pine\" has no Unit on its root"},
      {"an army of nobody", data, "/levels/0/units", json::array({nullptr, nullptr, nullptr, nullptr}),
       "the formation holds no enemy; the level would be won at the Start click"},
      {"negative coins", data, "/levels/0/playerCoins", -5, "expected an integer from 0 to 1000000"},
      {"coins at the top of an int", data, "/levels/0/playerCoins", 2147483647, "expected an integer from 0 to 1000000"},
      {"no place range", data, "/placeRange", 0, "expected an integer from 1 to 100000"},
      {"a troop cost that pays the player", "scenes/Meadow.json", cost, -10, "expected an integer from 1 to 100000"},
      {"a troop cost of INT_MIN", "scenes/Meadow.json", cost, -2147483648LL, "expected an integer from 1 to 100000"},
      {"a troop of no lives", swordsman, "/components/Unit/lives", 0, "expected a number from 1 to 1000000"},
      {"an enemy of no lives", raider, "/components/Unit/lives", 0, "expected a number from 1 to 1000000"},
      {"an enemy that heals", raider, "/components/Unit/damage", -3, "expected a number greater than 0"},
      {"an attack tag that matches nobody", raider, "/components/Unit/attackTag", "Knights",
       "a unit attacks \"Enemy\" or \"Knight\"; \"Knights\" matches nobody"},
  };
  const fs::path pristine = dir / "pristine";
  fs::copy(dir / "assets", pristine, fs::copy_options::recursive);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(AssetsWithOneValue(pristine, c.file, c.pointer, c.value));
    const std::string line = "assets/" + c.file + ": " + c.pointer + ": " + c.message;

    const Result check = Run("--check-assets");
    EXPECT_EQ(check.status, 1) << check.out;
    const std::vector<std::string> lines = Lines(check.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << check.out;

    const Result game = Run("--headless --scene Meadow --frames 1 --data-dir " + Quote((dir / "data").string()));
    EXPECT_EQ(game.status, 1) << game.err;
    EXPECT_EQ(game.err, "linehold: " + line + "\n");
  }
}

// What the game refuses when it starts or binds is refused by the check too.
TEST_F(CheckAssets, FindsWhatTheGameRefusesOnlyWhenItStarts) {
  struct Case {
    const char* what;
    std::string file;
    std::string pointer;
    json value;
    std::string line;
  };
  const std::string banner = "resources/defence/animation/HudBanner.json";
  const Case cases[] = {
      {"an animator controller whose default state is missing", banner, "/defaultState", "Gone",
       "assets/" + banner + ": /defaultState: no state named \"Gone\""},
      {"an animator controller condition on a missing parameter", banner, "/transitions/0/conditions/0/parameter",
       "Mood", "assets/" + banner + ": /transitions/0/conditions/0/parameter: no parameter named \"Mood\""},
      {"a defence game of no level", "scenes/Defence.json", "/objects/8/components/LevelManager/levels",
       json::array(), "assets/scenes/Defence.json: /objects/8/components/LevelManager/levels: expected at least one "
                      "element"},
      // Scenes that the list no longer holds are named where they are used, too.
      {"an empty scene list", "scenes.json", "/scenes", json::array(), "assets/scenes.json: the scene list is empty"},
  };
  const fs::path pristine = dir / "pristine";
  fs::copy(dir / "assets", pristine, fs::copy_options::recursive);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(AssetsWithOneValue(pristine, c.file, c.pointer, c.value));

    const Result check = Run("--check-assets");
    EXPECT_EQ(check.status, 1) << check.out;
    const std::vector<std::string> lines = Lines(check.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << check.out;
  }
}

}  // namespace
