/*
 * Tests Level without a LevelManager, on instances made from DefenceScene templates. One test
 * covers the load, with its enemy count and its single event; the other walks the allowance up to
 * and past its limit and then calls StartBattle itself, since ShouldStartBattle only answers the
 * question.
 */
#include <gtest/gtest.h>

#include "defence/level/Level.h"
#include "defence/level/LevelTestKit.h"

namespace Game::Scripts {
namespace {

using test::DefenceScene;
using test::MakeWave;
using test::SpawnerSpec;

TEST(Level, CountsTheEnemiesOfItsActiveSpawnersOnceAndAnnouncesTheLoad) {
  struct Case {
    const char* what;
    std::vector<SpawnerSpec> spawners;
    int total;
    std::size_t spawnerCount;
  };
  // The first total is 2 * (3 * 4) + 2 * 5 = 34. A wave of -2 by -3 must count as 0 and not as
  // their product, 6.
  const std::vector<Case> cases = {
      {"two spawners", {{{0, 0, 0}, {MakeWave(3, 4), MakeWave(3, 4)}}, {{5, 0, 0}, {MakeWave(2, 5)}}}, 34, 2},
      {"no spawner", {}, 0, 0},
      {"a spawner below an inactive object is ignored",
       {{{0, 0, 0}, {MakeWave(4, 4)}, 1, /*underInactiveObject=*/true}, {{5, 0, 0}, {MakeWave(1, 2)}}},
       2,
       1},
      {"empty rows or columns field nobody", {{{0, 0, 0}, {MakeWave(0, 5), MakeWave(2, 0), MakeWave(-2, -3)}}}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DefenceScene scene;
    lh::Template& tmpl = scene.AddLevel(3, c.spawners);
    Level* level = scene.w.world.Instantiate(tmpl.Root())->GetComponent<Level>();
    int loads = 0;
    int totalAtLoad = -1;
    // Subscribed between Instantiate and the first step, so the event is not missed. Reading the
    // total inside the handler shows that it is ready when the event is raised.
    level->OnLevelLoad.Subscribe([&] {
      ++loads;
      totalAtLoad = level->TotalEnemiesCount();
    });
    scene.w.Step();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(totalAtLoad, c.total);
    EXPECT_EQ(level->GetRemainedEnemies(), c.total);
    EXPECT_EQ(level->Spawners().size(), c.spawnerCount);
    scene.w.Step(3);
    EXPECT_EQ(loads, 1) << "raised once";
  }
}

TEST(Level, StartsInTacticWithTheDefaultsAndMovesToBattleOnce) {
  DefenceScene scene;
  lh::Template& tmpl = scene.AddLevel(2, {{{0, 0, 0}, {MakeWave(1, 1, 5)}}});
  Level* level = scene.w.world.Instantiate(tmpl.Root())->GetComponent<Level>();
  EXPECT_EQ(level->startKingPosition, Vec3(-0.8f, 0, -3.05f));
  EXPECT_FALSE(level->shouldShowTacticsTutorial);
  EXPECT_EQ(level->Phase(), LevelPhase::TACTIC);
  EXPECT_EQ(level->GetAvailableSoldiersToSpawn(), 2);
  // Moves the game clock to 0.5, so that the spawn time checked at the end differs from a clock
  // still at zero.
  scene.w.Step(1, 0.5f);

  level->UpdateSpawnedSoldiers(1);
  EXPECT_FALSE(level->ShouldStartBattle());
  level->UpdateSpawnedSoldiers(1);
  EXPECT_TRUE(level->ShouldStartBattle());
  EXPECT_EQ(level->GetAvailableSoldiersToSpawn(), 0);
  level->UpdateSpawnedSoldiers(1);
  EXPECT_FALSE(level->ShouldStartBattle()) << "exact equality: past the allowance is no battle";

  level->StartBattle();
  EXPECT_EQ(level->Phase(), LevelPhase::BATTLE);
  EXPECT_FLOAT_EQ(level->Spawners()[0]->LastSpawnTime(), 0.5f) << "the wave clock restarts at the battle start";
}

}  // namespace
}  // namespace Game::Scripts
