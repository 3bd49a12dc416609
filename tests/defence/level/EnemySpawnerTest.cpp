/*
 * Runs enemy spawners inside a small built-up defence scene and checks what they release, when,
 * and how the level counts it. The first tests instantiate a level directly and look at the pool
 * and at a single wave called for by hand. The later ones share a fixture that lets a manager make
 * the level, starts the battle and then steps frames of a quarter second. Wave release, death
 * effects and returns to the pool happen during those steps, so a check placed before or after a
 * step tests a different moment. Counters subscribed to the level's two death events tell a death
 * that has begun from one that has finished.
 */
#include <gtest/gtest.h>

#include "defence/level/EnemySpawner.h"
#include "defence/level/LevelTestKit.h"

namespace Game::Scripts {
namespace {

using test::DefenceScene;
using test::MakeWave;

// Compares by component with a small tolerance, because spawned positions and directions come out
// of rotations and rarely match to the last bit.
void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5);
  EXPECT_NEAR(a.y, b.y, 1e-5);
  EXPECT_NEAR(a.z, b.z, 1e-5);
}

TEST(EnemySpawner, MakesItsWholePoolAsleepBelowItAtTheFirstRun) {
  DefenceScene scene;
  scene.AddKingAndCamera();
  lh::Template& tmpl = scene.AddLevel(0, {{{4, 0, 4}, {MakeWave(2, 2)}}});
  Level* level = scene.w.world.Instantiate(tmpl.Root())->GetComponent<Level>();
  // The pool is filled when the spawner first runs, not when the level is instantiated, so one
  // frame has to pass before the checks.
  scene.w.Step();
  const EnemySpawner& spawner = *level->Spawners()[0];
  ASSERT_NE(spawner.EnemyPool(), nullptr);
  EXPECT_EQ(spawner.EnemyPool()->Size(), EnemySpawner::kPoolSize);
  EXPECT_EQ(spawner.EnemyPool()->ActiveCount(), 0);
  // Holds only while the spawner has no other children: the pooled enemies are made directly below
  // it.
  EXPECT_EQ(spawner.transform().ChildCount(), EnemySpawner::kPoolSize);
  for (lh::Transform* child : spawner.transform().Children()) {
    EXPECT_FALSE(child->gameObject().ActiveSelf());
    // The unit component must be off as well as its object, so waking an enemy takes both; the
    // next test checks that a released one has both on.
    EXPECT_FALSE(child->gameObject().GetComponent<OptimizedUnit>()->Enabled());
  }
}

TEST(EnemySpawner, AWaveIsABlockCentredOnTheSpawnerFacingTheKing) {
  struct Case {
    const char* what;
    int rows, columns;
    float spacing;
    std::vector<Vec3> positions;
  };
  // Positions are listed in release order, row by row. With the spawner at x 10 and the king at
  // the origin, rows lie along x and columns along z. For 2 rows, 3 columns and spacing 1, the
  // rows stand half a metre either side of the spawner, at 9.5 and 10.5, and the columns at -1, 0
  // and 1, so the block's middle is (10, 0, 0).
  const std::vector<Case> cases = {
      {"2 x 3, spacing 1",
       2,
       3,
       1,
       {{9.5f, 0, -1}, {9.5f, 0, 0}, {9.5f, 0, 1}, {10.5f, 0, -1}, {10.5f, 0, 0}, {10.5f, 0, 1}}},
      {"spacing 0: all on the spawner", 1, 3, 0, {{10, 0, 0}, {10, 0, 0}, {10, 0, 0}}},
      {"no rows", 0, 3, 1, {}},
      {"no columns", 3, 0, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DefenceScene scene;
    scene.AddKingAndCamera();  // the king stands at the origin
    lh::Template& tmpl = scene.AddLevel(0, {{{10, 0, 0}, {MakeWave(c.rows, c.columns)}, c.spacing}});
    Level* level = scene.w.world.Instantiate(tmpl.Root())->GetComponent<Level>();
    scene.w.Step();
    EnemySpawner& spawner = *level->Spawners()[0];
    // Releases the wave directly, so no manager, battle phase or delay is involved.
    spawner.SpawnWave();
    const std::vector<OptimizedUnit*> enemies = DefenceScene::Active(spawner);
    // Fatal on a mismatch, because the loop below uses the same index for both lists.
    ASSERT_EQ(enemies.size(), c.positions.size());
    for (std::size_t i = 0; i < enemies.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectNear(enemies[i]->transform().Position(), c.positions[i]);
      ExpectNear(enemies[i]->transform().Forward(), {-1, 0, 0});  // yaw -90: towards the king
      EXPECT_TRUE(enemies[i]->gameObject().ActiveSelf());
      EXPECT_TRUE(enemies[i]->Enabled());
      EXPECT_FLOAT_EQ(enemies[i]->health->CurrentHitPoints(), 10);
    }
  }
}

// Begin must run first in each test: it makes the scene, and level and spawner point into it. It
// waits one step before reading the current level and subscribing.
class SpawnerBattleTest : public ::testing::Test {
 protected:
  // One level, one spawner with the given waves; the battle starts at once.
  void Begin(std::vector<Wave> waves, float enemyDeathDuration = 0.5f) {
    scene = std::make_unique<DefenceScene>(enemyDeathDuration);
    scene->AddKingAndCamera();
    scene->AddLevel(0, {{{0, 0, 20}, std::move(waves)}});
    scene->AddManager();
    scene->w.Step(1, 0.25f);
    level = scene->manager->CurrentLevel();
    ASSERT_NE(level, nullptr);
    spawner = level->Spawners()[0].Get();
    level->OnEnemyDeathTriggered.Subscribe([this] { ++deathsTriggered; });
    level->OnEnemyDeath.Subscribe([this] { ++deaths; });
  }
  void StartBattle() {
    scene->manager->StartBattleIfNeed();  // allowance 0: spent at once
    ASSERT_EQ(level->Phase(), LevelPhase::BATTLE);
  }
  std::unique_ptr<DefenceScene> scene;
  Level* level = nullptr;
  EnemySpawner* spawner = nullptr;
  int deathsTriggered = 0;
  int deaths = 0;
};

TEST_F(SpawnerBattleTest, WavesGoOnTheGameClockOnePerFrameAtMost) {
  // The third argument is the delay in seconds after the previous wave; the waves hold 1 + 2 + 1 =
  // 4 enemies.
  Begin({MakeWave(1, 1, 0), MakeWave(1, 2, 0), MakeWave(1, 1, 1.0f)});
  // A full second before the battle must not count towards any delay.
  scene->w.Step(4, 0.25f);
  EXPECT_EQ(spawner->NextWaveId(), 0) << "nothing before the battle";
  EXPECT_EQ(level->GetRemainedEnemies(), 4);
  StartBattle();
  std::vector<int> released;
  for (int i = 0; i < 6; ++i) {
    scene->w.Step(1, 0.25f);
    released.push_back(spawner->NextWaveId());
  }
  // Delay 0 goes in the first frame that sees the battle, the next delay 0 in
  // the frame after, and the 1 s wave once a full second has passed since.
  EXPECT_EQ(released, (std::vector<int>{1, 2, 2, 2, 2, 3}));
  EXPECT_EQ(spawner->EnemyPool()->ActiveCount(), 4);
  // Releasing an enemy leaves the total unchanged: it covers those still to come as well as those
  // in the field.
  EXPECT_EQ(level->GetRemainedEnemies(), 4);
}

TEST_F(SpawnerBattleTest, TheClockStopsWithGameTime) {
  Begin({MakeWave(1, 1, 1.0f)});
  StartBattle();
  scene->w.world.SetTimeScale(0);
  // Twenty steps would make 5 s, five times the delay, yet at time scale 0 none of it counts. The
  // four steps afterwards make exactly the 1 s needed.
  scene->w.Step(20, 0.25f);
  EXPECT_EQ(spawner->NextWaveId(), 0);
  scene->w.world.SetTimeScale(1);
  scene->w.Step(4, 0.25f);
  EXPECT_EQ(spawner->NextWaveId(), 1);
}

TEST_F(SpawnerBattleTest, NoWaveIsReleasedWhileTheKingIsDead) {
  Begin({MakeWave(1, 1, 0.5f), MakeWave(1, 1, 0)});
  StartBattle();
  scene->kingUnit->health->SetCurrentHitPoints(0);
  scene->w.StepSeconds(5, 0.25f);
  EXPECT_EQ(spawner->NextWaveId(), 0);
  EXPECT_EQ(level->GetRemainedEnemies(), 2) << "a defeat with waves left can never turn into a victory";
}

TEST_F(SpawnerBattleTest, AnEnemyCountsAsGoneAtZeroHitPointsAndIsReportedTwice) {
  Begin({MakeWave(1, 2, 0)});
  StartBattle();
  scene->w.Step(1, 0.25f);
  std::vector<OptimizedUnit*> enemies = DefenceScene::Active(*spawner);
  ASSERT_EQ(enemies.size(), 2u);
  EXPECT_EQ(level->GetRemainedEnemies(), 2);

  enemies[0]->health->SetCurrentHitPoints(0);
  EXPECT_EQ(level->GetRemainedEnemies(), 1) << "at once, while it is still active in the pool";
  scene->w.Step(1, 0.25f);
  EXPECT_EQ(deathsTriggered, 1);
  EXPECT_EQ(deaths, 0);
  EXPECT_TRUE(enemies[0]->gameObject().ActiveSelf());
  // Two quarter-second frames cover the 0.5 s death effect; only then is the second event raised
  // and the enemy put back to sleep.
  scene->w.StepSeconds(0.5, 0.25f);
  EXPECT_EQ(deaths, 1);
  EXPECT_FALSE(enemies[0]->gameObject().ActiveSelf());
  EXPECT_EQ(spawner->EnemyPool()->ActiveCount(), 1);
  EXPECT_EQ(scene->CameraCue(), AnimatableCamera::BATTLE_START_STATE) << "one enemy still alive: no victory";
}

TEST_F(SpawnerBattleTest, AReloadMakesEnemiesVanishWithoutReportedDeaths) {
  // The second wave's 30 s delay keeps it from coming out during the test, so the active count is
  // that of the first wave alone.
  Begin({MakeWave(1, 3, 0), MakeWave(1, 1, 30)});
  StartBattle();
  scene->w.Step(1, 0.25f);
  ASSERT_EQ(spawner->EnemyPool()->ActiveCount(), 3);
  level->OnLevelReload();
  // Raised inside the reload call itself, with no step between.
  EXPECT_EQ(deathsTriggered, 3);
  // Twice the death duration, long enough for a normal death to have been reported.
  scene->w.StepSeconds(1, 0.25f);
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(spawner->EnemyPool()->ActiveCount(), 0);
}

TEST_F(SpawnerBattleTest, AWaveLargerThanThePoolReleasesWhatThePoolHolds) {
  // 8 x 8 asks for 64 enemies from a pool of 50, so 14 are dropped, and the wave still counts as
  // released.
  Begin({MakeWave(8, 8, 0)});
  StartBattle();
  scene->w.Step(1, 0.25f);
  EXPECT_EQ(spawner->NextWaveId(), 1);
  EXPECT_EQ(spawner->EnemyPool()->ActiveCount(), EnemySpawner::kPoolSize);
  EXPECT_EQ(level->GetRemainedEnemies(), EnemySpawner::kPoolSize) << "the enemies never released are not waited for";
}

}  // namespace
}  // namespace Game::Scripts
