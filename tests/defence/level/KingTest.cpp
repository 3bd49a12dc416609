/*
 * Checks how the king notices damage, dies and is brought back. Damage is written straight to the
 * unit's health, and the king reacts to it on the next stepped frame, so the tests step between a
 * change and its check. A tolerance comparison decides whether hit points really changed, and
 * Refresh returns a king, hurt or dead, to a fresh start at a given place.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

#include "defence/level/King.h"
#include "defence/level/LevelTestKit.h"
#include "defence/units/HealthBar.h"

namespace Game::Scripts {
namespace {

TEST(King, ApproximatelyUsesAMillionthOrEightSmallestFloats) {
  const float tiny = std::numeric_limits<float>::denorm_min();
  struct Case {
    float a, b;
    bool equal;
  };
  // The difference must stay strictly below the larger of a millionth of the bigger magnitude and
  // eight smallest floats. At 1e6 the tolerance is about 1, so a gap of 0.5 passes and a gap of 2
  // does not; at 0 only the absolute floor is left, so 7 steps pass and 8 do not.
  const Case cases[] = {
      {100, 100, true},        {100, 100 - 5e-5f, true},   // under a millionth of 100
      {100, 99.9f, false},     {1e6f, 1e6f - 0.5f, true},  // the tolerance grows with the value
      {1e6f, 1e6f - 2, false}, {0, 0, true},
      {0, -0.0f, true},        {0, 7 * tiny, true},      // near zero only eight smallest floats count
      {0, 8 * tiny, false},    {0, FLT_EPSILON, false},  // far above that absolute floor
      {-3, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
    EXPECT_EQ(King::Approximately(c.a, c.b), c.equal);
    // The order of the arguments must not matter.
    EXPECT_EQ(King::Approximately(c.b, c.a), c.equal);
  }
}

class KingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.AddKingAndCamera(/*kingDeathDuration=*/0.5f);
    lh::GameObject* barObject = scene.w.world.CreateObject("KingBar");
    bar = barObject->AddComponent<HealthBar>();
    bar->health = scene.kingUnit->health.Get();
    // The king shows and hides this bar together with itself, which the death test relies on.
    scene.king->healthBar = bar;
    scene.king->OnKingAttacked.Subscribe([this] { ++attacked; });
    scene.w.Step();  // the king enables its unit
  }
  Health& health() { return *scene.kingUnit->health; }
  test::DefenceScene scene;
  HealthBar* bar = nullptr;
  int attacked = 0;
};

TEST_F(KingTest, IsAttackedOncePerLevelOnTheFirstRealDamage) {
  ASSERT_FLOAT_EQ(health().CurrentHitPoints(), 100);
  // The tolerance at 100 is about 1e-4, so a loss of 5e-5 does not count as an attack.
  health().SetCurrentHitPoints(100 - 5e-5f);  // below the tolerance
  scene.w.Step();
  EXPECT_EQ(attacked, 0);
  health().SetCurrentHitPoints(99);
  scene.w.Step();
  EXPECT_EQ(attacked, 1);
  EXPECT_TRUE(scene.king->WasAttacked());
  health().SetCurrentHitPoints(100);  // healed: no re-arming
  scene.w.Step();
  health().SetCurrentHitPoints(50);
  scene.w.Step();
  EXPECT_EQ(attacked, 1);

  // Refresh restores full hit points and arms the event again, so the next damage raises it a
  // second time.
  scene.king->Refresh({1, 0, 2});
  EXPECT_FALSE(scene.king->WasAttacked());
  EXPECT_FLOAT_EQ(health().CurrentHitPoints(), 100);
  health().SetCurrentHitPoints(80);
  scene.w.Step();
  EXPECT_EQ(attacked, 2);
}

TEST_F(KingTest, DeathIsAnnouncedAfterTheEffectWhileTheKingIsStillShown) {
  int deaths = 0;
  scene.king->OnKingDeath.Subscribe([&] {
    ++deaths;
    EXPECT_TRUE(scene.king->gameObject().ActiveSelf()) << "handlers run before the king hides";
    EXPECT_TRUE(bar->gameObject().ActiveSelf());
  });
  health().SetCurrentHitPoints(0);
  // One frame of 0.25 s is only half of the 0.5 s death effect.
  scene.w.Step(1, 0.25f);
  EXPECT_EQ(deaths, 0) << "not at the lethal hit";
  scene.w.StepSeconds(0.5, 0.25f);
  EXPECT_EQ(deaths, 1);
  EXPECT_FALSE(scene.king->gameObject().ActiveSelf());
  EXPECT_FALSE(bar->gameObject().ActiveSelf());
  EXPECT_TRUE(scene.kingUnit) << "the king's unit is never destroyed";
  scene.w.StepSeconds(2, 0.25f);
  EXPECT_FALSE(scene.king->gameObject().ActiveSelf()) << "dead until the next Refresh";

  // No step follows before the next checks: Refresh must show the king and the bar, move the king,
  // heal it and enable its unit within the call. Only the unit's return to idle is checked after a
  // frame.
  scene.king->Refresh({3, 0, -1});
  EXPECT_TRUE(scene.king->gameObject().ActiveSelf());
  EXPECT_TRUE(bar->gameObject().ActiveSelf());
  EXPECT_EQ(scene.king->transform().Position(), Vec3(3, 0, -1));
  EXPECT_FLOAT_EQ(health().CurrentHitPoints(), 100);
  EXPECT_TRUE(scene.kingUnit->Enabled());
  scene.w.Step();
  EXPECT_EQ(scene.kingUnit->GetState(), SoldierState::IDLE);
}

}  // namespace
}  // namespace Game::Scripts
