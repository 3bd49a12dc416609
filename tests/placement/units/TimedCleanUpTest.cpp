/*
 * Checks two components that remove their object after a delay and differ in when the delay
 * starts. DestroyTime counts from the object's first activation, even when the component itself is
 * disabled; DeleteParticles counts from its own first run, so it has to be enabled. The tests hold
 * an lh::Ref, which turns false once the object is gone, and mostly look just before and just
 * after the deadline.
 */
#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "placement/units/DeleteParticles.h"
#include "placement/units/DestroyTime.h"
#include "support/TestWorld.h"

namespace {

using lh::test::TestWorld;

TEST(DestroyTime, ZeroRemovesTheObjectAtTheEndOfTheFrameItAppeared) {
  TestWorld w;
  w.Step();
  lh::GameObject* o = w.world.CreateObject("Spark");
  o->AddComponent<DestroyTime>();  // deadTime 0
  lh::Ref<lh::GameObject> spark = o;
  EXPECT_TRUE(spark) << "still there during the frame";
  w.Step();
  EXPECT_FALSE(spark);
}

TEST(DestroyTime, ActsOnTheFirstActivationEvenWhenDisabled) {
  struct Case {
    const char* what;
    bool componentEnabled;
  };
  const Case cases[] = {{"enabled", true}, {"disabled", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    lh::GameObject* o = w.world.CreateObject("Arrow");
    o->SetActive(false);
    auto* timer = o->AddComponent<DestroyTime>();
    timer->deadTime = 0.5f;
    timer->SetEnabled(c.componentEnabled);
    lh::Ref<lh::GameObject> arrow = o;
    // Twice the dead time: a timer that counted while the object was inactive would have removed
    // it by now.
    w.StepSeconds(1);
    ASSERT_TRUE(arrow) << "an object never active is never scheduled";

    const double appeared = w.world.time().time;
    o->SetActive(true);
    w.StepSeconds(0.45);
    EXPECT_TRUE(arrow);
    w.StepSeconds(0.1);
    EXPECT_FALSE(arrow) << "0.5 s after it became active";
    EXPECT_LT(w.world.time().time - appeared, 0.6);
  }
}

TEST(DestroyTime, SwitchingTheObjectOffAndOnSchedulesNoSecondRemoval) {
  TestWorld w;
  lh::GameObject* o = w.world.CreateObject("Arrow");
  // Set up switched off: an active object's timer starts (with deadTime 0)
  // as the component is added, before the 0.5 below is set.
  o->SetActive(false);
  o->AddComponent<DestroyTime>()->deadTime = 0.5f;
  o->SetActive(true);
  lh::Ref<lh::GameObject> arrow = o;
  w.StepSeconds(0.2);
  o->SetActive(false);
  o->SetActive(true);
  // 0.2 + 0.35 = 0.55 s since the first activation, past its deadline of 0.5 s. Had the second
  // activation restarted the timer, the object would live until 0.7 s and the check would fail.
  w.StepSeconds(0.35);
  EXPECT_FALSE(arrow) << "the first schedule stands";
}

TEST(DeleteParticles, TheDefaultRemovesTheObjectOneSecondAfterItFirstRan) {
  TestWorld w;
  lh::GameObject* o = w.world.CreateObject("Puff");
  auto* remover = o->AddComponent<DeleteParticles>();
  EXPECT_EQ(remover->lifetime, 1);
  lh::Ref<lh::GameObject> puff = o;
  w.Step();  // Start runs in this frame
  EXPECT_TRUE(remover->Started());
  w.StepSeconds(0.95);
  EXPECT_TRUE(puff);
  w.StepSeconds(0.1);
  EXPECT_FALSE(puff);
}

TEST(DeleteParticles, CountsFromTheFirstRunNotFromCreation) {
  TestWorld w;
  lh::GameObject* o = w.world.CreateObject("Puff");
  auto* remover = o->AddComponent<DeleteParticles>();
  // Unlike DestroyTime's delay, this one may be set after the component joins an active object,
  // because it is not used before the first run.
  remover->lifetime = 0.3f;
  remover->SetEnabled(false);  // a disabled component never runs
  lh::Ref<lh::GameObject> puff = o;
  w.StepSeconds(2);
  ASSERT_TRUE(puff);
  remover->SetEnabled(true);
  w.StepSeconds(0.25);
  EXPECT_TRUE(puff);
  w.StepSeconds(0.1);
  EXPECT_FALSE(puff);
}

TEST(DeleteParticles, GameTimeStoppedHoldsTheRemoval) {
  TestWorld w;
  lh::GameObject* o = w.world.CreateObject("Puff");
  o->AddComponent<DeleteParticles>()->lifetime = 0.2f;
  lh::Ref<lh::GameObject> puff = o;
  // One frame at normal speed lets the countdown begin, so the stop falls in the middle of it.
  w.Step();
  w.world.SetTimeScale(0);
  w.Step(60);
  EXPECT_TRUE(puff) << "game seconds, not real ones";
  w.world.SetTimeScale(1);
  // 0.25 s exceeds the whole lifetime of 0.2 s, so the result does not depend on how much the
  // first frame used up.
  w.StepSeconds(0.25);
  EXPECT_FALSE(puff);
}

}  // namespace
