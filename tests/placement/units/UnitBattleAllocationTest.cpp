// A placement battle in steady state makes no heap allocation: melee troops
// trading blows and archers shooting, their arrows made, flying, sticking in
// their targets and destroyed, step after step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "UnitKit.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Template.h"
#include "engine/nav/NavTestSupport.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "placement/units/Arrow.h"
#include "placement/units/WalkArea.h"
#include "support/AllocationCount.h"

namespace {

using placement_test::Enemy;
using placement_test::Knight;
using placement_test::kStep;
using placement_test::MakeUnit;
using placement_test::UnitSpec;

// Six melee units and three archers a side on a 40 x 40 field, with lives
// nobody can drain: the fight goes on as it is for as long as it is stepped.
// Every animator plays an idle state and, while "Attacking", a looping attack
// of one second, so archers shoot once a second. The systems are declared
// first so they outlive the world.
struct EndlessBattle {
  EndlessBattle() {
    lh::World& world = n.w.world;
    world.AddSystem(&physics);
    world.AddSystem(&animation);
    lh::GameObject* ground = world.CreateObject("Ground");
    ground->SetTag(Arrow::kBattleGroundTag);
    ground->transform().SetPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<lh::BoxCollider>()->size = Vec3(40, 1, 40);
    built = n.BuildField();
    WalkArea* area = world.CreateObject("Walk area")->AddComponent<WalkArea>();
    area->center = Vec3(0, 0, 0);
    area->area = Vec3(16, 4, 16);
    MakeController();
    lh::GameObject& a = arrowTemplate.Root();
    a.AddComponent<Arrow>();
    a.AddComponent<lh::Rigidbody>();
    auto* tip = a.AddComponent<lh::SphereCollider>();
    tip->radius = 0.05f;
    tip->isTrigger = true;

    for (int side : {-1, 1}) {
      for (int i = 0; i < 9; ++i) {
        const bool archer = i >= 6;
        const Vec3 at(static_cast<float>(side) * (archer ? 9.0f : 5.0f), 0, static_cast<float>(i % 6) * 1.5f - 4);
        UnitSpec s = side < 0 ? Knight(at) : Enemy(at);
        s.lives = 1e9f;
        s.archer = archer;
        s.reach = archer ? 10 : 1.5f;
        Unit* unit = MakeUnit(world, s);
        unit->GetComponent<lh::Animator>()->controller.resource = &controller;
        if (archer) ArmArcher(*unit->GetComponent<Archer>());
      }
    }
  }

  void MakeController() {
    controller.SetIdentity("Unit controller", &lh::TypeOf<lh::AnimatorController>());
    for (const char* name : {"Idle", "Attack"}) {
      lh::AnimatorState state;
      state.name = name;
      controller.states.push_back(state);
    }
    for (const char* name : {Unit::kAttacking, Unit::kStart}) {
      lh::AnimatorParameter p;
      p.name = name;
      p.type = lh::AnimatorParameterType::Bool;
      controller.parameters.push_back(p);
    }
    lh::AnimatorTransition toAttack;
    toAttack.from = "Idle";
    toAttack.to = "Attack";
    toAttack.conditions.push_back({Unit::kAttacking, lh::AnimatorConditionMode::If, 0});
    lh::AnimatorTransition toIdle;
    toIdle.from = "Attack";
    toIdle.to = "Idle";
    toIdle.conditions.push_back({Unit::kAttacking, lh::AnimatorConditionMode::IfNot, 0});
    controller.transitions = {toAttack, toIdle};
  }

  void ArmArcher(Archer& archer) {
    archer.arrow.root = &arrowTemplate.Root();
    lh::GameObject* spawner = n.w.world.CreateObject("Arrow spawner", &archer.transform());
    spawner->transform().SetLocalPosition(Vec3(0, 1.5f, 0.5f));
    archer.arrowSpawner = spawner;
    archer.animationArrow = n.w.world.CreateObject("Hand arrow", &archer.transform());
  }

  // The highest object id among the arrows, 0 with none.
  std::uint64_t NewestArrow() const {
    std::vector<Arrow*> arrows;
    n.w.world.FindObjectsOfType<Arrow>(arrows);
    std::uint64_t newest = 0;
    for (const Arrow* a : arrows) newest = std::max(newest, a->gameObject().Id());
    return newest;
  }

  lh::PhysicsWorld physics;
  lh::AnimationSystem animation;
  lh::AnimatorController controller;
  lh::Template arrowTemplate{"Arrow"};
  lh::test::NavWorld n;
  bool built = false;
};

TEST(UnitBattleAllocations, AFightWithArrowsFlyingAllocatesNothingOnceSettled) {
  if (!lh::test::AllocationCountWorks()) GTEST_SKIP() << "no allocation count under AddressSanitizer";
  EndlessBattle battle;
  ASSERT_TRUE(battle.built);
  // 15 s: the armies meet, archers shoot, and the arrows in flight and stuck
  // (each gone after 5 s) reach their usual number.
  battle.n.w.Step(750, kStep);
  const std::uint64_t newestBefore = battle.NewestArrow();
  ASSERT_GT(newestBefore, 0u) << "the archers shot during the warm-up";
  {
    lh::test::CountAllocations count;
    battle.n.w.Step(250, kStep);  // 5 s: an arrow's lifetime
    EXPECT_EQ(count.Count(), 0) << "heap allocations in 5 s of a settled fight";
  }
  EXPECT_GT(battle.NewestArrow(), newestBefore) << "arrows were still shot while counting";
  EXPECT_EQ(battle.n.w.world.FindGameObjectsWithTag("Enemy").size(), 9u) << "nobody died";
}

}  // namespace
