/*
 * Drives units through whole frames of a test world and checks what they do to their target, their
 * own parts and the scene. A test builds units from a UnitSpec, lets the first step initialise
 * them, then changes lives, positions or targets by hand and steps again to see the reaction.
 * Enemies that must not fight back are given the attack tag "Nobody", which no unit here is tagged
 * with. The second fixture adds a physics world and a ground box, so that units without a target
 * can draw points to wander to.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UnitKit.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "placement/battle/LevelData.h"
#include "placement/units/Unit.h"
#include "placement/units/WalkArea.h"
#include "support/TestWorld.h"

namespace {

using placement_test::Attacking;
using placement_test::Enemy;
using placement_test::Knight;
using placement_test::kStep;
using placement_test::MakeUnit;
using placement_test::UnitClips;
using placement_test::UnitSpec;

class UnitTest : public ::testing::Test {
 protected:
  // Each frame lasts exactly one physics step, so the drain figures below can be worked out as
  // frames times 0.02 times damage.
  void Step(int frames = 1) { w.Step(frames, kStep); }
  lh::test::TestWorld w;
  UnitClips clips;
};

// The expected values come from the unit's own set-up: the slider's maximum of 100 from the lives
// it starts with, and the default stopping distance from the reach of 2.5.
TEST_F(UnitTest, InitialisationFindsItsPartsAndHidesTheHealthBar) {
  UnitSpec s = Knight({0, 0, 0});
  s.reach = 2.5f;
  s.dust = true;
  Unit* unit = MakeUnit(w.world, s);
  Step();
  EXPECT_TRUE(unit->IsInitialized());
  EXPECT_FALSE(unit->HealthObject()->ActiveSelf());
  ASSERT_NE(unit->HealthbarObject(), nullptr);
  EXPECT_FLOAT_EQ(unit->HealthbarObject()->GetComponent<lh::Slider>()->maxValue, 100);
  EXPECT_FLOAT_EQ(unit->DefaultStoppingDistance(), 2.5f);
  EXPECT_EQ(unit->MaxAlliesPerEnemy(), 1);
}

TEST_F(UnitTest, AUnitWithLivesBelowOneDiesOnceLeavesItsRagdollAndIsGoneAtTheEndOfTheFrame) {
  struct Case {
    float lives;
    bool dies;
  };
  // The limit is strict: exactly 1 survives, while 0.99 already dies although it is still above
  // zero.
  const Case cases[] = {{1.0f, false}, {0.99f, true}, {0.0f, true}, {-5.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lives);
    lh::test::TestWorld t;
    lh::GameObject* ragdoll = t.world.CreateObject("Ragdoll");  // stands in for the template
    UnitSpec s = Knight({3, 0, 4});
    s.lives = c.lives;
    Unit* unit = MakeUnit(t.world, s);
    unit->transform().SetEulerAngles(Vec3(0, 90, 0));
    unit->ragdoll.root = ragdoll;
    int deaths = 0;
    // The default callback is kept and called from inside the replacement, because it takes the
    // unit out of the scene. A replacement that left it out would count the death but keep the
    // object.
    const Unit::DeathCallback defaultDeath = unit->OnDeath;
    unit->OnDeath = [&](Unit& dying) {
      ++deaths;
      EXPECT_TRUE(dying.isDead);
      defaultDeath(dying);
    };
    // The reference turns false once the unit is destroyed, so the outcome can be read without
    // touching the raw pointer, which dangles by then.
    const lh::Ref<Unit> ref(unit);
    // Three frames rather than one, so that a second call of the callback would show up in the
    // count.
    t.Step(3, kStep);
    EXPECT_EQ(static_cast<bool>(ref), !c.dies);
    EXPECT_EQ(deaths, c.dies ? 1 : 0);
    lh::GameObject* copy = t.world.Find("Ragdoll(Clone)");
    ASSERT_EQ(copy != nullptr, c.dies);
    if (copy) {
      // The copy takes over the place and the turn of the dying unit. It has no parent, so
      // destroying the unit does not take it along.
      EXPECT_EQ(copy->transform().Position(), Vec3(3, 0, 4));
      EXPECT_NEAR(copy->transform().EulerAngles().y, 90, 1e-3);
      EXPECT_EQ(copy->transform().Parent(), nullptr);
    }
  }
}

TEST_F(UnitTest, TheBodyCountFallsInTheFrameOfTheDeath) {
  UnitSpec s = Enemy({0, 0, 0});
  s.lives = 0.5f;
  MakeUnit(w.world, s);
  MakeUnit(w.world, Enemy({5, 0, 0}));
  // One step is enough: of the two enemies, the one with 0.5 lives has already left the tag lookup
  // when the frame ends.
  Step();
  EXPECT_EQ(w.world.FindGameObjectsWithTag("Enemy").size(), 1u);
}

// A troop with reach 1.5 and damage 10 beside an enemy.
TEST_F(UnitTest, WithinReachItFacesTheTargetAndDrainsItEveryPhysicsStep) {
  UnitSpec s = Knight({0, 0, 0});
  s.clips = &clips;
  Unit* knight = MakeUnit(w.world, s);
  // On the flat the distance is 1.5, which equals the reach, so the 0.7 of height alone keeps the
  // enemy out.
  UnitSpec e = Enemy({0, 0.7f, 1.5f});  // 3D distance 1.66: out of reach
  e.attackTag = "Nobody";
  Unit* enemy = MakeUnit(w.world, e);
  Step();
  EXPECT_EQ(knight->currentTarget.Get(), &enemy->gameObject());
  EXPECT_FALSE(Attacking(*knight)) << "height counts in the reach";
  EXPECT_FLOAT_EQ(enemy->lives, 100);

  enemy->transform().SetPosition(Vec3(-1.5f, 0.3f, 0));  // 1.53: still out
  Step();
  EXPECT_FALSE(Attacking(*knight));
  enemy->transform().SetPosition(Vec3(-1.5f, 0, 0));  // exactly at reach
  // All five steps drain, the first included: 5 * 0.02 * 10 = 1, which leaves 99 lives.
  Step(5);
  EXPECT_TRUE(Attacking(*knight));
  EXPECT_NEAR(enemy->lives, 100 - 5 * 0.02f * 10, 1e-4);
  EXPECT_NEAR(knight->transform().Forward().x, -1, 1e-5) << "turned about the vertical towards the target";
  EXPECT_EQ(knight->GetComponent<lh::AudioSource>()->clip.Get(), &clips.attack);

  // The drain is per physics step, whatever the frame: a frame of two steps drains twice.
  const float before = enemy->lives;
  // One frame twice as long runs two physics steps, so 2 * 0.02 * 10 = 0.4 is lost.
  w.Step(1, 2 * kStep);
  EXPECT_NEAR(enemy->lives, before - 2 * 0.02f * 10, 1e-4);
}

TEST_F(UnitTest, ATargetThatWalksOutOfReachIsFollowedAndAttackedAgainWhenBack) {
  UnitSpec s = Knight({0, 0, 0});
  s.clips = &clips;
  Unit* knight = MakeUnit(w.world, s);
  UnitSpec e = Enemy({1, 0, 0});
  e.attackTag = "Nobody";
  Unit* enemy = MakeUnit(w.world, e);
  lh::AudioSource* source = knight->GetComponent<lh::AudioSource>();
  Step(2);
  ASSERT_TRUE(Attacking(*knight));
  const int plays = source->playCount();

  // Six units away is far beyond the reach of 1.5, so the next step has to drop the attack and
  // change to the running clip.
  enemy->transform().SetPosition(Vec3(0, 0, 6));
  Step();
  EXPECT_FALSE(Attacking(*knight));
  EXPECT_EQ(source->clip.Get(), &clips.run);
  EXPECT_EQ(source->playCount(), plays + 1);
  const float livesOut = enemy->lives;
  Step(3);
  EXPECT_FLOAT_EQ(enemy->lives, livesOut) << "no damage out of reach";
  EXPECT_EQ(source->playCount(), plays + 1) << "the running clip is not restarted every step";

  enemy->transform().SetPosition(Vec3(0, 0, 1.2f));
  Step();
  EXPECT_TRUE(Attacking(*knight));
  EXPECT_EQ(source->clip.Get(), &clips.attack);
  EXPECT_NEAR(knight->transform().Forward().z, 1, 1e-5);
  // The step that finds the target back in reach drains it at once, by 0.02 * 10 = 0.2.
  EXPECT_NEAR(enemy->lives, livesOut - 0.02f * 10, 1e-4);
}

TEST_F(UnitTest, ItKeepsItsTargetUntilTheTargetIsGoneAndDrainsOneThatIsAlreadyDying) {
  Unit* knight = MakeUnit(w.world, Knight({0, 0, 0}));
  UnitSpec e = Enemy({5, 0, 0});
  e.attackTag = "Nobody";
  Unit* first = MakeUnit(w.world, e);
  Step();
  ASSERT_EQ(knight->currentTarget.Get(), &first->gameObject());
  // The same spec is used again for an enemy at distance 1, while the current target stands at 5.
  e.position = Vec3(1, 0, 0);
  Unit* closer = MakeUnit(w.world, e);
  Step();
  EXPECT_EQ(knight->currentTarget.Get(), &first->gameObject()) << "never swaps for a closer one";

  // The distance is now about 1.41, inside the reach of 1.5, so the knight can drain the enemy
  // while it dies.
  first->transform().SetPosition(Vec3(1, 0, 1));
  first->OnDeath = [](Unit&) {};  // stays in the scene while dying
  first->lives = 0.5f;
  Step(2);
  EXPECT_TRUE(first->isDead);
  EXPECT_EQ(knight->currentTarget.Get(), &first->gameObject());
  EXPECT_LT(first->lives, 0.5f) << "still drained while dying";

  // Destroying the object clears the knight's reference to it, and only then does a new search
  // pick the closer enemy.
  w.world.Destroy(&first->gameObject());
  Step(2);
  EXPECT_EQ(knight->currentTarget.Get(), &closer->gameObject());
}

TEST_F(UnitTest, HurtUnitsShowTheirHealthBarFacingAwayFromTheCamera) {
  lh::GameObject* cameraObject = w.world.CreateObject("Camera");
  cameraObject->SetTag(lh::Camera::kMainCameraTag);
  cameraObject->AddComponent<lh::Camera>();
  cameraObject->transform().SetPosition(Vec3(0, 10, -10));
  UnitSpec s = Knight({4, 0, 0});
  // Hurt is measured against the lives the unit was initialised with, so 20 counts as full here
  // and 19.5 is enough to show the bar.
  s.lives = 20;
  s.attackTag = "Nobody";
  Unit* unit = MakeUnit(w.world, s);
  Step(2);
  EXPECT_FALSE(unit->HealthObject()->ActiveSelf()) << "unhurt: hidden";
  unit->lives = 19.5f;
  Step();
  lh::GameObject* bar = unit->HealthObject();
  EXPECT_TRUE(bar->ActiveSelf());
  EXPECT_FLOAT_EQ(unit->HealthbarObject()->GetComponent<lh::Slider>()->Value(), 19.5f);
  // The bar looks at the camera's mirror image through the unit.
  const Vec3 mirror = unit->transform().Position() * 2.0f - cameraObject->transform().Position();
  // With the unit at (4, 0, 0) and the camera at (0, 10, -10), the mirror point is (8, -10, 10).
  // The direction starts from the bar's own position, which need not be that of the unit.
  const Vec3 away = (mirror - bar->transform().Position()).Normalized();
  const Vec3 forward = bar->transform().Forward();
  EXPECT_NEAR(forward.x, away.x, 1e-4);
  EXPECT_NEAR(forward.y, away.y, 1e-4);
  EXPECT_NEAR(forward.z, away.z, 1e-4);
}

TEST_F(UnitTest, DustRunsWhileTheUnitIsNotAttacking) {
  UnitSpec s = Knight({0, 0, 0});
  s.dust = true;
  Unit* knight = MakeUnit(w.world, s);
  lh::ParticleEffect* dust =
      knight->transform().Find(Unit::kDustChild)->gameObject().GetComponent<lh::ParticleEffect>();
  // A looping effect does not run out by itself, so when it is found stopped later, the attack is
  // the reason.
  dust->looping = true;
  Step();
  EXPECT_TRUE(dust->isPlaying()) << "no target: running about";
  UnitSpec e = Enemy({1, 0, 0});
  e.attackTag = "Nobody";
  MakeUnit(w.world, e);
  Step(2);
  ASSERT_TRUE(Attacking(*knight));
  EXPECT_FALSE(dust->isPlaying());
}

// The dormant and woken states of Disable and Enable.
TEST_F(UnitTest, DisableMakesTheUnitDormantAndEnableWakesItAgain) {
  LevelData levelData;
  levelData.spreadUnits = true;
  UnitSpec s = Knight({0, 0, 0});
  s.dust = true;
  s.clips = &clips;
  Unit* unit = MakeUnit(w.world, s);
  unit->levelData.resource = &levelData;
  // The sparks hang below the health child, two levels under the unit, to show that Disable and
  // Enable reach effects deeper than the direct children.
  lh::GameObject* sparks =
      w.world.CreateObject("Sparks", &unit->transform().Find(Unit::kHealthChild)->gameObject().transform());
  sparks->AddComponent<lh::ParticleEffect>();
  lh::GameObject& root = unit->gameObject();

  // Called before any step has run, so Disable itself has to do the initialisation and read the
  // spread setting from the level data.
  unit->Disable();
  EXPECT_TRUE(unit->IsInitialized()) << "Disable sets the unit up when nothing has yet";
  EXPECT_TRUE(unit->spread);
  EXPECT_FALSE(unit->Enabled());
  EXPECT_FALSE(root.GetComponent<lh::NavMeshAgent>()->Enabled());
  EXPECT_FALSE(root.GetComponent<lh::Collider>()->Enabled());
  EXPECT_FALSE(unit->HealthObject()->ActiveSelf());
  EXPECT_FALSE(root.transform().Find(Unit::kDustChild)->gameObject().ActiveSelf());
  EXPECT_FALSE(sparks->ActiveSelf());
  EXPECT_FALSE(root.GetComponent<lh::Animator>()->GetBool(Unit::kStart));
  EXPECT_TRUE(root.ActiveSelf()) << "still counted by its tag";
  Step(5);
  EXPECT_FALSE(unit->Started()) << "a dormant unit does nothing";

  // Both values are set while the unit is dormant. Enable has to clear the death mark, and the
  // next initialisation has to take 80 instead of 100 as the full lives.
  unit->lives = 80;
  unit->isDead = true;
  unit->Enable();
  EXPECT_FALSE(unit->isDead);
  EXPECT_TRUE(unit->Enabled());
  EXPECT_TRUE(root.GetComponent<lh::NavMeshAgent>()->Enabled());
  EXPECT_TRUE(root.GetComponent<lh::Collider>()->Enabled());
  EXPECT_TRUE(root.GetComponent<lh::AudioSource>()->isPlaying());
  // Enable switches the bar on along with the other parts. It stays visible until the
  // initialisation in the next step hides it.
  EXPECT_TRUE(unit->HealthObject()->ActiveSelf());
  EXPECT_TRUE(root.transform().Find(Unit::kDustChild)->gameObject().ActiveSelf());
  EXPECT_TRUE(sparks->ActiveSelf());
  EXPECT_TRUE(root.GetComponent<lh::Animator>()->GetBool(Unit::kStart));

  // The first enabled step initialises again: health bar hidden until hurt,
  // 80 counts as unhurt now.
  Step();
  EXPECT_TRUE(unit->Started());
  EXPECT_FALSE(unit->HealthObject()->ActiveSelf());
  EXPECT_TRUE(unit->spread) << "a melee troop keeps the level's spread";
}

// Disable overwrites the unit's spread in both directions, first from true to false and then back
// to true. The second call works on a unit that is already dormant.
TEST_F(UnitTest, DormancyTakesSpreadFromTheLevelDataEveryTime) {
  LevelData levelData;
  Unit* unit = MakeUnit(w.world, Knight({0, 0, 0}));
  unit->levelData.resource = &levelData;
  unit->spread = true;
  unit->Disable();
  EXPECT_FALSE(unit->spread);
  levelData.spreadUnits = true;
  unit->Disable();
  EXPECT_TRUE(unit->spread);
}

// --- wandering, on real physics ---------------------------------------------------

class UnitWanderTest : public ::testing::Test {
 protected:
  UnitWanderTest() {
    w.world.AddSystem(&physics);
    lh::GameObject* ground = w.world.CreateObject("Ground");
    ground->SetTag("Battle ground");
    // The box is 1 high and centred at -0.5, so its top face lies at y = 0, the height expected of
    // wander goals.
    ground->transform().SetPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<lh::BoxCollider>()->size = Vec3(60, 1, 60);
  }
  WalkArea* AddWalkArea(Vec3 center, Vec3 size) {
    WalkArea* a = w.world.CreateObject("Walk area")->AddComponent<WalkArea>();
    a->center = center;
    a->area = size;
    return a;
  }
  // Declared before the world, so it is destroyed after it: the world holds the address of this
  // system.
  lh::PhysicsWorld physics;
  lh::test::TestWorld w;
};

TEST_F(UnitWanderTest, WithoutATargetItPicksGroundPointsInsideTheFirstWalkArea) {
  // This area spans x from 6 to 14 and z from -13 to -7, which are the bounds checked on the goal
  // below.
  AddWalkArea(Vec3(10, 0, -10), Vec3(8, 4, 6));
  AddWalkArea(Vec3(-20, 0, 20), Vec3(2, 4, 2));  // a second one is never used
  UnitSpec s = Knight({10, 0, -10});
  // The reach lies above the wandering limit of 2, so both the lowering and the later return to
  // 3.5 can be seen.
  s.reach = 3.5f;
  Unit* unit = MakeUnit(w.world, s);
  lh::NavMeshAgent* agent = unit->GetComponent<lh::NavMeshAgent>();
  w.Step(1, kStep);
  const Vec3 goal = unit->RandomTarget();
  EXPECT_NE(goal, Vec3());
  EXPECT_NEAR(goal.y, 0, 1e-4) << "on the ground";
  EXPECT_GE(goal.x, 6);
  EXPECT_LE(goal.x, 14);
  EXPECT_GE(goal.z, -13);
  EXPECT_LE(goal.z, -7);
  EXPECT_FLOAT_EQ(agent->stoppingDistance, 2) << "at most 2 while wandering";

  // Farther than 3 from its goal it keeps it; closer it draws a new one.
  unit->transform().SetPosition(goal + Vec3(3.01f, 0, 0));
  w.Step(1, kStep);
  EXPECT_EQ(unit->RandomTarget(), goal);
  unit->transform().SetPosition(goal + Vec3(2.9f, 0, 0));
  w.Step(1, kStep);
  EXPECT_NE(unit->RandomTarget(), goal);

  // With a target again the stopping distance goes back to the template's.
  UnitSpec e = Enemy({12, 0, -12});
  e.attackTag = "Nobody";
  MakeUnit(w.world, e);
  w.Step(1, kStep);
  EXPECT_FLOAT_EQ(agent->stoppingDistance, 3.5f);
}

TEST_F(UnitWanderTest, AMissedRayOrNoWalkAreaLeavesTheUnitStanding) {
  struct Case {
    const char* what;
    bool walkArea;
  };
  const Case cases[] = {{"no walk area", false}, {"walk area off the ground", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lh::test::TestWorld t;
    lh::PhysicsWorld p;
    t.world.AddSystem(&p);
    // The two cases stop at different points. Without an area the stopping distance stays at the
    // reach of 3; with one it has already been lowered to 2 when the ray finds nothing under (100,
    // 0, 100). In both, the goal stays at the zero vector, which stands for no goal.
    if (c.walkArea) {
      WalkArea* a = t.world.CreateObject("Walk area")->AddComponent<WalkArea>();
      a->center = Vec3(100, 0, 100);
      a->area = Vec3(4, 4, 4);
    }
    UnitSpec s = Knight({0, 0, 0});
    s.reach = 3;
    Unit* unit = MakeUnit(t.world, s);
    t.Step(3, kStep);
    EXPECT_EQ(unit->RandomTarget(), Vec3());
    EXPECT_FLOAT_EQ(unit->GetComponent<lh::NavMeshAgent>()->stoppingDistance, c.walkArea ? 2.0f : 3.0f);
  }
}

}  // namespace
