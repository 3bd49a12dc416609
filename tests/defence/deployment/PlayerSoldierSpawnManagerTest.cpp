/*
 * Drives the spawn manager through strokes touch by touch and checks what each frame leaves
 * behind. A stroke collects raw points and, at a fixed spacing along them, spawn points; in the
 * tactic phase each of these takes a marker and a soldier from their pools. Lifting the finger
 * clears the stroke and returns the markers, and starts the battle if the allowance is spent.
 * Soldiers go back to their pool through a death sequence or a level load. Fixture tests call
 * Build before any touch, and they ask for Soldiers() again after a step that may change the list.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "defence/deployment/PlayerSoldierSpawnManager.h"
#include "defence/deployment/SpawnManagerFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace Game::Scripts::test {
namespace {

using lh::TouchPhase;

// One effect serves both as the flash at a stroke's end and as the looping celebration on level
// complete, so a test looking for a fresh flash must first stop older ones.
bool IsPlaying(OptimizedUnit& unit) { return unit.victoryEffect->isPlaying(); }

TEST_F(SpawnManagerTest, FirstRunMakesBothPoolsAsleepUnderTheirParents) {
  Build(5);
  EXPECT_EQ(manager->SleepingSoldiers(), PlayerSoldierSpawnManager::POOL_SIZE);
  EXPECT_EQ(manager->SleepingMarkers(), PlayerSoldierSpawnManager::POOL_SIZE);
  lh::Transform* soldiers = manager->transform().Find("soldiersParent");
  lh::Transform* markers = manager->transform().Find("spawnPointsParent");
  ASSERT_NE(soldiers, nullptr);
  ASSERT_NE(markers, nullptr);
  EXPECT_EQ(soldiers->ChildCount(), 50);
  EXPECT_EQ(markers->ChildCount(), 50);
  EXPECT_FALSE(soldiers->GetChild(0)->gameObject().ActiveSelf());
  EXPECT_EQ(soldiers->GetChild(0)->gameObject().Name(), "Soldier(Clone)");
  ASSERT_EQ(manager->SnapAngles().size(), 8u);
  // Eight facings lie 360 / 8 = 45 degrees apart, so index 3 is 3 * 45 = 135.
  EXPECT_NEAR(Quat::Angle(manager->SnapAngles()[3], Quat::Euler(0, 135, 0)), 0, 1e-3);
}

TEST_F(SpawnManagerTest, TacticStrokeLaysSpawnPointsWithMarkersAndInertSoldiers) {
  Build(5);
  Touch(TouchPhase::Began, Vec3(0, 0, 0));
  ASSERT_EQ(manager->SpawnPoints().size(), 1u) << "the first floor point is a spawn point at once";
  ExpectNear(manager->SpawnPoints()[0], Vec3(0, 0.5f, 0));
  ASSERT_EQ(Soldiers().size(), 1u);
  OptimizedUnit& first = *Soldiers()[0];
  ExpectNear(first.transform().Position(), Vec3(0, 0.5f, 0));
  EXPECT_LT(Quat::Angle(first.transform().Rotation(), Quat::Identity()), 0.01f) << "faces away from the king";
  EXPECT_FALSE(first.Enabled()) << "inert until the battle";
  EXPECT_FALSE(first.GetComponent<Soldier>()->IsNormalMaterialActive());
  EXPECT_EQ(first.GetComponent<lh::MeshRenderer>()->sharedMaterial.Get(), &spawnLook);
  EXPECT_EQ(CurrentLevel().SpawnedSoldiers(), 1);

  Touch(TouchPhase::Moved, Vec3(1.25f, 0, 0));  // one frame, two and a half spacings
  ASSERT_EQ(manager->SpawnPoints().size(), 3u);
  ExpectNear(manager->SpawnPoints()[1], Vec3(0.5f, 0.5f, 0));
  ExpectNear(manager->SpawnPoints()[2], Vec3(1, 0.5f, 0));
  ASSERT_EQ(manager->ActiveMarkers().size(), 3u);
  ExpectNear(manager->ActiveMarkers()[2]->transform().Position(), Vec3(1, 0.5f, 0));
  EXPECT_EQ(Soldiers().size(), 3u);
  EXPECT_EQ(CurrentLevel().SpawnedSoldiers(), 3);
  // The line gets one position per accepted touch, not per spawn point: two touches, two
  // positions, although three spawn points exist. Its end is pulled back to x = 1 while Points()
  // keeps the finger's 1.25.
  ASSERT_EQ(line->positionCount(), 2);
  {
    SCOPED_TRACE("the line ends on the newest spawn point");
    ExpectNear(line->GetPosition(1), Vec3(1, 0.5f, 0));
  }
  {
    SCOPED_TRACE("the raw point is kept");
    ExpectNear(manager->Points().back(), Vec3(1.25f, 0.5f, 0));
  }

  // 0.4 m past the spawn point at x = 1 is short of the 0.5 m spacing, so this touch adds a raw
  // point and a line position but no soldier.
  Touch(TouchPhase::Moved, Vec3(1.4f, 0, 0));
  EXPECT_EQ(manager->SpawnPoints().size(), 3u);
  ASSERT_EQ(line->positionCount(), 3);
  {
    SCOPED_TRACE("earlier positions are never rewritten");
    ExpectNear(line->GetPosition(1), Vec3(1, 0.5f, 0));
  }
  ExpectNear(line->GetPosition(2), Vec3(1.4f, 0.5f, 0));

  Touch(TouchPhase::Ended, Vec3(1.4f, 0, 0));
  EXPECT_TRUE(manager->Points().empty());
  EXPECT_TRUE(manager->SpawnPoints().empty());
  EXPECT_TRUE(manager->ActiveMarkers().empty());
  EXPECT_EQ(line->positionCount(), 0);
  EXPECT_EQ(CurrentLevel().Phase(), LevelPhase::TACTIC) << "allowance not spent yet";
  for (OptimizedUnit* s : Soldiers()) {
    EXPECT_TRUE(s->GetComponent<Soldier>()->IsNormalMaterialActive());
    EXPECT_TRUE(IsPlaying(*s)) << "spawn flash";
    EXPECT_FALSE(s->Enabled());
  }
}

TEST_F(SpawnManagerTest, StrokeThatSpendsTheAllowanceStartsTheBattleAndOnlyItsSoldiersFlash) {
  Build(5);
  Stroke({Vec3(-2, 0, 0), Vec3(-1, 0, 0)});  // three soldiers
  ASSERT_EQ(Soldiers().size(), 3u);
  // The first stroke's flashes may still be playing; without stopping them the check at the end
  // could not tell the two strokes apart.
  for (OptimizedUnit* s : Soldiers()) s->victoryEffect->Stop();

  Touch(TouchPhase::Began, Vec3(0, 0, 2));
  // Three metres would hold six more spacings, but three of the five soldiers are already placed.
  // The stroke gets its first point and one more, at x = 0 and 0.5.
  Touch(TouchPhase::Moved, Vec3(3, 0, 2));  // room for two more only
  EXPECT_EQ(manager->SpawnPoints().size(), 2u);
  Touch(TouchPhase::Moved, Vec3(4, 0, 2));
  EXPECT_EQ(manager->Points().size(), 2u) << "no point once the allowance is spent";
  EXPECT_EQ(CurrentLevel().Phase(), LevelPhase::TACTIC) << "the battle waits for the finger to lift";
  Touch(TouchPhase::Ended, Vec3(4, 0, 2));

  EXPECT_EQ(CurrentLevel().SpawnedSoldiers(), 5);
  EXPECT_EQ(CurrentLevel().Phase(), LevelPhase::BATTLE);
  const std::vector<OptimizedUnit*> soldiers = Soldiers();
  ASSERT_EQ(soldiers.size(), 5u);
  for (std::size_t i = 0; i < soldiers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(soldiers[i]->Enabled()) << "woken by the battle start";
    // Soldiers() lists the first stroke's three soldiers ahead of the two new ones, so an index of
    // 3 or more means the ending stroke.
    EXPECT_EQ(IsPlaying(*soldiers[i]), i >= 3) << "only the ending stroke's soldiers flash";
  }
}

TEST_F(SpawnManagerTest, IgnoresTouchesOffTheFloorBeyondReachOverTheUiAndTooClose) {
  Build(5);
  camera->farClipPlane = 30;                 // the stroke's ray reaches as far as the camera draws
  Touch(TouchPhase::Began, Vec3(4, 1, -2));  // the top of the rock, which is no floor
  EXPECT_TRUE(manager->Points().empty());
  Touch(TouchPhase::Moved, Vec3(0, 0, 30));  // floor, but beyond the far plane, 30 m from the camera
  EXPECT_TRUE(manager->Points().empty());

  lh::GameObject* canvas = w.world.CreateObject("Canvas");
  canvas->AddComponent<lh::Canvas>();
  lh::GameObject* panel = w.world.CreateObject("Panel", &canvas->transform());
  auto* rect = panel->AddComponent<lh::RectTransform>();
  rect->anchorMin = rect->anchorMax = Vec2(0, 0);
  rect->pivot = Vec2(0, 0);
  rect->sizeDelta = Vec2(1280, 720);
  panel->AddComponent<lh::Image>();
  Touch(TouchPhase::Moved, Vec3(0, 0, 0));
  EXPECT_TRUE(manager->Points().empty()) << "the finger is over a widget";
  // The panel has to go before the next touches, which would otherwise be ignored as well.
  panel->SetActive(false);

  // Moves of 0.04 m against a minimum of 0.1 m: every third frame adds a point.
  const std::size_t expected[] = {1, 1, 1, 2, 2, 2, 3};
  for (int i = 0; i < 7; ++i) {
    // No touch has been accepted since Began, so the first Moved on clear floor opens the stroke.
    // Distance counts from the last accepted point: 0.12 is accepted after 0, then 0.24 after
    // 0.12, while 0.20 is only 0.08 away and is dropped.
    Touch(TouchPhase::Moved, Vec3(0.04f * static_cast<float>(i), 0, 0));
    EXPECT_EQ(manager->Points().size(), expected[i]) << "frame " << i;
  }
}

TEST_F(SpawnManagerTest, AStrokeWhoseEndFindsNoSpawnPointChangesNothing) {
  Build(5);
  Touch(TouchPhase::Began, Vec3(4, 1, -2));  // rock only
  Touch(TouchPhase::Ended, Vec3(4, 1, -2));
  EXPECT_EQ(CurrentLevel().Phase(), LevelPhase::TACTIC);
  EXPECT_TRUE(Soldiers().empty());
}

TEST_F(SpawnManagerTest, NewSoldiersSnapToTheNearestFacingAwayFromTheKing) {
  Build(5);
  struct Case {
    float yaw;  // facing before snapping: offset 90 minus the direction's angle from +x
    float snapped;
  };
  // The facings are 45 degrees apart, so the switch from 90 to 135 lies at 112.5, between the 112
  // and 113 cases. 340 checks the wrap-around: it is 20 degrees from a full turn and snaps to 0,
  // not to 315.
  const Case cases[] = {{100, 90}, {112, 90}, {113, 135}, {0, 0}, {-20, 0}, {200, 180}, {250, 270}, {340, 0}};
  const Vec3 kingAt = king->transform().Position();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw);
    // Turns a yaw, measured from +z towards +x, into an angle from +x in radians. Yaw 100 becomes
    // -10 degrees, a direction of about (0.985, -0.174) in x and z, mostly +x and slightly back.
    const float direction = (90 - c.yaw) * 0.017453292f;
    const Vec3 position = kingAt + Vec3(3 * std::cos(direction), 0.5f, 3 * std::sin(direction));
    EXPECT_LT(Quat::Angle(manager->SpawnRotation(position), Quat::Euler(0, c.snapped, 0)), 0.01f);
  }
}

TEST(PlayerSoldierSpawnManagerFacings, FewerThanOneSnapAngleKeepsTheExactFacingOneAlwaysFacesZero) {
  for (int angles : {0, -3, 1}) {
    SCOPED_TRACE(angles);
    lh::test::TestWorld w;
    lh::GameObject* king = w.world.CreateObject("King");
    auto* manager = w.world.CreateObject("Spawner")->AddComponent<PlayerSoldierSpawnManager>();
    // The fields are filled in before w.Step(), so the manager already sees them when it first
    // runs. Each angle count gets its own world because the manager is set up anew for it.
    manager->king = king;
    manager->anglesToSnapSpawnedSoldier = angles;
    w.Step();
    const float direction = -10 * 0.017453292f;  // yaw 100
    const Quat rotation = manager->SpawnRotation(Vec3(std::cos(direction), 0, std::sin(direction)));
    EXPECT_LT(Quat::Angle(rotation, Quat::Euler(0, angles == 1 ? 0.0f : 100.0f, 0)), 0.01f);
    EXPECT_EQ(manager->SleepingSoldiers(), 0) << "no soldier template: an empty soldier pool";
  }
}

TEST_F(SpawnManagerTest, AStrokeNeverAsksThePoolsForMoreThanTheyHold) {
  Build(60, 0.2f);  // an allowance beyond the 50 pooled soldiers
  Touch(TouchPhase::Began, Vec3(-5, 0, 0));
  // From -5 to 6 at 0.2 m the stroke asks for 56 points in all; the pools stop it at 50.
  Touch(TouchPhase::Moved, Vec3(6, 0, 0));  // 55 spacings in one frame
  EXPECT_EQ(manager->SpawnPoints().size(), 50u);
  EXPECT_EQ(Soldiers().size(), 50u);
  EXPECT_EQ(manager->SleepingMarkers(), 0);
  EXPECT_EQ(manager->SleepingSoldiers(), 0);
  Touch(TouchPhase::Moved, Vec3(6.5f, 0, 0));
  EXPECT_EQ(manager->SpawnPoints().size(), 50u);
  Touch(TouchPhase::Ended, Vec3(6.5f, 0, 0));
  EXPECT_EQ(manager->SleepingMarkers(), 50) << "markers come back at the stroke's end";
  EXPECT_EQ(CurrentLevel().SpawnedSoldiers(), 50);
  // 50 of 60 soldiers are placed. An empty pool does not count as a spent allowance, so the battle
  // does not start.
  EXPECT_EQ(CurrentLevel().Phase(), LevelPhase::TACTIC);

  // With no soldier left asleep a new stroke does not even start.
  Touch(TouchPhase::Began, Vec3(0, 0, 3));
  Touch(TouchPhase::Moved, Vec3(2, 0, 3));
  EXPECT_TRUE(manager->Points().empty());
  EXPECT_EQ(line->positionCount(), 0);
  Touch(TouchPhase::Ended, Vec3(2, 0, 3));
  EXPECT_EQ(Soldiers().size(), 50u);
}

TEST_F(SpawnManagerTest, KillAllSoldiersSendsThemBackAfterTheirDeathEffect) {
  Build(3);
  Stroke({Vec3(-1, 0, 0), Vec3(0.05f, 0, 0)});
  ASSERT_EQ(CurrentLevel().Phase(), LevelPhase::BATTLE);
  // Dying soldiers are disabled at once but stay in Soldiers() until their sequence ends, so the
  // list alone does not tell who is still fit to act.
  manager->KillAllSoldiers();
  ASSERT_EQ(Soldiers().size(), 3u) << "dying, not yet back";
  for (OptimizedUnit* s : Soldiers()) EXPECT_FALSE(s->Enabled());
  w.StepSeconds(0.25);
  manager->KillAllSoldiers();  // again, while they are dying (defeat, then the next-level button)
  // The clock now stands 0.55 s after the first call but only 0.3 s after the second, and everyone
  // must already be back.
  w.StepSeconds(0.3);
  EXPECT_TRUE(Soldiers().empty());
  EXPECT_EQ(manager->SleepingSoldiers(), 50);

  levelManager->LoadNextLevel();
  w.Step();
  Touch(TouchPhase::Began, Vec3(2, 0, 2));
  ASSERT_EQ(Soldiers().size(), 1u);
  // A sequence lasts at most 0.55 s, as shown above, so one restarted at 0.25 s would end by 0.8
  // s. This wait runs past 1 s and would catch it taking the recycled soldier away.
  w.StepSeconds(0.5);
  EXPECT_EQ(Soldiers().size(), 1u) << "no second death sequence takes the new soldier away";
  EXPECT_TRUE(Soldiers()[0]->gameObject().ActiveSelf());
}

// A load starts the new level with the whole pool asleep, whatever the old
// level's soldiers were doing, and no death sequence of theirs comes back
// later to take a soldier of the new level away.
TEST_F(SpawnManagerTest, ALoadSendsEverySoldierOfTheLevelBeforeBackToThePool) {
  Build(2);
  auto expectAllAsleep = [&] {
    EXPECT_TRUE(Soldiers().empty());
    EXPECT_EQ(manager->SleepingSoldiers(), PlayerSoldierSpawnManager::POOL_SIZE);
    EXPECT_TRUE(manager->SpawnPoints().empty()) << "the old stroke is dropped";
    EXPECT_TRUE(manager->ActiveMarkers().empty());
  };
  auto placeOneAndWait = [&] {
    Stroke({Vec3(-1, 0, 1), Vec3(-0.95f, 0, 1)});
    // Inside a lambda ASSERT_ leaves only the lambda, not the test, and needs it to return void.
    ASSERT_EQ(CurrentLevel().Phase(), LevelPhase::TACTIC);
    ASSERT_EQ(Soldiers().size(), 1u);
    w.StepSeconds(1.5);
    EXPECT_EQ(Soldiers().size(), 1u) << "the new soldier stays";
    for (OptimizedUnit* s : Soldiers()) EXPECT_TRUE(s->gameObject().ActiveSelf());
  };
  {
    SCOPED_TRACE("one soldier fighting, one dying of its wounds, a battle stroke half drawn");
    // 0.55 m holds one 0.5 m spacing, so the stroke places two soldiers and spends the allowance
    // of two.
    Stroke({Vec3(-1, 0, 0), Vec3(-0.45f, 0, 0)});
    ASSERT_EQ(CurrentLevel().Phase(), LevelPhase::BATTLE);
    std::vector<OptimizedUnit*> old = Soldiers();
    ASSERT_EQ(old.size(), 2u);
    old[0]->health->SetCurrentHitPoints(0);  // its own death sequence
    w.Step();
    ASSERT_TRUE(old[0]->IsDeadTriggered());
    Touch(TouchPhase::Began, Vec3(-1, 0, 2));
    ASSERT_FALSE(manager->SpawnPoints().empty());
    // The checks follow without a step in between, so the load itself must empty the field and
    // drop the stroke, not some later frame.
    levelManager->LoadNextLevel();
    expectAllAsleep();
    // The stroke this touch belongs to was dropped by the load, so ending it must neither place a
    // soldier nor spend allowance.
    Touch(TouchPhase::Ended, Vec3(-1, 0, 2));  // lifted in the new level's first frame
    ASSERT_EQ(CurrentLevel().Phase(), LevelPhase::TACTIC);
    EXPECT_TRUE(Soldiers().empty());
    placeOneAndWait();
  }
  {
    SCOPED_TRACE("every soldier killed by the manager, the load right after");
    // This stroke is shorter than one spacing and places a single soldier. Together with the one
    // left by placeOneAndWait above it spends the level's allowance, so this block depends on the
    // one before it.
    Stroke({Vec3(1, 0, 0), Vec3(1.05f, 0, 0)});
    ASSERT_EQ(CurrentLevel().Phase(), LevelPhase::BATTLE);
    manager->KillAllSoldiers();
    // One step gets the death sequences under way without finishing them, so the load meets
    // soldiers who are still dying.
    w.Step();
    levelManager->LoadNextLevel();
    expectAllAsleep();
    w.Step();
    placeOneAndWait();
  }
}

TEST_F(SpawnManagerTest, LevelCompleteMakesEverySoldierCelebrate) {
  Build(2);
  Stroke({Vec3(0, 0, 0), Vec3(0.55f, 0, 0)});
  manager->OnLevelComplete();
  for (OptimizedUnit* s : Soldiers()) {
    EXPECT_EQ(s->GetState(), SoldierState::IDLE);
    EXPECT_TRUE(s->victoryEffect->looping);
    EXPECT_TRUE(IsPlaying(*s));
  }
}

TEST_F(SpawnManagerTest, StrokePointsKeepSoldiersOutOfProps) {
  // The cases need at most 1 + 1 + 5 = 7 spawn points between them, so an allowance of 20 never
  // limits the counts and only the rock and the minimum distance do.
  Build(20);
  // The fixture's rock is a 1 m box centred at (4, 0.5, -2): its side faces x = 3.5 and 4.5.
  struct Case {
    const char* what;
    Vec3 from;  // first touch (taken when clear)
    Vec3 to;    // second touch
    std::size_t points;
  };
  // In the third case both ends are 0.7 m clear of the rock, so only a check along the path can
  // refuse the second touch. In the second case the repeated touch adds nothing because it has not
  // moved.
  const Case cases[] = {
      {"a spot 0.2 m from the rock's side", Vec3(4.7f, 0, -2), Vec3(4.7f, 0, -2), 0},
      {"a spot 0.7 m from it", Vec3(5.2f, 0, -2), Vec3(5.2f, 0, -2), 1},
      {"a move that would run through the rock", Vec3(5.2f, 0, -2), Vec3(2.8f, 0, -2), 1},
      {"a move that passes the rock a metre away", Vec3(5.2f, 0, -0.5f), Vec3(2.8f, 0, -0.5f), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the previous case's stroke without a finger lift; otherwise its points would still be
    // counted, and the first touch would be measured from its last one.
    manager->ResetSpawnLineState();
    Touch(TouchPhase::Moved, c.from);
    Touch(TouchPhase::Moved, c.to);
    EXPECT_EQ(manager->Points().size(), c.points);
  }
}

}  // namespace
}  // namespace Game::Scripts::test
