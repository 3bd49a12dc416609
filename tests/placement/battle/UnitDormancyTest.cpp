/*
 * Checks the two states UnitDormancy puts a unit into: asleep while the army is being placed, and
 * awake for the battle. The fixture builds a unit with parts on its root, on children and on a
 * grandchild, and the tests call Disable and Enable on it directly and compare the flags of the
 * parts. Most of this needs no frame to pass, as both calls act at once; the last test steps the
 * world to show when a sleeping Unit starts running.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/fx/AudioClip.h"
#include "engine/fx/AudioSource.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "placement/battle/LevelData.h"
#include "placement/battle/UnitDormancy.h"
#include "placement/units/Archer.h"
#include "placement/units/Unit.h"
#include "support/TestWorld.h"

namespace {

// A unit built in code with every part the two states touch, and two
// bystanders: an effect that is already off and a child that is not "Health".
class UnitDormancyTest : public ::testing::Test {
 protected:
  // The tree is Knight(Clone) with Health, Body and Shield below it, and Body holds Sparks, Dust
  // and a second Health. Root and Body both have an animator, and root, Sparks and Dust an effect,
  // so the tests can tell what is done to the root from what is done further down.
  void SetUp() override {
    clip.length = 1;
    unit = w.world.CreateObject("Knight(Clone)");
    unit->SetTag("Knight");
    agent = unit->AddComponent<lh::NavMeshAgent>();
    box = unit->AddComponent<lh::BoxCollider>();
    sphere = unit->AddComponent<lh::SphereCollider>();
    audio = unit->AddComponent<lh::AudioSource>();
    audio->clip.resource = &clip;
    rootAnimator = unit->AddComponent<lh::Animator>();
    rootEffect = unit->AddComponent<lh::ParticleEffect>();
    health = Child(unit, "Health");
    lh::GameObject* body = Child(unit, "Body");
    bodyAnimator = body->AddComponent<lh::Animator>();
    sparks = Child(body, "Sparks");
    sparks->AddComponent<lh::ParticleEffect>();
    dust = Child(body, "Dust");
    dust->AddComponent<lh::ParticleEffect>();
    // Off from the start, to show that Enable switches effect objects on without remembering how
    // they were before.
    dust->SetActive(false);
    shield = Child(unit, "Shield");
    deepHealth = Child(body, "Health");  // not a direct child: left alone
  }
  lh::GameObject* Child(lh::GameObject* parent, const char* name) {
    return w.world.CreateObject(name, &parent->transform());
  }

  lh::test::TestWorld w;
  lh::AudioClip clip;
  lh::GameObject* unit = nullptr;
  lh::NavMeshAgent* agent = nullptr;
  lh::BoxCollider* box = nullptr;
  lh::SphereCollider* sphere = nullptr;
  lh::AudioSource* audio = nullptr;
  lh::Animator* rootAnimator = nullptr;
  lh::Animator* bodyAnimator = nullptr;
  lh::ParticleEffect* rootEffect = nullptr;
  lh::GameObject* health = nullptr;
  lh::GameObject* sparks = nullptr;
  lh::GameObject* dust = nullptr;
  lh::GameObject* shield = nullptr;
  lh::GameObject* deepHealth = nullptr;
};

// Dust was already off, so its check shows just that Disable leaves it off; Sparks is the one that
// really changes. The play count of 0 shows that falling asleep makes no sound.
TEST_F(UnitDormancyTest, DormantUnitsStandStillUnhittableWithoutAHealthBar) {
  UnitDormancy::Disable(*unit);
  EXPECT_FALSE(agent->Enabled());
  EXPECT_FALSE(box->Enabled());
  EXPECT_FALSE(sphere->Enabled()) << "every collider of the root";
  EXPECT_FALSE(health->ActiveSelf());
  EXPECT_FALSE(sparks->ActiveSelf());
  EXPECT_FALSE(dust->ActiveSelf());
  EXPECT_FALSE(rootAnimator->GetBool("Start"));
  EXPECT_FALSE(bodyAnimator->GetBool("Start"));
  EXPECT_EQ(audio->playCount(), 0);

  // What stays: the unit itself, its tag, its other parts.
  EXPECT_TRUE(unit->ActiveInHierarchy()) << "an effect on the root does not switch the unit off";
  EXPECT_TRUE(rootEffect->Enabled());
  EXPECT_EQ(unit->Tag(), "Knight");
  EXPECT_TRUE(shield->ActiveSelf());
  EXPECT_TRUE(deepHealth->ActiveSelf()) << "only the direct child named Health";
  EXPECT_TRUE(audio->Enabled());
}

TEST_F(UnitDormancyTest, EnablingWakesEveryPartAndPlaysTheSound) {
  UnitDormancy::Disable(*unit);
  UnitDormancy::Enable(*unit);
  EXPECT_TRUE(agent->Enabled());
  EXPECT_TRUE(box->Enabled());
  EXPECT_TRUE(sphere->Enabled());
  EXPECT_TRUE(health->ActiveSelf());
  EXPECT_TRUE(sparks->ActiveSelf());
  EXPECT_TRUE(dust->ActiveSelf()) << "the effect objects are switched on, also one that was off before";
  EXPECT_TRUE(rootAnimator->GetBool("Start"));
  EXPECT_TRUE(bodyAnimator->GetBool("Start"));
  EXPECT_EQ(audio->playCount(), 1);
  EXPECT_TRUE(audio->isPlaying());

  // There is no Disable in between: Enable does not look at whether the unit is already awake, so
  // calling it twice plays the sound twice.
  UnitDormancy::Enable(*unit);
  EXPECT_EQ(audio->playCount(), 2) << "each wake starts the sound again";
}

TEST_F(UnitDormancyTest, AnimatorsSwitchedOffStillTakeTheParameter) {
  // Switching Body off takes its animator out of the active tree, so this passes only if the
  // search for animators also covers inactive objects.
  bodyAnimator->gameObject().SetActive(false);
  UnitDormancy::Enable(*unit);
  EXPECT_TRUE(bodyAnimator->GetBool("Start")) << "it plays on when its object comes back";
}

// Both calls have to cope with an object that has no agent, collider, sound, animator, effect or
// Health child; getting through them without a crash is the main point here.
TEST_F(UnitDormancyTest, AUnitWithNoPartsIsLeftAsItIs) {
  lh::GameObject* bare = w.world.CreateObject("Bare");
  UnitDormancy::Disable(*bare);
  UnitDormancy::Enable(*bare);
  EXPECT_TRUE(bare->ActiveInHierarchy());
}

TEST_F(UnitDormancyTest, TheFightingComponentsSleepAndWakeWithTheRest) {
  LevelData levelData;
  levelData.spreadUnits = true;
  w.world.CreateObject("Healthbar", &health->transform());
  Unit* fighter = unit->AddComponent<Unit>();
  fighter->lives = 100;  // alive: a unit of no lives dies, and is removed, in its first frame
  // The unit refers to the local level data by pointer, so the change of spreadUnits further down
  // is seen by the next Disable.
  fighter->levelData.resource = &levelData;
  Archer* archer = unit->AddComponent<Archer>();
  // Called before the first frame, so the Unit has had no chance to start. The three frames that
  // follow show that it stays that way for as long as it is disabled.
  UnitDormancy::Disable(*unit);
  EXPECT_FALSE(fighter->Enabled());
  EXPECT_FALSE(archer->Enabled());
  EXPECT_TRUE(fighter->spread) << "taken from the level data";
  EXPECT_FALSE(fighter->IsInitialized()) << "set up when it first runs, at the battle start";
  w.Step(3);
  EXPECT_FALSE(fighter->Started());

  levelData.spreadUnits = false;
  // The unit is already dormant here. A repeated Disable is allowed and copies spreadUnits again,
  // so spread goes from true to false.
  UnitDormancy::Disable(*unit);
  EXPECT_FALSE(fighter->spread) << "afresh each time";
  UnitDormancy::Enable(*unit);
  EXPECT_TRUE(fighter->Enabled());
  EXPECT_TRUE(archer->Enabled());
  // One frame after waking is enough for the Unit to set itself up; Enable alone only switches the
  // component on.
  w.Step();
  EXPECT_TRUE(fighter->IsInitialized());
}

}  // namespace
