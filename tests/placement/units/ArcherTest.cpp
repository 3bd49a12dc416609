#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "UnitKit.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Template.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "placement/units/Archer.h"
#include "placement/units/Arrow.h"
#include "support/TestWorld.h"

namespace {

using placement_test::Enemy;
using placement_test::Knight;
using placement_test::kStep;
using placement_test::MakeUnit;
using placement_test::UnitSpec;

void ExpectNear(Vec3 a, Vec3 b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(ArcherForce, GrowsWithTheDistanceAndTheHeightOfTheTarget) {
  struct Case {
    float distance;
    float height;
    Vec3 expected;
  };
  const Case cases[] = {
      {20, 2, {0, 330, 1100}},
      {10, 0, {0, 120, 550}},
      {4, -1, {0, 3, 220}},  // a lower target lowers the throw
      {0, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "distance " << c.distance << ", height " << c.height);
    ExpectNear(Archer::LocalForce(c.distance, c.height), c.expected, 1e-3f);
  }
}

// An archer (Unit + Archer) whose animator plays one looping state of one
// second, an arrow template (Arrow, rigid body, small trigger sphere) and a
// hand arrow. Frames are one physics step each; no animation system runs, so
// the cycle position stays where a test puts it.
class ArcherTest : public ::testing::Test {
 protected:
  ArcherTest() : arrowTemplate("Arrow") {
    controller.SetIdentity("Archer controller", &lh::TypeOf<lh::AnimatorController>());
    lh::AnimatorState shoot;
    shoot.name = "Shoot";
    controller.states.push_back(shoot);
    for (const char* name : {Unit::kAttacking, Unit::kStart}) {
      lh::AnimatorParameter p;
      p.name = name;
      p.type = lh::AnimatorParameterType::Bool;
      controller.parameters.push_back(p);
    }

    lh::GameObject& a = arrowTemplate.Root();
    a.AddComponent<Arrow>();
    a.AddComponent<lh::Rigidbody>()->useGravity = false;
    auto* tip = a.AddComponent<lh::SphereCollider>();
    tip->radius = 0.05f;
    tip->isTrigger = true;
  }

  Archer* MakeArcher(Vec3 at, float reach = 12) {
    UnitSpec s = Knight(at);
    s.archer = true;
    s.reach = reach;
    s.damage = 0;
    Unit* unit = MakeUnit(w.world, s);
    unit->GetComponent<lh::Animator>()->controller.resource = &controller;
    Archer* archer = unit->GetComponent<Archer>();
    archer->arrow.root = &arrowTemplate.Root();
    lh::GameObject* spawner = w.world.CreateObject("Arrow spawner", &unit->transform());
    spawner->transform().SetLocalPosition(Vec3(0, 1.5f, 0.5f));
    archer->arrowSpawner = spawner;
    archer->animationArrow = w.world.CreateObject("Hand arrow", &unit->transform());
    return archer;
  }
  static lh::Animator& AnimatorOf(Archer& archer) { return *archer.GetComponent<lh::Animator>(); }
  // Puts the attack animation at that normalised time and the flag as given.
  static void Pose(Archer& archer, float normalizedTime, bool attacking) {
    AnimatorOf(archer).Play("Shoot", normalizedTime);
    AnimatorOf(archer).SetBool(Unit::kAttacking, attacking);
  }
  std::vector<Arrow*> Arrows() const {
    std::vector<Arrow*> out;
    w.world.FindObjectsOfType<Arrow>(out);
    return out;
  }
  void Step(int frames = 1) { w.Step(frames, kStep); }

  lh::AnimatorController controller;
  lh::Template arrowTemplate;
  lh::PhysicsWorld physics;
  lh::test::TestWorld w;
};

TEST_F(ArcherTest, ShotsAndTheHandArrowFollowTheCyclePosition) {
  struct Case {
    float normalizedTime;
    bool attacking;
    bool shoots;
    bool handArrowShown;
  };
  const Case cases[] = {
      {2.97f, true, true, false},                                 // cycle position 0.97
      {0.95f, true, true, false},                                 // exactly 0.95: shoots, hand arrow hidden
      {0.94f, true, false, true},   {0.25f, true, false, false},  // exactly 0.25: hidden
      {0.26f, true, false, true},   {3.26f, true, false, true},
      {0.97f, false, false, false},  // not attacking: no shot; the hand arrow still follows the cycle
      {0.5f, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "normalised time " << c.normalizedTime << (c.attacking ? ", attacking" : ""));
    w.world.Clear();
    Archer* archer = MakeArcher({0, 0, 0});
    Step();  // starts; the unit finds no target and would reset the flag only when it has one
    Pose(*archer, c.normalizedTime, c.attacking);
    EXPECT_NEAR(archer->CyclePosition(), c.normalizedTime - std::floor(c.normalizedTime), 1e-5);
    Step();
    EXPECT_EQ(archer->IsShooting(), c.shoots);
    EXPECT_EQ(Arrows().size(), c.shoots ? 1u : 0u);
    EXPECT_EQ(archer->animationArrow->ActiveSelf(), c.handArrowShown);
  }
}

TEST_F(ArcherTest, AShotIsMadeAtTheSpawnerAndBlocksTheNextForHalfASecond) {
  Archer* archer = MakeArcher({2, 0, 3});
  archer->transform().SetEulerAngles(Vec3(0, 90, 0));
  Step();
  Pose(*archer, 0.96f, true);
  Step();
  ASSERT_EQ(Arrows().size(), 1u);
  Arrow* first = Arrows()[0];
  EXPECT_EQ(first->arrowOwner.Get(), &archer->gameObject());
  EXPECT_EQ(archer->NewArrow(), &first->gameObject());
  ExpectNear(first->transform().Position(), archer->arrowSpawner->transform().Position(), 1e-4f);
  EXPECT_NEAR(first->transform().EulerAngles().y, 90, 1e-3);
  EXPECT_EQ(first->transform().Parent(), nullptr);
  EXPECT_TRUE(archer->ForcePending()) << "no target: the throw waits";

  // The pose stays in the shooting window: the next arrow comes once the
  // 0.5 s pause has run out (the routine ends after the frame's updates, so
  // the shot is in the frame after).
  int frames = 0;
  while (Arrows().size() == 1 && frames < 100) {
    Step();
    ++frames;
  }
  EXPECT_EQ(Arrows().size(), 2u);
  EXPECT_GE(frames * kStep, 0.5f);
  EXPECT_LE(frames * kStep, 0.5f + 2 * kStep + 1e-4f);
}

TEST_F(ArcherTest, TheThrowWaitsForATargetAndIsTurnedByTheArcher) {
  physics.SetGravity(Vec3());
  w.world.AddSystem(&physics);
  Archer* archer = MakeArcher({0, 0, 0});
  Unit* unit = archer->GetComponent<Unit>();
  UnitSpec e = Enemy({0, 0, 40});  // ahead, out of reach: the unit chases and does not set the flag
  e.attackTag = "Nobody";
  Unit* enemy = MakeUnit(w.world, e);
  enemy->GetComponent<lh::Collider>()->SetEnabled(false);  // the arrow flies through
  Step();
  unit->currentTarget = nullptr;
  enemy->gameObject().SetTag("Untagged");  // nothing to find: no target in the frame of the shot
  Pose(*archer, 0.96f, true);
  Step();
  ASSERT_NE(archer->NewArrow(), nullptr);
  EXPECT_TRUE(archer->ForcePending());
  Step(3);
  EXPECT_TRUE(archer->ForcePending()) << "still no target";
  ExpectNear(archer->NewArrow()->GetComponent<lh::Rigidbody>()->velocity(), Vec3(), 1e-5f);

  // The target is back, 10 away along +x at the archer's height; the unit
  // turns to it (from facing +z) before the throw.
  enemy->gameObject().SetTag("Enemy");
  enemy->transform().SetPosition(Vec3(10, 0, 0));
  Step();
  ASSERT_EQ(unit->currentTarget.Get(), &enemy->gameObject());
  EXPECT_FALSE(archer->ForcePending());
  EXPECT_FLOAT_EQ(archer->ShootingForce(), 10);
  // Force (0, 120, 550) in the archer's axes; facing +x that is (550, 120, 0)
  // in the world, and one step changes the velocity by force * step / mass.
  Step();
  ExpectNear(archer->NewArrow()->GetComponent<lh::Rigidbody>()->velocity(), Vec3(550, 120, 0) * kStep, 1e-2f);
}

}  // namespace
