/*
 * Drives OptimizedUnit frame by frame and checks how it moves between IDLE, MOVE and ATTACK, how
 * it dies and how it celebrates. A test builds units with the kit, changes positions or hit points
 * from outside, steps the world and then reads the state, the target's hit points or the animator.
 * Kit units have no agent, so they stay where they are put and distances remain exact. Tests that
 * need an agent, animator or sound build the unit by hand and call Enable themselves. Table-driven
 * tests make a new world per case, so a unit from one case cannot become a target in the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "defence/units/OptimizedUnit.h"
#include "defence/units/UnitTestKit.h"
#include "engine/anim/Animator.h"
#include "engine/fx/AudioClip.h"
#include "engine/fx/AudioSource.h"
#include "engine/nav/NavMeshAgent.h"
#include "support/TestWorld.h"

namespace Game::Scripts {
namespace {

using test::HealthOf;
using test::MakeUnit;
using test::UnitSpec;

// The attack tag matches the tag that Enemy() sets, which is what makes soldiers choose those
// units. The defaults give range 2, 6 damage per second and a unit that holds its ground.
UnitSpec Soldier(Vec3 at, float range = 2, float damage = 6, bool move = false) {
  UnitSpec s;
  s.name = "Soldier";
  s.tag = "Soldier";
  s.attackTag = "Enemy";
  s.position = at;
  s.attackRange = range;
  s.damage = damage;
  s.shouldMoveToEnemy = move;
  return s;
}

// No unit here carries the tag "Nobody", so these enemies never fight back and a soldier's hit
// points stay out of the results.
UnitSpec Enemy(Vec3 at, int hp = 100) {
  UnitSpec s;
  s.name = "Enemy";
  s.tag = "Enemy";
  s.attackTag = "Nobody";
  s.position = at;
  s.maxHitPoints = hp;
  return s;
}

class OptimizedUnitTest : public ::testing::Test {
 protected:
  // The values the unit set on its animator's "State", in order.
  std::vector<int> stateSets;
  void TraceAnimator() {
    w.world.SetTraceSink([this](std::string_view event, std::span<const lh::TraceField> fields) {
      if (event != "animator") return;
      // Both facts are collected over the whole field list and judged after the loop, so the order
      // of the fields does not matter. A "State" event without an int value would be recorded as
      // -1 and fail the comparison.
      bool isState = false;
      int value = -1;
      for (const auto& [key, v] : fields) {
        if (std::string_view(key) == "parameter") isState = std::get<std::string>(v) == "State";
        if (std::string_view(key) == "value" && std::holds_alternative<int>(v)) value = std::get<int>(v);
      }
      if (isState) stateSets.push_back(value);
    });
  }
  lh::test::TestWorld w;
};

TEST_F(OptimizedUnitTest, AttackDrainsContinuouslyFromTheFrameAfterItStarts) {
  OptimizedUnit* soldier = MakeUnit(w.world, Soldier({0, 0, 0}, 2, 6));
  OptimizedUnit* enemy = MakeUnit(w.world, Enemy({1.5f, 0, 0}));
  // This one frame is used up by choosing the target and entering ATTACK, so draining begins with
  // the next frame.
  w.Step(1, 0.25f);
  EXPECT_EQ(soldier->GetState(), SoldierState::ATTACK);
  EXPECT_EQ(soldier->AttackTarget(), HealthOf(enemy));
  EXPECT_FLOAT_EQ(HealthOf(enemy)->CurrentHitPoints(), 100) << "no damage in the frame the attack starts";
  w.Step(4, 0.25f);
  // Damage is a rate scaled by frame time: 4 frames of 0.25 s at 6 per second take 6 hit points
  // and leave 94.
  EXPECT_FLOAT_EQ(HealthOf(enemy)->CurrentHitPoints(), 100 - 4 * 0.25f * 6);
  // The attack turned the soldier towards the enemy (+x).
  EXPECT_NEAR(soldier->transform().Forward().x, 1, 1e-5);
}

TEST_F(OptimizedUnitTest, RangeAdmitsEqualityAndIsMeasuredIn3D) {
  struct Case {
    Vec3 enemyAt;
    SoldierState expected;
  };
  // The last row lies at sqrt(1.2² + 1.6²) = 2, exactly at range again but off the axes. The third
  // row puts the enemy straight above, so a distance taken on the ground plane would be 0 and
  // wrongly attack.
  const Case cases[] = {
      {{2, 0, 0}, SoldierState::ATTACK},    // exactly at range
      {{2.01f, 0, 0}, SoldierState::IDLE},  // just beyond, may not move
      {{0, 2.01f, 0}, SoldierState::IDLE},  // height counts
      {{1.2f, 0, 1.6f}, SoldierState::ATTACK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "enemy at " << c.enemyAt.x << "," << c.enemyAt.y << "," << c.enemyAt.z);
    lh::test::TestWorld tw;
    OptimizedUnit* soldier = MakeUnit(tw.world, Soldier({0, 0, 0}, 2));
    MakeUnit(tw.world, Enemy(c.enemyAt));
    tw.Step();
    EXPECT_EQ(soldier->GetState(), c.expected);
  }
}

TEST_F(OptimizedUnitTest, WhenTheTargetDiesTheNextChoiceDecidesTheState) {
  struct Case {
    const char* what;
    bool secondEnemy;
    Vec3 secondAt;
    bool mayMove;
    SoldierState expected;
  };
  const Case cases[] = {
      {"next in range: keeps attacking, turned to it", true, {0, 0, 1.5f}, false, SoldierState::ATTACK},
      {"next out of range, may move: chases", true, {0, 0, 6}, true, SoldierState::MOVE},
      {"next out of range, may not move: idles", true, {0, 0, 6}, false, SoldierState::IDLE},
      {"nothing left: idles", false, {}, true, SoldierState::IDLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lh::test::TestWorld tw;
    OptimizedUnit* soldier = MakeUnit(tw.world, Soldier({0, 0, 0}, 2, 6, c.mayMove));
    OptimizedUnit* first = MakeUnit(tw.world, Enemy({1, 0, 0}));
    OptimizedUnit* second = c.secondEnemy ? MakeUnit(tw.world, Enemy(c.secondAt)) : nullptr;
    if (second) {
      // Only the first is in reach at the start; move the second in later.
      second->transform().SetPosition({0, 0, 50});
    }
    // The second enemy is 50 away during these frames, so the soldier is certain to hold the first
    // one before the choice under test is made.
    tw.Step(2);
    ASSERT_EQ(soldier->GetState(), SoldierState::ATTACK);
    ASSERT_EQ(soldier->AttackTarget(), HealthOf(first));
    if (second) second->transform().SetPosition(c.secondAt);
    // The death and the second enemy's new place are seen in the same single step, so the soldier
    // has to drop the dead target and settle its next state within one frame.
    HealthOf(first)->SetCurrentHitPoints(0);
    tw.Step();
    EXPECT_EQ(soldier->GetState(), c.expected);
    if (c.expected == SoldierState::ATTACK) {
      EXPECT_EQ(soldier->AttackTarget(), HealthOf(second));
      // The first enemy stood on +x and the second is on +z, so facing +z proves that the soldier
      // turned to its new target.
      EXPECT_NEAR(soldier->transform().Forward().z, 1, 1e-5);
    }
  }
}

TEST_F(OptimizedUnitTest, AUnitThatMayNotMoveKeepsDrainingATargetThatWalkedAway) {
  OptimizedUnit* soldier = MakeUnit(w.world, Soldier({0, 0, 0}, 2, 4, /*move=*/false));
  OptimizedUnit* enemy = MakeUnit(w.world, Enemy({1, 0, 0}));
  w.Step(1, 0.25f);
  // The target is now 30 away with a range of 2. A unit that cannot follow does not check the
  // range again once it attacks, so the two frames still take 2 * 0.25 * 4 = 2 hit points and
  // leave 98.
  enemy->transform().SetPosition({30, 0, 0});
  w.Step(2, 0.25f);
  EXPECT_EQ(soldier->GetState(), SoldierState::ATTACK);
  EXPECT_FLOAT_EQ(HealthOf(enemy)->CurrentHitPoints(), 100 - 2 * 0.25f * 4);
}

TEST_F(OptimizedUnitTest, AUnitThatMayMoveChasesAndAimsItsAgentAtTheTarget) {
  UnitSpec spec = Soldier({0, 0, 0}, 2, 4, /*move=*/true);
  // Built by hand because MakeUnit adds no agent and enables the unit at once; here the agent and
  // the stop distance are in place before Enable.
  lh::GameObject* root = w.world.CreateObject("Soldier");
  auto* agent = root->AddComponent<lh::NavMeshAgent>();
  OptimizedUnit* soldier = test::BuildUnit(
      *root, [&](const char* n) { return w.world.CreateObject(n, &root->transform()); }, spec);
  soldier->attackTargetStopDistance = 1.25f;
  soldier->Enable();
  OptimizedUnit* enemy = MakeUnit(w.world, Enemy({1, 0, 0}));
  w.Step();
  ASSERT_EQ(soldier->GetState(), SoldierState::ATTACK);
  // At 8 the enemy is beyond the range of 2, so the attack gives way to a chase within one step.
  // The later move to 1.5 brings it back in range and the attack resumes, also in one step.
  enemy->transform().SetPosition({8, 0, 0});
  w.Step();
  EXPECT_EQ(soldier->GetState(), SoldierState::MOVE) << "out of range: leaves the attack to chase";
  EXPECT_FLOAT_EQ(agent->stoppingDistance, 1.25f);
  EXPECT_FALSE(agent->isStopped());
  EXPECT_FLOAT_EQ(HealthOf(enemy)->CurrentHitPoints(), 100) << "no damage while out of range";
  enemy->transform().SetPosition({1.5f, 0, 0});
  w.Step();
  EXPECT_EQ(soldier->GetState(), SoldierState::ATTACK);
}

TEST_F(OptimizedUnitTest, ANavigationTargetCountsAsReachedJustBeyondTheStoppingDistance) {
  struct Case {
    float distance;
    SoldierState expected;
  };
  // Default navigationStoppingDistance 0.1: reached within 0.3.
  const Case cases[] = {{0.0f, SoldierState::IDLE}, {0.29f, SoldierState::IDLE}, {0.31f, SoldierState::MOVE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    lh::test::TestWorld tw;
    OptimizedUnit* soldier = MakeUnit(tw.world, Soldier({0, 0, 0}));
    // The order sets MOVE at once, even for a distance of 0; arrival is judged in the following
    // step. Without an agent the unit stays at the origin, so c.distance is still the exact
    // distance then.
    soldier->MoveToNavigationTarget({c.distance, 0, 0});
    EXPECT_EQ(soldier->GetState(), SoldierState::MOVE);
    tw.Step();
    EXPECT_EQ(soldier->GetState(), c.expected);
  }
}

TEST_F(OptimizedUnitTest, AUnitWalkingToAPointIgnoresEnemiesUntilItArrives) {
  OptimizedUnit* soldier = MakeUnit(w.world, Soldier({0, 0, 0}, 2, 6));
  OptimizedUnit* enemy = MakeUnit(w.world, Enemy({1, 0, 0}));
  // The enemy is within reach from the start, but the order comes before the first step, so the
  // soldier never gets to pick it while idle.
  soldier->MoveToNavigationTarget({5, 0, 0});
  w.Step(3);
  EXPECT_EQ(soldier->GetState(), SoldierState::MOVE);
  EXPECT_FLOAT_EQ(HealthOf(enemy)->CurrentHitPoints(), 100);
  // That is 0.1 from the goal and so counts as arrived. The enemy at x = 1 is now 3.9 away,
  // outside the range of 2, which keeps the soldier in IDLE until the enemy moves to 5.5.
  soldier->transform().SetPosition({4.9f, 0, 0});  // arrived (the agent would have walked it here)
  w.Step();
  EXPECT_EQ(soldier->GetState(), SoldierState::IDLE);
  enemy->transform().SetPosition({5.5f, 0, 0});
  w.Step();
  EXPECT_EQ(soldier->GetState(), SoldierState::ATTACK) << "back in IDLE it fights whatever comes in reach";
}

TEST_F(OptimizedUnitTest, SettingTheCurrentStateAgainRestartsIt) {
  TraceAnimator();
  lh::GameObject* root = w.world.CreateObject("Soldier");
  root->AddComponent<lh::Animator>();
  auto* source = root->AddComponent<lh::AudioSource>();
  auto* agent = root->AddComponent<lh::NavMeshAgent>();
  lh::AudioClip run;
  OptimizedUnit* soldier = test::BuildUnit(
      *root, [&](const char* n) { return w.world.CreateObject(n, &root->transform()); }, Soldier({0, 0, 0}));
  soldier->runAudio.resource = &run;
  soldier->navigationStoppingDistance = 0.5f;
  soldier->Enable();
  // Drops what the first Enable recorded, so the list holds just the restarts made below.
  stateSets.clear();

  soldier->Enable();  // IDLE again: IdleStop, IdleStart
  EXPECT_EQ(stateSets, std::vector<int>{OptimizedUnit::IdleState});

  // From here each order must enter MOVE afresh: the run sound plays again, the animator gets
  // MoveState again and the agent's stopping distance is set back to 0.5.
  soldier->MoveToNavigationTarget({5, 0, 0});
  EXPECT_EQ(source->playCount(), 1);
  agent->stoppingDistance = 9;  // the restart must apply the navigation stopping distance again
  soldier->MoveToNavigationTarget({-5, 0, 0});
  EXPECT_EQ(soldier->GetState(), SoldierState::MOVE);
  EXPECT_EQ(source->playCount(), 2) << "the run sound restarts";
  EXPECT_FLOAT_EQ(agent->stoppingDistance, 0.5f);
  EXPECT_EQ(stateSets,
            (std::vector<int>{OptimizedUnit::IdleState, OptimizedUnit::MoveState, OptimizedUnit::MoveState}));
}

TEST_F(OptimizedUnitTest, HitPointsAtZeroStartTheDeathSequenceAndAboveDoNot) {
  struct Case {
    float hitPoints;
    bool dies;
  };
  // The threshold is the same as Health's: 0 and below start the sequence, which also disables the
  // unit, while 0.001 leaves it enabled and untriggered.
  const Case cases[] = {{0.0f, true}, {-0.3f, true}, {0.001f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hitPoints);
    lh::test::TestWorld tw;
    OptimizedUnit* unit = MakeUnit(tw.world, Enemy({0, 0, 0}));
    int triggered = 0;
    unit->OnDeathTriggered.Subscribe([&] { ++triggered; });
    HealthOf(unit)->SetCurrentHitPoints(c.hitPoints);
    tw.Step();
    EXPECT_EQ(triggered, c.dies ? 1 : 0);
    EXPECT_EQ(unit->IsDeadTriggered(), c.dies);
    EXPECT_EQ(unit->Enabled(), !c.dies);
  }
}

TEST_F(OptimizedUnitTest, DeathSequenceHidesAtOnceAndCallsOnDeathAfterTheEffect) {
  UnitSpec spec = Enemy({0, 0, 0});
  spec.deathDuration = 1.0f;
  OptimizedUnit* unit = MakeUnit(w.world, spec);
  lh::GameObject* body = unit->renderingObjects[0].Get();
  std::vector<bool> calls;
  int triggered = 0;
  unit->OnDeathTriggered.Subscribe([&] { ++triggered; });
  // Replaces the default handler, which would destroy the unit; it has to survive here so that die
  // can be started again below.
  unit->OnDeath = [&](OptimizedUnit& u, bool notify) {
    EXPECT_EQ(&u, unit);
    calls.push_back(notify);
  };
  HealthOf(unit)->SetCurrentHitPoints(0);
  // The sequence starts in this frame. Its 1 s wait then takes four more frames of 0.25 s: after
  // three nothing has been called, after the fourth OnDeath has.
  w.Step(1, 0.25f);
  EXPECT_EQ(triggered, 1);
  EXPECT_FALSE(unit->Enabled());
  EXPECT_FALSE(body->ActiveSelf());
  EXPECT_TRUE(unit->deathEffect->isPlaying());
  EXPECT_TRUE(calls.empty());
  w.Step(3, 0.25f);
  EXPECT_TRUE(calls.empty()) << "0.75 s of a 1 s effect";
  w.Step(1, 0.25f);
  EXPECT_EQ(calls, std::vector<bool>{true});

  // Started twice by hand: both notifications twice, each with its own flag.
  unit->StartRoutine(unit->die(false));
  unit->StartRoutine(unit->die(true));
  // The count rises from 1 to 3 with no step in between, so StartRoutine runs die up to its first
  // wait immediately. OnDeath follows after the wait, in the order the routines were started.
  EXPECT_EQ(triggered, 3);
  w.StepSeconds(1.25, 0.25f);
  EXPECT_EQ(calls, (std::vector<bool>{true, false, true}));
}

TEST_F(OptimizedUnitTest, TheDefaultOnDeathDestroysTheUnit) {
  OptimizedUnit* unit = MakeUnit(w.world, Enemy({0, 0, 0}));
  // The reference turns false once the object is destroyed, so it can be tested afterwards,
  // whereas the unit pointer must not be used any more.
  lh::Ref<lh::GameObject> object(&unit->gameObject());
  HealthOf(unit)->SetCurrentHitPoints(0);
  // The kit's default effect lasts 0.5 s: at 0.4 s the object still exists, and by 0.6 s it is
  // gone.
  w.StepSeconds(0.4, 0.1f);
  EXPECT_TRUE(object);
  w.StepSeconds(0.2, 0.1f);
  EXPECT_FALSE(object);
}

TEST_F(OptimizedUnitTest, EnableRevivesAndDisableSwitchesOffButLeavesTheVisuals) {
  OptimizedUnit* unit = MakeUnit(w.world, Enemy({0, 0, 0}, 40));
  // With no handler the sequence ends without destroying the unit, as a pool would need, and
  // Enable can then bring it back.
  unit->OnDeath = nullptr;
  HealthOf(unit)->SetCurrentHitPoints(-0.3f);
  w.StepSeconds(1);
  EXPECT_FLOAT_EQ(HealthOf(unit)->CurrentHitPoints(), -0.3f) << "never clamped";
  lh::GameObject* body = unit->renderingObjects[0].Get();
  ASSERT_FALSE(body->ActiveSelf());
  unit->Enable();
  EXPECT_EQ(HealthOf(unit)->CurrentHitPoints(), 40.0f);
  EXPECT_TRUE(unit->Enabled());
  EXPECT_TRUE(body->ActiveSelf());
  EXPECT_FALSE(unit->IsDeadTriggered());
  unit->Disable();
  EXPECT_FALSE(unit->Enabled());
  EXPECT_TRUE(body->ActiveSelf());
}

TEST_F(OptimizedUnitTest, VictoryLoopsTheEffectUntilTheNextEnable) {
  TraceAnimator();
  lh::GameObject* root = w.world.CreateObject("Soldier");
  auto* animator = root->AddComponent<lh::Animator>();
  OptimizedUnit* unit = test::BuildUnit(
      *root, [&](const char* n) { return w.world.CreateObject(n, &root->transform()); }, Soldier({0, 0, 0}));
  lh::GameObject* flash = w.world.CreateObject("Flash", &root->transform());
  auto* effect = flash->AddComponent<lh::ParticleEffect>();
  unit->victoryEffect = effect;
  unit->Enable();

  // Victory is not a state of its own: GetState reports IDLE while the animator shows
  // VictoryState, so both have to be checked.
  unit->OnVictory();
  EXPECT_EQ(animator->GetInteger("State"), OptimizedUnit::VictoryState);
  EXPECT_EQ(unit->GetState(), SoldierState::IDLE);
  EXPECT_TRUE(effect->looping);
  EXPECT_TRUE(effect->isPlaying());

  unit->OnSpawn();  // the spawn flash leaves the looping alone
  EXPECT_TRUE(effect->looping);
  unit->Enable();
  EXPECT_FALSE(effect->looping);
  EXPECT_EQ(animator->GetInteger("State"), OptimizedUnit::IdleState);
}

// A unit its pool owner killed keeps its hit points through its death puff,
// and one put back to sleep keeps whatever it had: neither is a target, for a
// hunter that is choosing nor for one that already holds it.
TEST_F(OptimizedUnitTest, KilledAndSleepingUnitsAreNeverTargets) {
  struct Case {
    const char* what;
    bool heldBefore;
    bool sleep;  // else killed: its death sequence started with hit points left
  };
  const Case cases[] = {
      {"killed while attacked", true, false},
      {"put to sleep while attacked", true, true},
      {"killed before the hunter looks", false, false},
  };
  // Both seekers run through all three cases because each chooses targets with its own code.
  for (const bool enemySeeker : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (enemySeeker ? ", enemy seeker" : ", soldier seeker"));
      lh::test::TestWorld tw;
      UnitSpec hunterSpec = Soldier({0, 0, 0}, 2, 6, /*move=*/true);
      hunterSpec.attackTag = "Prey";
      hunterSpec.enemySeeker = enemySeeker;
      OptimizedUnit* hunter = MakeUnit(tw.world, hunterSpec);
      UnitSpec preySpec = Enemy({1, 0, 0});
      preySpec.tag = "Prey";
      // The test runs for at most 2 s, so the default OnDeath cannot destroy the prey while its
      // pointer is still in use.
      preySpec.deathDuration = 30;  // still dying when the test ends
      OptimizedUnit* prey = MakeUnit(tw.world, preySpec);
      auto fall = [&] {
        if (c.sleep) {
          prey->Disable();
          prey->gameObject().SetActive(false);
        } else {
          prey->StartRoutine(prey->die(true));
        }
      };
      if (c.heldBefore) {
        tw.Step(2, 0.25f);
        ASSERT_EQ(hunter->GetState(), SoldierState::ATTACK);
        ASSERT_EQ(hunter->AttackTarget(), HealthOf(prey));
      }
      fall();
      const float hitPoints = HealthOf(prey)->CurrentHitPoints();
      // The prey must still have hit points, otherwise the hunter would skip it simply for being
      // dead and the case would prove nothing.
      ASSERT_GT(hitPoints, 0);
      // The hunter may move, so a prey it still accepted would show as ATTACK or MOVE. IDLE with
      // no target means that it was refused.
      tw.Step(6, 0.25f);
      EXPECT_EQ(hunter->GetState(), SoldierState::IDLE);
      EXPECT_EQ(hunter->AttackTarget(), nullptr);
      EXPECT_FLOAT_EQ(HealthOf(prey)->CurrentHitPoints(), hitPoints) << "nobody drains it";
    }
  }
}

TEST_F(OptimizedUnitTest, ACelebratingUnitStaysCelebratingUntilItIsEnabled) {
  struct Case {
    const char* what;
    bool attackingBefore;
  };
  const Case cases[] = {{"while attacking", true}, {"while chasing a target out of reach", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lh::test::TestWorld tw;
    lh::GameObject* root = tw.world.CreateObject("Enemy");
    auto* animator = root->AddComponent<lh::Animator>();
    UnitSpec spec = Soldier({0, 0, 0}, 2, 6, /*move=*/true);
    spec.attackTag = "Prey";
    OptimizedUnit* unit = test::BuildUnit(
        *root, [&](const char* n) { return tw.world.CreateObject(n, &root->transform()); }, spec);
    unit->Enable();
    UnitSpec preySpec = Enemy(c.attackingBefore ? Vec3(1, 0, 0) : Vec3(20, 0, 0));
    preySpec.tag = "Prey";
    OptimizedUnit* prey = MakeUnit(tw.world, preySpec);
    tw.Step(2, 0.25f);
    ASSERT_EQ(unit->GetState(), c.attackingBefore ? SoldierState::ATTACK : SoldierState::MOVE);

    unit->OnVictory();
    // Puts the prey within reach in both cases, so staying in IDLE for 2 s is due to the
    // celebration and not to a lack of targets. After Enable the same prey is attacked.
    prey->transform().SetPosition({1, 0, 0});
    const float hitPoints = HealthOf(prey)->CurrentHitPoints();
    tw.Step(8, 0.25f);
    EXPECT_EQ(unit->GetState(), SoldierState::IDLE);
    EXPECT_EQ(animator->GetInteger("State"), OptimizedUnit::VictoryState);
    EXPECT_FLOAT_EQ(HealthOf(prey)->CurrentHitPoints(), hitPoints);

    unit->Enable();  // the next use
    tw.Step(2, 0.25f);
    EXPECT_EQ(unit->GetState(), SoldierState::ATTACK);
  }
}

}  // namespace
}  // namespace Game::Scripts
