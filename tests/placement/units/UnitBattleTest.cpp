// Units fighting on a real navigation mesh and physics ground.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "UnitKit.h"
#include "engine/assets/StateDump.h"
#include "engine/core/Ref.h"
#include "engine/nav/NavTestSupport.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "placement/units/WalkArea.h"

namespace {

using placement_test::Attacking;
using placement_test::Enemy;
using placement_test::Knight;
using placement_test::MakeUnit;
using placement_test::UnitSpec;

// A 40 x 40 field (mesh and ground collider, top at y = 0) with a walk area
// over its middle. The physics is declared first so it outlives the world.
struct Battlefield {
  Battlefield() {
    n.w.world.AddSystem(&physics);
    lh::GameObject* ground = n.w.world.CreateObject("Ground");
    ground->SetTag("Battle ground");
    ground->transform().SetPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<lh::BoxCollider>()->size = Vec3(40, 1, 40);
    EXPECT_TRUE(n.BuildField());
    WalkArea* area = n.w.world.CreateObject("Walk area")->AddComponent<WalkArea>();
    area->center = Vec3(0, 0, 0);
    area->area = Vec3(16, 4, 16);
  }
  int Count(const char* tag) const { return static_cast<int>(n.w.world.FindGameObjectsWithTag(tag).size()); }

  lh::PhysicsWorld physics;
  lh::test::NavWorld n;
};

class UnitBattleTest : public ::testing::Test, protected Battlefield {};

TEST_F(UnitBattleTest, TroopsWalkToTheEnemyKillItAndThenWanderTheWalkArea) {
  UnitSpec k = Knight({-6, 0, -1});
  k.damage = 40;
  Unit* first = MakeUnit(n.w.world, k);
  k.position = Vec3(-6, 0, 1);
  Unit* second = MakeUnit(n.w.world, k);
  UnitSpec e = Enemy({6, 0, 0});
  e.lives = 30;
  e.damage = 5;
  Unit* enemy = MakeUnit(n.w.world, e);
  for (Unit* u : {first, second, enemy}) u->Disable();
  n.w.Step(10);
  EXPECT_LT(lh::test::FlatDistance(first->transform().Position(), Vec3(-6, 0, -1)), 1e-4f)
      << "dormant units stand still";
  EXPECT_FLOAT_EQ(enemy->lives, 30);
  for (Unit* u : {first, second, enemy}) u->Enable();

  ASSERT_TRUE(n.StepUntil([&] { return Count("Enemy") == 0; }, 20)) << "the enemy was never killed";
  EXPECT_EQ(Count("Knight"), 2);
  EXPECT_LT(first->lives + second->lives, 200) << "the enemy fought back";
  EXPECT_GT(first->transform().Position().x, -4) << "the troops walked to it";

  // No enemy left: they wander between points of the walk area.
  n.w.StepSeconds(0.5);
  const Vec3 goal = first->RandomTarget();
  EXPECT_NE(goal, Vec3());
  EXPECT_LE(std::abs(goal.x), 8);
  EXPECT_LE(std::abs(goal.z), 8);
  EXPECT_FALSE(Attacking(*first));
  const Vec3 before = first->transform().Position();
  n.w.StepSeconds(1);
  EXPECT_GT(lh::test::FlatDistance(before, first->transform().Position()), 0.5f) << "walking to its point";
  EXPECT_LE(first->GetComponent<lh::NavMeshAgent>()->stoppingDistance, 2);
}

// Three troops in spread mode against two enemies, then wandering: the same
// battle twice gives the same state, object by object.
TEST(UnitBattle, TheSameBattleTwiceEndsInTheSameState) {
  auto fight = [] {
    Battlefield b;
    for (int i = 0; i < 3; ++i) {
      UnitSpec k = Knight({-6, 0, static_cast<float>(i * 2 - 2)});
      k.spread = true;
      k.damage = 25;
      MakeUnit(b.n.w.world, k);
    }
    for (int i = 0; i < 2; ++i) {
      UnitSpec e = Enemy({6, 0, static_cast<float>(i * 3)});
      e.lives = 40;
      MakeUnit(b.n.w.world, e);
    }
    b.n.w.StepSeconds(12);
    EXPECT_EQ(b.Count("Enemy"), 0) << "the battle was decided";
    return lh::DumpWorld(b.n.w.world);
  };
  const nlohmann::json first = fight();
  const nlohmann::json second = fight();
  ASSERT_GE(first["objects"].size(), 3u * 3u) << "three troops with their children are left to compare";
  EXPECT_EQ(first, second);
}

// The same battle with every unit on the step-by-step search and on the
// search units run: 24 troops (spread mode, a quarter of them nearest) charge
// 12 enemies; troops and enemies die and the survivors search again. After
// every step each unit has the same target and limit in both, and the
// battles end in the same state.
TEST(UnitBattle, TheStepByStepSearchAndTheUnitsSearchFightTheSameBattle) {
  struct Side {
    Battlefield b;
    std::vector<Unit*> units;
    std::vector<lh::Ref<Unit>> handles;  // null once the unit is removed: units[i] is then never read
    explicit Side(bool stepByStep) {
      for (int i = 0; i < 24; ++i) {
        UnitSpec k = Knight({-6 - static_cast<float>(i / 6), 0, static_cast<float>(i % 6) * 1.5f - 4});
        k.spread = i % 4 != 3;
        k.damage = 25;
        units.push_back(MakeUnit(b.n.w.world, k));
      }
      for (int i = 0; i < 12; ++i) {
        UnitSpec e = Enemy({6 + static_cast<float>(i / 6), 0, static_cast<float>(i % 6) * 2 - 5});
        e.lives = 40;
        e.damage = 30;
        units.push_back(MakeUnit(b.n.w.world, e));
      }
      for (Unit* u : units) {
        u->UseStepByStepSearch(stepByStep);
        handles.emplace_back(u);
      }
    }
    // Every unit's target and limit, by object ids (alike in both worlds); 0 for a unit gone.
    std::vector<std::int64_t> Targets() const {
      std::vector<std::int64_t> out;
      for (std::size_t i = 0; i < units.size(); ++i) {
        const Unit* u = units[i];
        if (!alive(i)) {
          out.push_back(0);
          continue;
        }
        const lh::GameObject* t = u->currentTarget.Get();
        out.push_back(t ? static_cast<std::int64_t>(t->Id()) : -1);
        out.push_back(u->MaxAlliesPerEnemy());
      }
      return out;
    }
    bool alive(std::size_t i) const {
      if (!handles[i]) return false;  // removed
      const Unit* u = units[i];
      for (const char* tag : {"Knight", "Enemy"})
        for (const lh::GameObject* o : b.n.w.world.FindGameObjectsWithTag(tag))
          if (o == &u->gameObject()) return true;
      return false;
    }
  };
  Side literal(true), fast(false);
  int raised = 0, deaths = 0;
  for (int step = 0; step < 600; ++step) {
    SCOPED_TRACE(testing::Message() << "step " << step);
    literal.b.n.w.Step(1, placement_test::kStep);
    fast.b.n.w.Step(1, placement_test::kStep);
    const std::vector<std::int64_t> targets = fast.Targets();
    ASSERT_EQ(targets, literal.Targets());
    for (std::size_t i = 0; i < targets.size(); ++i) {
      if (targets[i] == 0) ++deaths;
    }
    for (std::size_t i = 0; i < fast.units.size(); ++i)
      if (fast.alive(i) && fast.units[i]->MaxAlliesPerEnemy() > 1) ++raised;
  }
  EXPECT_GT(raised, 0) << "some troop had to raise its limit";
  EXPECT_GT(deaths, 0) << "units died and the others searched again";
  EXPECT_EQ(lh::DumpWorld(fast.b.n.w.world), lh::DumpWorld(literal.b.n.w.world));
}

}  // namespace
