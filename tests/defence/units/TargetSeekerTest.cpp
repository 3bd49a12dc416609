#include <gtest/gtest.h>

#include <vector>

#include "defence/level/King.h"
#include "defence/units/EnemyTargetSeeker.h"
#include "defence/units/SoldierTargetSeeker.h"
#include "defence/units/UnitTestKit.h"
#include "support/TestWorld.h"

namespace Game::Scripts {
namespace {

// A candidate on the x axis at a distance from the seeker at the origin.
struct Candidate {
  float x;
  float hitPoints = 10;
};

class SeekerTest : public ::testing::Test {
 protected:
  lh::GameObject* AddCandidate(Candidate c, const char* name = "Soldier") {
    lh::GameObject* o = w.world.CreateObject(name);
    o->transform().SetPosition({c.x, 0, 0});
    o->AddComponent<Health>()->SetCurrentHitPoints(c.hitPoints);
    objects.push_back(o);
    return o;
  }
  // The index in objects of the chosen candidate, -1 for none.
  int IndexOf(const Health* chosen) const {
    for (std::size_t i = 0; i < objects.size(); ++i)
      if (objects[i]->GetComponent<Health>() == chosen) return static_cast<int>(i);
    return -1;
  }
  lh::test::TestWorld w;
  std::vector<lh::GameObject*> objects;
};

TEST_F(SeekerTest, SoldierSeekerTakesTheNearestLivingCandidateFirstOnTies) {
  struct Case {
    const char* what;
    std::vector<Candidate> candidates;
    int expected;
  };
  const std::vector<Case> cases = {
      {"empty", {}, -1},
      {"nearest", {{5}, {-3}, {4}}, 1},
      {"tie: the earlier", {{-3}, {3}}, 0},
      {"a dead nearer one is skipped and hides nothing", {{7}, {1, 0}, {-2, -1}, {6}}, 3},
      {"all dead", {{1, 0}, {2, -4}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lh::test::TestWorld tw;
    auto* seeker = tw.world.CreateObject("Enemy")->AddComponent<SoldierTargetSeeker>();
    objects.clear();
    for (const Candidate& k : c.candidates) {
      lh::GameObject* o = tw.world.CreateObject("c");
      o->transform().SetPosition({k.x, 0, 0});
      o->AddComponent<Health>()->SetCurrentHitPoints(k.hitPoints);
      objects.push_back(o);
    }
    EXPECT_EQ(IndexOf(seeker->GetTarget(objects)), c.expected);
  }
}

// The enemy seeker at the origin, the king and soldiers on the axes.
class EnemySeekerTest : public SeekerTest {
 protected:
  void SetUp() override {
    test::UnitSpec spec;
    spec.name = "King";
    spec.tag = "Soldier";
    kingUnit = test::MakeUnit(w.world, spec);
    king = kingUnit->gameObject().AddComponent<King>();
    king->unit = kingUnit;
    seeker = w.world.CreateObject("Enemy")->AddComponent<EnemyTargetSeeker>();
    w.Step();  // the seeker finds the king
  }
  void PlaceKing(float distance) {
    kingUnit->transform().SetPosition({0, 0, distance});
    objects.push_back(&kingUnit->gameObject());
  }
  OptimizedUnit* kingUnit = nullptr;
  King* king = nullptr;
  EnemyTargetSeeker* seeker = nullptr;
};

TEST_F(EnemySeekerTest, TheKingWinsWhenAtLeastAsNearAsTheBestOtherOutsideTheRadius) {
  struct Case {
    float radius, king, soldier;
    bool kingChosen;
  };
  const Case cases[] = {
      {5, 10, 12, true},  // the king is nearer
      {5, 10, 8, false},  // the soldier is nearer
      {5, 3, 4, false},   // the soldier is within the radius
      {5, 3, 6, true},    // outside the radius, the king nearer
      {5, 6, 6, true},    // tie, the soldier outside the radius
      {5, 5, 5, false},   // tie, the soldier exactly on the radius keeps priority
      {0, 2, 2, true},    // radius 0: the king wins every tie
      {0, 2, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "radius " << c.radius << " king " << c.king << " soldier " << c.soldier);
    objects.clear();
    seeker->toleranceRadius = c.radius;
    AddCandidate({-c.soldier});
    PlaceKing(c.king);
    const Health* chosen = seeker->GetTarget(objects);
    EXPECT_EQ(chosen, c.kingChosen ? kingUnit->health.Get() : objects[0]->GetComponent<Health>());
    w.world.DestroyImmediate(objects[0]);
  }
}

TEST_F(EnemySeekerTest, ADeadKingIsNeverChosen) {
  seeker->toleranceRadius = 0;
  PlaceKing(1);
  kingUnit->health->SetCurrentHitPoints(0);
  EXPECT_EQ(seeker->GetTarget(objects), nullptr) << "only the dead king";
  AddCandidate({-9});
  AddCandidate({-4, 0});
  EXPECT_EQ(IndexOf(seeker->GetTarget(objects)), 1) << "the nearest living other one";
}

TEST_F(EnemySeekerTest, WithNoOtherLivingCandidateTheLivingKingIsChosen) {
  seeker->toleranceRadius = 100;
  AddCandidate({-1, 0});
  PlaceKing(50);
  EXPECT_EQ(seeker->GetTarget(objects), kingUnit->health.Get());
  objects.clear();
  EXPECT_EQ(seeker->GetTarget(objects), nullptr);
}

TEST_F(EnemySeekerTest, AKingMissingFromTheCandidatesIsNotAttacked) {
  // The king exists and lives but does not carry the enemies' attack tag.
  AddCandidate({-12});
  kingUnit->transform().SetPosition({0, 0, 1});
  EXPECT_EQ(IndexOf(seeker->GetTarget(objects)), 0);
}

TEST(EnemySeeker, WithoutAKingItIsTheNearestLivingCandidate) {
  lh::test::TestWorld w;
  auto* seeker = w.world.CreateObject("Enemy")->AddComponent<EnemyTargetSeeker>();
  std::vector<lh::GameObject*> objects;
  for (float x : {4.0f, -2.0f, 3.0f}) {
    lh::GameObject* o = w.world.CreateObject("Soldier");
    o->transform().SetPosition({x, 0, 0});
    o->AddComponent<Health>()->SetCurrentHitPoints(1);
    objects.push_back(o);
  }
  w.Step();
  EXPECT_EQ(seeker->GetTarget(objects), objects[1]->GetComponent<Health>());
  EXPECT_EQ(seeker->GetTarget({}), nullptr);
}

}  // namespace
}  // namespace Game::Scripts
