// A defence battle in steady state makes no heap allocation: enemies come out
// of their pool in waves, are killed, play out their death and go back, frame
// after frame.
#include <gtest/gtest.h>

#include <vector>

#include "LevelTestKit.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/AllocationCount.h"

namespace Game::Scripts::test {
namespace {

TEST(EnemySpawnerAllocations, DeathsAndReleasesFromThePoolAllocateNothingOnceSettled) {
  if (!lh::test::AllocationCountWorks()) GTEST_SKIP() << "no allocation count under AddressSanitizer";
  lh::PhysicsWorld physics;  // outlives the scene's world
  DefenceScene scene;
  scene.w.world.AddSystem(&physics);
  scene.enemyTemplate.Root().AddComponent<lh::CapsuleCollider>();  // a body made and dropped at each wake and sleep
  scene.AddKingAndCamera();
  scene.AddLevel(0, {{{0, 0, 20}, std::vector<Wave>(300, MakeWave(1, 3, 0.5f))}});
  scene.AddManager();
  scene.w.Step(1, 0.25f);
  Level* level = scene.manager->CurrentLevel();
  ASSERT_NE(level, nullptr);
  EnemySpawner* spawner = level->Spawners()[0].Get();
  int deaths = 0;
  level->OnEnemyDeath.Subscribe([&deaths] { ++deaths; });
  scene.manager->StartBattleIfNeed();
  ASSERT_EQ(level->Phase(), LevelPhase::BATTLE);

  std::vector<OptimizedUnit*> active;
  active.reserve(50);  // the pool's size: the test's own list never grows
  auto frame = [&] {
    spawner->EnemyPool()->GetActiveObjects(active);
    for (OptimizedUnit* enemy : active)
      if (!enemy->health->IsDead()) enemy->health->SetCurrentHitPoints(0);
    scene.w.Step(1, 1.0f / 60);
  };
  for (int i = 0; i < 600; ++i) frame();  // 10 s: three waves out, dying and back in the pool at any time
  const int deathsBefore = deaths;
  {
    lh::test::CountAllocations count;
    for (int i = 0; i < 600; ++i) frame();
    EXPECT_EQ(count.Count(), 0) << "heap allocations in 10 s of settled churn";
  }
  EXPECT_GE(deaths - deathsBefore, 50) << "enemies kept dying and coming back";
  EXPECT_EQ(level->Phase(), LevelPhase::BATTLE);
}

}  // namespace
}  // namespace Game::Scripts::test
