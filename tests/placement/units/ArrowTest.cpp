/*
 * Flies arrows at tagged boxes in a small physics world and checks what becomes of them: stuck,
 * flying on, or removed by a contact or by age. The fixture puts arrow and box on one line, and
 * the tests step the world, then read the arrow's body, parent and position. Removal is seen
 * through an lh::Ref, since a raw pointer cannot tell whether its object still exists.
 */
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "placement/units/Arrow.h"
#include "support/TestWorld.h"

namespace {

constexpr float kStep = 0.02f;

// An arrow flying along +x at 10 m/s without gravity, shot by an archer of
// the given side, towards a 1 x 2 x 1 box at x = 3 carrying the given tag.
class ArrowTest : public ::testing::Test {
 protected:
  ArrowTest() {
    physics.SetGravity(Vec3());
    w.world.AddSystem(&physics);
  }
  Arrow* Shoot(const char* archerTag) {
    lh::GameObject* archer = w.world.CreateObject("Archer");
    archer->SetTag(archerTag);
    archer->transform().SetPosition(Vec3(0, 0, -5));
    lh::GameObject* o = w.world.CreateObject("Arrow(Clone)");
    o->transform().SetPosition(Vec3(0, 1, 0));
    auto* body = o->AddComponent<lh::Rigidbody>();
    body->useGravity = false;
    body->SetVelocity(Vec3(10, 0, 0));
    auto* tip = o->AddComponent<lh::SphereCollider>();
    tip->radius = 0.1f;
    tip->isTrigger = true;
    Arrow* arrow = o->AddComponent<Arrow>();
    arrow->arrowOwner = archer;
    return arrow;
  }
  lh::GameObject* Box(const char* tag) {
    lh::GameObject* o = w.world.CreateObject(tag);
    o->SetTag(tag);
    o->transform().SetPosition(Vec3(3, 1, 0));
    o->AddComponent<lh::BoxCollider>()->size = Vec3(1, 2, 1);
    return o;
  }
  void Step(int frames = 1) { w.Step(frames, kStep); }

  // Declared before the world so that it is destroyed after it: the constructor hands the world a
  // pointer to this system.
  lh::PhysicsWorld physics;
  lh::test::TestWorld w;
};

TEST_F(ArrowTest, StickingInTheOtherSideFlyingThroughItsOwnAndVanishingOnTheGround) {
  enum class Outcome { Sticks, FliesOn, Vanishes };
  struct Case {
    const char* archer;
    const char* hit;
    Outcome outcome;
  };
  const Case cases[] = {
      {"Knight", "Enemy", Outcome::Sticks},           {"Enemy", "Knight", Outcome::Sticks},
      {"Knight", "Knight", Outcome::FliesOn},         {"Enemy", "Enemy", Outcome::FliesOn},
      {"Knight", "Battle ground", Outcome::Vanishes}, {"Enemy", "Battle ground", Outcome::Vanishes},
      {"Knight", "Untagged", Outcome::FliesOn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.archer << "'s arrow into " << c.hit);
    w.world.Clear();
    Arrow* arrow = Shoot(c.archer);
    lh::GameObject* box = Box(c.hit);
    // Checked before the arrow is read: once the arrow has vanished the raw pointer dangles, so
    // that case leaves the loop first.
    const lh::Ref<Arrow> ref(arrow);
    Step(30);  // 0.6 s: long past the box's near face at x = 2.5
    ASSERT_EQ(static_cast<bool>(ref), c.outcome != Outcome::Vanishes);
    if (c.outcome == Outcome::Vanishes) continue;
    EXPECT_EQ(arrow->ArcherTag(), c.archer);
    auto* body = arrow->GetComponent<lh::Rigidbody>();
    const Vec3 at = arrow->transform().Position();
    if (c.outcome == Outcome::FliesOn) {
      // 0.6 s at 10 m/s takes an unhindered arrow to about x = 6, well past the box's far face at
      // 3.5.
      EXPECT_GT(at.x, 5);
      EXPECT_FALSE(body->isKinematic);
      EXPECT_EQ(arrow->transform().Parent(), nullptr);
      continue;
    }
    EXPECT_TRUE(body->isKinematic);
    EXPECT_EQ(body->velocity(), Vec3());
    EXPECT_EQ(arrow->transform().Parent(), &box->transform());
    // The tip, of radius 0.1, meets the near face with its centre at x = 2.4; a step covers 0.2,
    // so the bounds leave room for a contact noticed a step early or late.
    EXPECT_GT(at.x, 2.2f);
    EXPECT_LT(at.x, 3.0f) << "stopped at the contact";
    // It moves with the unit from then on.
    box->transform().SetPosition(Vec3(3, 1, 7));
    Step(5);
    EXPECT_NEAR(arrow->transform().Position().z, 7, 1e-4);
    EXPECT_NEAR(arrow->transform().Position().x, at.x, 1e-4);
  }
}

TEST_F(ArrowTest, EveryArrowIsRemovedFiveSecondsAfterItFirstRan) {
  Arrow* flying = Shoot("Knight");
  Arrow* stuck = Shoot("Knight");
  // Arrow and box share a lane at z = 4, so this arrow sticks while the other flies free at z = 0.
  stuck->transform().SetPosition(Vec3(0, 1, 4));
  lh::GameObject* enemy = Box("Enemy");
  enemy->transform().SetPosition(Vec3(3, 1, 4));
  const lh::Ref<Arrow> a(flying), b(stuck);
  Step();
  const double started = w.world.time().time;
  // The margin absorbs rounding in the summed steps, so the loop does not demand a live arrow at
  // what is really the full 5 s.
  while (w.world.time().time - started < 5 - 1e-6) {
    ASSERT_TRUE(a && b) << "gone early, at " << w.world.time().time - started << " s";
    Step();
  }
  Step();
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  // The stuck arrow hangs under the enemy; its removal must not take the parent along.
  EXPECT_TRUE(enemy->ActiveSelf());
}

}  // namespace
