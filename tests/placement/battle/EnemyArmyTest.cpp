/*
 * Checks how EnemyArmy turns a stored level number into a formation of dormant enemies and wakes
 * them when the battle starts. The first two tests cover the pure position arithmetic; the fixture
 * then writes small assets, builds a world with an army in it and steps time. The army's first
 * step loads the level and spawns slot by slot, waiting spawnDelay after each unit, so most checks
 * are about what exists at a given moment. startEnemies may come before, during or after that run,
 * and later tests cover off-grid armies, a wrong asset and the state dump.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/MathExpect.h"
#include "engine/assets/StateDump.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "placement/PlacementKit.h"
#include "placement/battle/EnemyArmy.h"
#include "placement/battle/LevelData.h"

namespace {

// The corner is slot 0 itself, at x + L and z + L. A slot then moves 2 units down in z for its
// number modulo L and 2 down in x for its number divided by L: slot 5 gives 5 / 3 = 1 and 5 % 3 =
// 2, so (-7 − 2, 100, 7 − 4) = (-9, 100, 3).
TEST(EnemyArmyFormation, ThreeByThreeAroundMinusTenZeroFour) {
  const Vec3 army(-10, 0, 4);
  EXPECT_EQ(EnemyArmy::FormationCorner(army, 3), Vec3(-7, 100, 7));
  struct Case {
    int slot;
    Vec3 probe;
  };
  const Case cases[] = {
      {0, {-7, 100, 7}}, {1, {-7, 100, 5}}, {2, {-7, 100, 3}},  {3, {-9, 100, 7}},
      {4, {-9, 100, 5}}, {5, {-9, 100, 3}}, {8, {-11, 100, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(EnemyArmy::SlotProbeOrigin(army, 3, c.slot), c.probe);
  }
  // The army's own height of 55 does not enter the result; the probe starts at y = 100 and looks
  // for the ground from there.
  EXPECT_EQ(EnemyArmy::SlotProbeOrigin(Vec3(-10, 55, 4), 3, 4), Vec3(-9, 100, 5)) << "the height is absolute";
}

TEST(EnemyArmyFormation, EvenWholeCoordinatesOnly) {
  struct Case {
    Vec3 position;
    bool even;
  };
  // Height is free, and zero and negative numbers count as even. There is no tolerance: z = 4.001
  // is refused.
  const Case cases[] = {
      {{-10, 0, 4}, true},  {{-10, 3.5f, 0}, true},  {{-8, 0, -6}, true},       {{-9, 0, 4}, false},
      {{-10, 0, 5}, false}, {{-10.5f, 0, 4}, false}, {{-10, 0, 4.001f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.position));
    EXPECT_EQ(EnemyArmy::OnEvenCoordinates(c.position), c.even);
  }
}

// An army scene: ground, a stored level and the asset's levels.
class EnemyArmyTest : public ::testing::Test {
 protected:
  // The assets are written before a world exists, so a test can still overwrite one of them until
  // it calls MakeArmy or builds its own world. spawnDelay is 0.5, and the levels hold 2, 4, 1 and
  // 1 units, which the timings and counts below depend on.
  void SetUp() override {
    scratch.Write("scenes.json", R"({"scenes": ["Field"]})");
    scratch.Write("scenes/Field.json", R"({"objects": []})");
    scratch.Write("templates/Grunt.json", placement_test::kGruntTemplate);
    scratch.Write("templates/Archer.json",
                  R"({"tag": "Enemy", "components": {"Unit": {"lives": 40, "damage": 4, "attackTag": "Knight"},
                                                     "BoxCollider": {}}})");
    scratch.Write("resources/March.json", R"({"type": "AudioClip"})");
    scratch.Write("resources/Level data.json", R"({
      "type": "LevelData",
      "spawnDelay": 0.5,
      "levels": [
        {"gridSize": 3, "units": ["Grunt", null, null, null, null, null, null, null, "Archer"], "scene": "Field"},
        {"gridSize": 2, "units": ["Grunt", "Grunt", "Archer", "Grunt"], "scene": "Field"},
        {"gridSize": 1, "units": ["Grunt"], "scene": "Field"},
        {"gridSize": 2, "units": ["Grunt", null, null, null], "scene": "Field"}
      ]
    })");
  }

  // A world with ground and the army at E, stored level set; the army's first run is the next step.
  EnemyArmy* MakeArmy(int storedLevel, Vec3 position = Vec3(-10, 0, 4)) {
    p = std::make_unique<placement_test::PlacementWorld>(scratch);
    p->AddGround();
    p->prefs.SetInt("level", storedLevel);
    lh::GameObject* o = p->w.world.CreateObject("Enemy army");
    o->transform().SetPosition(position);
    return o->AddComponent<EnemyArmy>();
  }
  std::vector<lh::GameObject*> Spawned(const EnemyArmy& army) const {
    std::vector<lh::GameObject*> out;
    // An enemy that has been destroyed would appear here as null; its place in the list is kept.
    for (const auto& e : army.SpawnedEnemies()) out.push_back(e.Get());
    return out;
  }

  // Members are destroyed in reverse order, so the world in p goes before the asset files it was
  // built from.
  lh::test::ScratchAssets scratch{"placement_army"};
  std::unique_ptr<placement_test::PlacementWorld> p;
};

TEST_F(EnemyArmyTest, SlotsZeroAndEightSpawnOneSpawnDelayApart) {
  EnemyArmy* army = MakeArmy(0);
  p->w.Step();  // Start: slot 0 at once, then the wait
  ASSERT_EQ(army->SpawnedEnemies().size(), 1u);
  EXPECT_TRUE(army->Spawning());
  // The Grunt comes at 0 seconds, the Archer at 0.5, and the routine ends at 1. The checks stand
  // at about 0.45, 0.55, 0.95 and 1.15 seconds, around those moments.
  p->w.StepSeconds(0.45);
  EXPECT_EQ(army->SpawnedEnemies().size(), 1u) << "empty slots take no time, but the wait does";
  p->w.StepSeconds(0.1);
  ASSERT_EQ(army->SpawnedEnemies().size(), 2u);
  EXPECT_TRUE(army->Spawning()) << "the wait after the last enemy is still to run";
  p->w.StepSeconds(0.4);
  EXPECT_TRUE(army->Spawning());
  p->w.StepSeconds(0.2);
  EXPECT_FALSE(army->Spawning()) << "the routine ends spawnDelay after the second enemy";

  const std::vector<lh::GameObject*> enemies = Spawned(*army);
  EXPECT_EQ(enemies[0]->Name(), "Grunt(Clone)");
  EXPECT_EQ(enemies[1]->Name(), "Archer(Clone)");
  EXPECT_TRUE(VecNear(enemies[0]->transform().Position(), Vec3(-7, 0, 7))) << "on the ground below slot 0";
  EXPECT_TRUE(VecNear(enemies[1]->transform().Position(), Vec3(-11, 0, 3))) << "slot 8";
  for (lh::GameObject* e : enemies) {
    SCOPED_TRACE(e->Name());
    EXPECT_NEAR(e->transform().EulerAngles().y, 90, 1e-3f);
    EXPECT_EQ(e->Tag(), "Enemy") << "dormant enemies keep their tag and count for the battle watch";
    EXPECT_TRUE(e->ActiveInHierarchy());
    EXPECT_FALSE(e->GetComponent<lh::Collider>()->Enabled()) << "dormant";
  }
}

TEST_F(EnemyArmyTest, EnemiesAreListedInSlotOrder) {
  EnemyArmy* army = MakeArmy(1);
  // Four units with 0.5 seconds after each take 2 seconds, so 3 are enough for the routine to end.
  p->w.StepSeconds(3);
  ASSERT_FALSE(army->Spawning());
  const std::vector<lh::GameObject*> enemies = Spawned(*army);
  ASSERT_EQ(enemies.size(), 4u);
  // L = 2, E = (−10, 0, 4): A = (−8, 100, 6).
  const Vec3 expected[] = {{-8, 0, 6}, {-8, 0, 4}, {-10, 0, 6}, {-10, 0, 4}};
  // This is the order of the level's units list, so the Archer belongs to slot 2, where x has
  // moved down by one row.
  const char* names[] = {"Grunt(Clone)", "Grunt(Clone)", "Archer(Clone)", "Grunt(Clone)"};
  for (std::size_t k = 0; k < enemies.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(enemies[k]->Name(), names[k]);
    EXPECT_TRUE(VecNear(enemies[k]->transform().Position(), expected[k]));
  }
}

TEST_F(EnemyArmyTest, NothingIsSpawnedForAnEmptyFormationOrPastTheLastLevel) {
  struct Case {
    const char* what;
    int storedLevel;
  };
  // The asset has levels 0 to 3, so 4 is the first number past the end and 99 is well beyond.
  const Case cases[] = {{"L = 0", 2}, {"the level count: the end screen", 4}, {"far past it", 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Changing the level after MakeArmy still takes effect because the army does not read it until
    // the next step, and because Load hands back the same object the army uses.
    EnemyArmy* army = MakeArmy(c.storedLevel);
    // The loader refuses a formation of no slot; the army still copes with
    // one made in memory.
    LevelData::Load(p->w.world)->levels[2] = EnemyArmyLevel{0, {}, 0, "Field"};
    p->w.StepSeconds(2);
    EXPECT_TRUE(army->SpawnedEnemies().empty());
    EXPECT_FALSE(army->Spawning());
    EXPECT_EQ(army->levelData(), LevelData::Load(p->w.world)) << "the asset is still loaded";
  }
}

TEST_F(EnemyArmyTest, ABelowZeroStoredLevelPlaysTheFirstLevel) {
  EnemyArmy* army = MakeArmy(-4);
  p->w.StepSeconds(2);
  // Level 0 is the only one with two units, so the count alone tells which level was played.
  EXPECT_EQ(army->SpawnedEnemies().size(), 2u) << "level 0's two enemies";
}

TEST_F(EnemyArmyTest, ASlotWithNoGroundBelowStaysEmptyButStillWaits) {
  // Level 3 holds one grunt in slot 0 of a 2 × 2 formation; move the army off the ground.
  EnemyArmy* army = MakeArmy(3, Vec3(-200, 0, 4));
  // A null entry in the units list costs no time, but a unit whose probe finds no ground does: its
  // wait runs out at 0.5 seconds, before the check at about 0.6.
  p->w.Step();
  EXPECT_TRUE(army->SpawnedEnemies().empty());
  EXPECT_TRUE(army->Spawning()) << "the caller waits spawnDelay anyway";
  p->w.StepSeconds(0.6);
  EXPECT_FALSE(army->Spawning());
  EXPECT_TRUE(army->SpawnedEnemies().empty());
}

TEST_F(EnemyArmyTest, StartEnemiesWakesTheArmyAndLateEnemiesWakeAsTheyAppear) {
  EnemyArmy* army = MakeArmy(0);
  p->w.Step();
  ASSERT_EQ(army->SpawnedEnemies().size(), 1u);
  // The object's pointer is taken out of the list, so it stays usable when the list grows by the
  // second enemy.
  lh::GameObject* first = army->SpawnedEnemies()[0].Get();
  EXPECT_FALSE(first->transform().Find("Health")->gameObject().ActiveSelf());

  army->startEnemies();  // the battle starts before the army is complete
  // The flag has to outlive the call: enemies that spawn later look to it to know they must wake
  // at once.
  EXPECT_TRUE(army->EnemiesStarted());
  EXPECT_TRUE(first->GetComponent<lh::Collider>()->Enabled());
  EXPECT_TRUE(first->transform().Find("Health")->gameObject().ActiveSelf());

  p->w.StepSeconds(0.6);
  ASSERT_EQ(army->SpawnedEnemies().size(), 2u);
  EXPECT_TRUE(army->SpawnedEnemies()[1]->GetComponent<lh::Collider>()->Enabled())
      << "a late enemy must not stay dormant, or the battle could never be won";
}

TEST_F(EnemyArmyTest, ADestroyedEnemyIsSkippedWhenTheArmyWakes) {
  EnemyArmy* army = MakeArmy(0);
  p->w.StepSeconds(2);
  ASSERT_EQ(army->SpawnedEnemies().size(), 2u);
  // The list keeps the dead entry, so the Archer remains at index 1 and startEnemies has to pass
  // over an empty reference before reaching it.
  p->w.world.Destroy(army->SpawnedEnemies()[0].Get());
  p->w.Step();
  army->startEnemies();
  EXPECT_FALSE(army->SpawnedEnemies()[0]);
  EXPECT_TRUE(army->SpawnedEnemies()[1]->GetComponent<lh::Collider>()->Enabled());
}

TEST_F(EnemyArmyTest, AnArmyOffTheEvenCoordinatesIsWarnedAbout) {
  std::vector<std::string> warnings;
  const int token = lh::Log::AddSink([&](lh::LogLevel level, std::string_view m) {
    if (level == lh::LogLevel::Warning) warnings.emplace_back(m);
  });
  // The first army stands on an odd x and the second on even coordinates, so exactly one warning
  // proves both the report and the silence.
  MakeArmy(0, Vec3(-9, 0, 4));
  p->w.Step();
  MakeArmy(0, Vec3(-10, 0, 4));
  p->w.Step();
  // The sink writes into a local vector by reference, so it must be removed before that vector
  // goes. It is done ahead of the ASSERT, which would leave the test early on failure.
  lh::Log::RemoveSink(token);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Enemy army"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("even whole numbers"), std::string::npos) << warnings[0];
}

TEST_F(EnemyArmyTest, WithoutTheAssetTheArmyReportsItAndSpawnsNothing) {
  // The file exists but has another type, which the army has to treat like a missing resource.
  // MakeArmy builds the world afterwards and so reads this version.
  scratch.Write("resources/Level data.json", R"({"type": "AudioClip"})");
  std::vector<std::string> errors;
  const int token = lh::Log::AddSink([&](lh::LogLevel level, std::string_view m) {
    if (level == lh::LogLevel::Error) errors.emplace_back(m);
  });
  EnemyArmy* army = MakeArmy(0);
  p->w.Step();
  lh::Log::RemoveSink(token);
  EXPECT_TRUE(army->SpawnedEnemies().empty());
  // Comparing the whole list also rules out a second error following from the first.
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "EnemyArmy on Enemy army: no resource \"Level data\" of type LevelData; no enemy is spawned"}));
}

TEST_F(EnemyArmyTest, AnArmyInASceneFileSpawnsAndShowsInTheDump) {
  scratch.Write("scenes/Field.json", R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": {"BoxCollider": {"size": [60, 1, 60]}}},
    {"name": "Enemy army", "position": [-10, 0, 4], "components": {"EnemyArmy": {}}}
  ]})");
  // MakeArmy is not used because ground and army come from the scene file here. The ground box is
  // 1 high and centred at y = -0.5, so its top is at 0.
  p = std::make_unique<placement_test::PlacementWorld>(scratch);
  p->prefs.SetInt("level", 1);
  p->db->LoadSceneNow(p->w.world, "Field");
  p->w.StepSeconds(3);

  const nlohmann::json dump = lh::DumpWorld(p->w.world);
  const nlohmann::json* army = nullptr;
  int enemies = 0;
  for (const nlohmann::json& o : dump["objects"]) {
    // A path without a slash is a root object; children of an enemy are left out of the count.
    if (o["tag"] == "Enemy" && o["path"].get<std::string>().find('/') == std::string::npos) ++enemies;
    for (const nlohmann::json& c : o["components"])
      if (c["type"] == "EnemyArmy") army = &c;
  }
  ASSERT_NE(army, nullptr);
  EXPECT_EQ(enemies, 4);
  const nlohmann::json& state = (*army)["state"];
  EXPECT_EQ(state["levelData"], "Level data");
  EXPECT_EQ(state["spawning"], false);
  EXPECT_EQ(state["enemiesStarted"], false);
  ASSERT_EQ(state["spawnedEnemies"].size(), 4u);
  EXPECT_EQ(state["spawnedEnemies"][2], "Archer(Clone)");
}

}  // namespace
