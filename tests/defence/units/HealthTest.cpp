/*
 * Checks when a Health counts as dead and how a HealthBar mirrors a unit onto a slider. The bar
 * tests share a fixture that builds one unit with 80 hit points and a bar object wired to it. Each
 * test first steps the world once so that the bar starts and takes its maximum, then changes the
 * unit and steps again to see what the bar picks up.
 */
#include <gtest/gtest.h>

#include "defence/units/Health.h"
#include "defence/units/HealthBar.h"
#include "defence/units/UnitTestKit.h"
#include "engine/ui/Slider.h"
#include "support/TestWorld.h"

namespace Game::Scripts {
namespace {

TEST(Health, ZeroIsDeadAndAnythingAboveIsAlive) {
  struct Case {
    float hitPoints;
    bool dead;
  };
  // Dead means at or below zero, not equal to it: -0.3 is dead although damage went past zero,
  // -0.0 compares equal to 0, and 0.001 is still alive.
  const Case cases[] = {{0.0f, true}, {-0.0f, true}, {-0.3f, true}, {0.001f, false}, {100.0f, false}};
  lh::test::TestWorld w;
  auto* health = w.world.CreateObject("unit")->AddComponent<Health>();
  health->maxHitPoints = 100;
  EXPECT_TRUE(health->IsDead()) << "a Health starts at 0 hit points";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hitPoints);
    health->SetCurrentHitPoints(c.hitPoints);
    EXPECT_EQ(health->IsDead(), c.dead);
  }
}

class HealthBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UnitSpec spec;
    spec.maxHitPoints = 80;
    unit = test::MakeUnit(w.world, spec);
    lh::GameObject* barObject = w.world.CreateObject("Bar");
    barObject->transform().SetRotation(Quat::Euler(0, 30, 0));
    slider = barObject->AddComponent<lh::Slider>();
    slider->SetMinValue(-1000);  // the scene's minimum; lets the bar show what the unit holds
    bar = barObject->AddComponent<HealthBar>();
    bar->healthBar = slider;
    bar->health = unit->health.Get();
  }
  lh::test::TestWorld w;
  OptimizedUnit* unit = nullptr;
  lh::Slider* slider = nullptr;
  HealthBar* bar = nullptr;
};

TEST_F(HealthBarTest, FollowsItsUnitWithTheOffsetAndShowsItsHitPoints) {
  w.Step();
  EXPECT_FLOAT_EQ(slider->maxValue, 80);
  EXPECT_FLOAT_EQ(slider->Value(), 80);
  unit->transform().SetPosition({3, 0, -2});
  unit->health->SetCurrentHitPoints(-5);
  w.Step();
  EXPECT_EQ(bar->transform().Position(), Vec3(3, 2, -2)) << "default offset: 2 above the unit";
  EXPECT_FLOAT_EQ(slider->Value(), -5);
  EXPECT_NEAR(bar->transform().EulerAngles().y, 30, 1e-3) << "the bar keeps the scene's rotation";
}

TEST_F(HealthBarTest, TakesTheMaximumOnceAtStart) {
  w.Step();
  unit->health->maxHitPoints = 500;
  // Enable refills the unit from the new maximum of 500, but the bar read its maximum when it
  // started, in the first step, so 80 must stand.
  unit->Enable();
  w.Step();
  EXPECT_FLOAT_EQ(slider->maxValue, 80);
}

}  // namespace
}  // namespace Game::Scripts
