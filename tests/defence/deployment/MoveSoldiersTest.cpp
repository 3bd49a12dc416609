/*
 * Covers strokes drawn during the battle, which place markers but no soldiers and, when the finger
 * lifts, send existing soldiers to the spawn points. Each test first spends the allowance with one
 * or more tactic strokes, because only then does the level reach the battle phase. Idle soldiers
 * are served before fighting ones, and within a group the closest pair goes first.
 */
#include <gtest/gtest.h>

#include "defence/deployment/SpawnManagerFixture.h"

namespace Game::Scripts::test {
namespace {

using lh::TouchPhase;

TEST_F(SpawnManagerTest, BattleStrokeSendsTheClosestPairsFirstAndLeavesSurplusPointsEmpty) {
  Build(5);
  // The extra 0.05 m carries the stroke safely past its fourth 0.5 m spacing, so rounding cannot
  // cost the fifth soldier.
  Stroke({Vec3(-1, 0, 0), Vec3(1.05f, 0, 0)});  // soldiers at x = -1, -0.5, 0, 0.5, 1
  ASSERT_EQ(CurrentLevel().Phase(), LevelPhase::BATTLE);
  const std::vector<OptimizedUnit*> soldiers = Soldiers();
  ASSERT_EQ(soldiers.size(), 5u);

  Touch(TouchPhase::Began, Vec3(0, 0, 3));
  Touch(TouchPhase::Moved, Vec3(1.55f, 0, 3));
  ASSERT_EQ(manager->SpawnPoints().size(), 4u);
  EXPECT_EQ(Soldiers().size(), 5u) << "markers only in battle";
  // Four points and five soldiers: this frame may still add up to five more.
  Touch(TouchPhase::Moved, Vec3(4.05f, 0, 3));
  ASSERT_EQ(manager->SpawnPoints().size(), 9u);
  Touch(TouchPhase::Moved, Vec3(6, 0, 3));
  EXPECT_EQ(manager->SpawnPoints().size(), 9u) << "no point once they outnumber the soldiers";
  EXPECT_EQ(manager->ActiveMarkers().size(), 9u);
  Touch(TouchPhase::Ended, Vec3(6, 0, 3));

  // Pool order: the soldier at -1 first. Equal distances go to the earlier soldier.
  const float expectedX[] = {2, 1.5f, 0, 0.5f, 1};
  // The soldiers at 0, 0.5 and 1 have a point straight ahead, 3 m away, and are paired first. Of
  // the points left, 1.5 is 2 m sideways from the soldier at -0.5 but 2.5 m from the one at -1, so
  // the latter gets x = 2.
  for (std::size_t i = 0; i < soldiers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(soldiers[i]->GetState(), SoldierState::MOVE);
    ExpectNear(NavigationTarget(*soldiers[i]), Vec3(expectedX[i], 0.5f, 3));
  }
  EXPECT_TRUE(manager->SpawnPoints().empty());
  EXPECT_TRUE(manager->ActiveMarkers().empty());
  EXPECT_EQ(line->positionCount(), 0);
}

TEST_F(SpawnManagerTest, IdleSoldiersAreSentBeforeFightingOnes) {
  Build(2);
  Stroke({Vec3(-4, 0, 0)});
  Stroke({Vec3(3, 0, 0)});
  ASSERT_EQ(CurrentLevel().Phase(), LevelPhase::BATTLE);
  lh::GameObject* enemy = w.world.CreateObject("Enemy");
  enemy->SetTag("Enemy");
  enemy->transform().SetPosition(Vec3(3.8f, 0.5f, 0));
  auto* enemyHealth = enemy->AddComponent<Health>();
  enemyHealth->maxHitPoints = 1000;
  enemyHealth->SetCurrentHitPoints(1000);
  w.Step(2);
  const std::vector<OptimizedUnit*> soldiers = Soldiers();
  ASSERT_EQ(soldiers[0]->GetState(), SoldierState::IDLE);
  ASSERT_EQ(soldiers[1]->GetState(), SoldierState::ATTACK);

  // Squared distance is 0.25 + 1 = 1.25 for the fighter and 7.5*7.5 + 1 = 57.25 for the idle
  // soldier, so choosing by distance alone would pick the wrong one.
  Stroke({Vec3(3.5f, 0, 1)});  // one point, right beside the fighting soldier
  EXPECT_EQ(soldiers[0]->GetState(), SoldierState::MOVE) << "the idle soldier far away goes";
  ExpectNear(NavigationTarget(*soldiers[0]), Vec3(3.5f, 0.5f, 1));
  EXPECT_EQ(soldiers[1]->GetState(), SoldierState::ATTACK) << "the fighting one keeps fighting";

  // Two points and one idle soldier: the second point pulls the fighter out.
  soldiers[0]->Enable();
  Stroke({Vec3(-3, 0, 2), Vec3(-2.5f, 0, 2)});
  EXPECT_EQ(soldiers[0]->GetState(), SoldierState::MOVE);
  EXPECT_EQ(soldiers[1]->GetState(), SoldierState::MOVE);
  ExpectNear(NavigationTarget(*soldiers[1]), Vec3(-2.5f, 0.5f, 2));
}

TEST_F(SpawnManagerTest, SoldiersWhoDieWhileTheLineIsDrawnLeaveItsPointsUnassigned) {
  Build(3);
  Stroke({Vec3(-1, 0, 0), Vec3(0.05f, 0, 0)});
  Touch(TouchPhase::Began, Vec3(-1, 0, 3));
  Touch(TouchPhase::Moved, Vec3(0.05f, 0, 3));
  ASSERT_EQ(manager->SpawnPoints().size(), 3u);
  std::vector<OptimizedUnit*> soldiers = Soldiers();
  // The vector taken above keeps the pointer to this soldier, who drops out of Soldiers() here;
  // the last check needs it to see that ending the stroke did not wake him.
  soldiers[1]->OnDeath(*soldiers[1], true);  // back in the pool mid-stroke
  ASSERT_EQ(Soldiers().size(), 2u);
  Touch(TouchPhase::Ended, Vec3(0.05f, 0, 3));
  for (OptimizedUnit* s : Soldiers()) EXPECT_EQ(s->GetState(), SoldierState::MOVE);
  EXPECT_TRUE(manager->SpawnPoints().empty());
  EXPECT_FALSE(soldiers[1]->gameObject().ActiveSelf());
}

}  // namespace
}  // namespace Game::Scripts::test
