// Every level of the shipped "Level data" fought out in its own scene with
// the game's own systems: a sensible army bought within the level's budget
// wins, a single swordsman loses. The troops are placed as the placement
// controller places them (a copy of the troop template on the player's field,
// turned to face the enemy, dormant) and the battle starts as it starts it
// (every placed troop woken, then the enemy army).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/Modes.h"
#include "app/Systems.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "placement/battle/EnemyArmy.h"
#include "placement/battle/UnitDormancy.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const fs::path kAssets = fs::path(LINEHOLD_SOURCE_DIR) / "assets";
constexpr float kFrame = 1.0f / 60.0f;
constexpr double kBattleLimit = 150;  // game seconds: every battle of the game is decided well within this

json LevelData() {
  std::ifstream in(kAssets / "resources/placement/Level data.json");
  return json::parse(in);
}

// What each troop costs on the troop buttons of the placement scenes, and the
// troop that answers each enemy type like for like.
struct TroopPrice {
  const char* troop;
  int cost;
};
const std::map<std::string, TroopPrice> kAnswer = {
    {"Raider", {"Swordsman", 10}},      {"Bulwark", {"Shield bearer", 12}}, {"Pikeman", {"Spearman", 12}},
    {"Brute", {"Hammer knight", 25}},   {"Raider archer", {"Bowman", 12}},
};

// A player's sensible army for a level: one troop of the same kind for each
// enemy, then swordsmen for the coins left.
std::vector<std::string> SensibleArmy(const json& level, int& spent) {
  std::vector<std::string> army;
  spent = 0;
  for (const json& slot : level.at("units")) {
    if (slot.is_null()) continue;
    const TroopPrice& answer = kAnswer.at(slot.get<std::string>());
    army.push_back(answer.troop);
    spent += answer.cost;
  }
  while (spent + 10 <= level.at("playerCoins").get<int>()) {
    army.push_back("Swordsman");
    spent += 10;
  }
  return army;
}

// Front to back: the sturdy troops in front, the archers last.
int Rank(const std::string& troop) {
  if (troop == "Shield bearer" || troop == "Hammer knight") return 0;
  if (troop == "Bowman") return 2;
  return 1;
}

struct Result {
  int knights = 0, enemies = 0;
  double seconds = 0;
};

class PlacementLevelOutcome : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = fs::temp_directory_path() / ("lh_placement_outcome_" + std::to_string(::getpid()));
    app::RegisterAllTypes(types);
  }
  void TearDown() override { fs::remove_all(dataDir); }

  // Plays level `index` in its scene with `army` placed in rows on the
  // player's field (x from 4 toward 18, z across −7 … 7, 2 m apart).
  Result Fight(int index, const std::string& scene, std::vector<std::string> army) {
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    std::ofstream(dataDir / "prefs.json") << json{{"level", index}}.dump();
    app::Options run;
    run.headless = true;
    run.dataDir = dataDir.string();
    lh::AssetDatabase assets(kAssets, types);
    lh::World world(1);
    assets.Attach(world);
    app::Systems systems(world, assets, run, nullptr);
    assets.LoadSceneNow(world, scene);
    lh::GameObject* armyObject = world.Find("Enemy army");
    EXPECT_NE(armyObject, nullptr);
    if (!armyObject) return {};
    EnemyArmy* enemyArmy = armyObject->GetComponent<EnemyArmy>();
    // the whole army stands before the battle starts
    for (int frame = 0; frame < 60 * 10 && (frame < 2 || enemyArmy->Spawning()); ++frame) world.Step(kFrame);

    std::stable_sort(army.begin(), army.end(),
                     [](const std::string& a, const std::string& b) { return Rank(a) < Rank(b); });
    std::vector<lh::GameObject*> placed;
    for (size_t n = 0; n < army.size(); ++n) {
      const float x = -armyObject->transform().Position().x - 6 + 2.0f * static_cast<float>(n / 8);
      const float z = -7 + 2.0f * static_cast<float>(n % 8);
      lh::GameObject* troop = world.Instantiate(assets.LoadTemplate(army[n]).Root(), Vec3(x, 0, z), Quat());
      UnitDormancy::Disable(*troop);
      troop->transform().SetLocalEulerAngles(Vec3(0, -90, 0));
      placed.push_back(troop);
    }
    world.Step(kFrame);
    for (lh::GameObject* troop : placed) UnitDormancy::Enable(*troop);
    enemyArmy->startEnemies();

    Result r;
    const double start = world.time().time;
    auto count = [&](const char* tag) { return static_cast<int>(world.FindGameObjectsWithTag(tag).size()); };
    while (world.time().time - start < kBattleLimit) {
      world.Step(kFrame);
      r.knights = count("Knight");
      r.enemies = count("Enemy");
      if (r.knights == 0 || r.enemies == 0) break;
    }
    r.seconds = world.time().time - start;
    return r;
  }

  lh::TypeRegistry types;
  fs::path dataDir;
};

TEST_F(PlacementLevelOutcome, ASensibleArmyWithinTheBudgetWinsEveryLevel) {
  const json data = LevelData();
  const json& levels = data.at("levels");
  for (size_t i = 0; i < levels.size(); ++i) {
    const std::string scene = levels[i].at("scene");
    SCOPED_TRACE("level " + std::to_string(i + 1) + " in " + scene);
    int spent = 0;
    const std::vector<std::string> army = SensibleArmy(levels[i], spent);
    ASSERT_LE(spent, levels[i].at("playerCoins").get<int>());
    ASSERT_LE(army.size(), 64u) << "the army fits the player's field";
    const Result r = Fight(static_cast<int>(i), scene, army);
    EXPECT_EQ(r.enemies, 0) << "after " << r.seconds << " s: " << r.knights << " of " << army.size()
                            << " troops against " << r.enemies << " enemies";
    EXPECT_GT(r.knights, 0);
  }
}

TEST_F(PlacementLevelOutcome, ASingleSwordsmanLosesEveryLevel) {
  const json data = LevelData();
  const json& levels = data.at("levels");
  for (size_t i = 0; i < levels.size(); ++i) {
    const std::string scene = levels[i].at("scene");
    SCOPED_TRACE("level " + std::to_string(i + 1) + " in " + scene);
    const Result r = Fight(static_cast<int>(i), scene, {"Swordsman"});
    EXPECT_EQ(r.knights, 0) << "after " << r.seconds << " s";
    EXPECT_GT(r.enemies, 0);
  }
}

}  // namespace
