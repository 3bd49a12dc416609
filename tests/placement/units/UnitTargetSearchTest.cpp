#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UnitKit.h"
#include "engine/core/Log.h"
#include "support/TestWorld.h"

namespace {

using placement_test::Enemy;
using placement_test::Knight;
using placement_test::MakeUnit;
using placement_test::UnitSpec;

// The objects a unit of that attack tag would search among, in lookup order.
std::vector<lh::GameObject*> Candidates(const lh::World& world, const char* tag) {
  std::vector<lh::GameObject*> out;
  world.FindGameObjectsWithTag(tag, out);
  return out;
}

// Error lines logged while it lives.
struct ErrorLog {
  ErrorLog()
      : token(lh::Log::AddSink([this](lh::LogLevel level, std::string_view message) {
          if (level == lh::LogLevel::Error) lines.emplace_back(message);
        })) {}
  ~ErrorLog() { lh::Log::RemoveSink(token); }
  std::vector<std::string> lines;
  int token;
};

TEST(UnitTargetSearch, NearestModeTakesTheStrictlyNearestAndTiesGoToTheEarlierInLookupOrder) {
  struct Case {
    const char* what;
    std::vector<Vec3> enemies;  // created in this order
    int expected;               // index into enemies
  };
  const Case cases[] = {
      {"nearest wins wherever it stands in the list", {{5, 0, 0}, {0, 0, 2}, {-3, 0, 0}}, 1},
      {"a tie goes to the one created first", {{0, 0, 4}, {4, 0, 0}, {0, 0, -4}}, 0},
      {"a tie behind a farther one still goes to the earlier", {{9, 0, 0}, {0, 0, 3}, {3, 0, 0}}, 1},
      {"height counts: full 3D distance", {{2, 0, 0}, {0, 1.9f, 0.5f}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lh::test::TestWorld t;
    Unit* knight = MakeUnit(t.world, Knight({0, 0, 0}));
    std::vector<lh::GameObject*> made;
    for (Vec3 at : c.enemies) made.push_back(&MakeUnit(t.world, Enemy(at))->gameObject());
    const std::vector<lh::GameObject*> candidates = Candidates(t.world, "Enemy");
    ASSERT_EQ(candidates, made) << "the tag lookup gives active objects in creation order";
    EXPECT_EQ(SearchTargetStepByStep(*knight, candidates), made[static_cast<std::size_t>(c.expected)]);
    EXPECT_EQ(knight->MaxAlliesPerEnemy(), 1) << "nearest mode never touches the limit";
  }
}

TEST(UnitTargetSearch, TheTagLookupLeavesInactiveObjectsOut) {
  lh::test::TestWorld t;
  Unit* knight = MakeUnit(t.world, Knight({0, 0, 0}));
  Unit* hidden = MakeUnit(t.world, Enemy({1, 0, 0}));
  Unit* visible = MakeUnit(t.world, Enemy({6, 0, 0}));
  hidden->gameObject().SetActive(false);
  EXPECT_EQ(SearchTargetStepByStep(*knight, Candidates(t.world, "Enemy")), &visible->gameObject());
}

// Three enemies at 2, 4 and 6 from the troops' line, four troops in spread
// mode searching one after the other (each keeping what it found).
TEST(UnitTargetSearch, SpreadModeSharesThreeEnemiesOutAmongFourTroopsAndTheFourthRaisesItsLimit) {
  lh::test::TestWorld t;
  std::vector<Unit*> troops;
  for (int i = 0; i < 4; ++i) {
    UnitSpec s = Knight({0, 0, static_cast<float>(i) * 0.1f});
    s.spread = true;
    troops.push_back(MakeUnit(t.world, s));
  }
  lh::GameObject* near = &MakeUnit(t.world, Enemy({2, 0, 0}))->gameObject();
  lh::GameObject* middle = &MakeUnit(t.world, Enemy({4, 0, 0}))->gameObject();
  lh::GameObject* far = &MakeUnit(t.world, Enemy({6, 0, 0}))->gameObject();
  const std::vector<lh::GameObject*> enemies = Candidates(t.world, "Enemy");

  const lh::GameObject* expected[] = {near, middle, far, near};
  const int limits[] = {1, 1, 1, 2};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(testing::Message() << "troop " << i);
    Unit* troop = troops[static_cast<std::size_t>(i)];
    troop->currentTarget = SearchTargetStepByStep(*troop, enemies);
    EXPECT_EQ(troop->currentTarget.Get(), expected[i]);
    EXPECT_EQ(troop->MaxAlliesPerEnemy(), limits[i]);
  }
  // The raised limit stays with the fourth troop: searching again it joins
  // a target that has one ally at once, and passes over one that has two.
  troops[3]->currentTarget = nullptr;
  EXPECT_EQ(SearchTargetStepByStep(*troops[3], enemies), near);
  troops[1]->currentTarget = near;
  EXPECT_EQ(SearchTargetStepByStep(*troops[3], enemies), middle) << "near has two now, middle none";
  EXPECT_EQ(troops[3]->MaxAlliesPerEnemy(), 2);
}

TEST(UnitTargetSearch, ArchersNeverCountAgainstTheLimit) {
  lh::test::TestWorld t;
  lh::GameObject* near = &MakeUnit(t.world, Enemy({2, 0, 0}))->gameObject();
  lh::GameObject* far = &MakeUnit(t.world, Enemy({8, 0, 0}))->gameObject();
  for (int i = 0; i < 3; ++i) {
    UnitSpec s = Knight({0, 0, 1});
    s.archer = true;
    MakeUnit(t.world, s)->currentTarget = near;
  }
  UnitSpec s = Knight({0, 0, 0});
  s.spread = true;
  Unit* troop = MakeUnit(t.world, s);
  EXPECT_TRUE(troop->canAttack(*near));
  EXPECT_EQ(SearchTargetStepByStep(*troop, Candidates(t.world, "Enemy")), near);
  // One melee ally on it fills it.
  MakeUnit(t.world, Knight({0, 0, 2}))->currentTarget = near;
  EXPECT_FALSE(troop->canAttack(*near));
  EXPECT_EQ(SearchTargetStepByStep(*troop, Candidates(t.world, "Enemy")), far);
}

TEST(UnitTargetSearch, ObjectsOfTheUnitsTagWithoutAUnitAreSkippedByTheRoomTest) {
  lh::test::TestWorld t;
  lh::GameObject* enemy = &MakeUnit(t.world, Enemy({2, 0, 0}))->gameObject();
  t.world.CreateObject("Banner")->SetTag("Knight");  // tagged like a troop, but no Unit
  Unit* troop = MakeUnit(t.world, Knight({0, 0, 0}));
  EXPECT_TRUE(troop->canAttack(*enemy));
}

// One enemy that `allies` melee troops already attack: a fresh troop's limit
// climbs by one per pass until it exceeds their count, or the search gives up
// after 300 passes.
TEST(UnitTargetSearch, TheLimitClimbsOnePerPassAndTheSearchGivesUpAfterThreeHundredPasses) {
  struct Case {
    int allies;
    bool found;
    int limitAfter;
  };
  const Case cases[] = {
      {1, true, 2},
      {299, true, 300},   // found in the last pass
      {300, false, 301},  // every pass full: "Infinite loop"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.allies << " allies on the enemy");
    lh::test::TestWorld t;
    lh::GameObject* enemy = &MakeUnit(t.world, Enemy({3, 0, 0}))->gameObject();
    for (int i = 0; i < c.allies; ++i) {
      lh::GameObject* ally = t.world.CreateObject("Ally");
      ally->SetTag("Knight");
      ally->AddComponent<Unit>()->currentTarget = enemy;
    }
    UnitSpec s = Knight({0, 0, 0});
    s.spread = true;
    Unit* troop = MakeUnit(t.world, s);
    ErrorLog log;
    lh::GameObject* found = SearchTargetStepByStep(*troop, Candidates(t.world, "Enemy"));
    EXPECT_EQ(found, c.found ? enemy : nullptr);
    EXPECT_EQ(troop->MaxAlliesPerEnemy(), c.limitAfter);
    EXPECT_EQ(log.lines, c.found ? std::vector<std::string>{} : std::vector<std::string>{"Infinite loop"});
  }
}

TEST(UnitTargetSearch, ArchersAndEnemiesSearchNearestWhateverSpreadSays) {
  struct Case {
    const char* what;
    const char* side;
    const char* foe;
    bool archer;
    bool spreadAfterInit;
  };
  const Case cases[] = {
      {"archer", "Knight", "Enemy", true, false},
      {"enemy", "Enemy", "Knight", false, false},
      {"melee troop", "Knight", "Enemy", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lh::test::TestWorld t;
    auto spec = [&](Vec3 at, const char* tag, const char* attacks) {
      UnitSpec s;
      s.name = tag;
      s.tag = tag;
      s.attackTag = attacks;
      s.position = at;
      s.spread = true;
      return s;
    };
    // Two targets, and a melee unit of the searcher's side already on the nearer one.
    lh::GameObject* near = &MakeUnit(t.world, spec({2, 0, 0}, c.foe, c.side))->gameObject();
    lh::GameObject* far = &MakeUnit(t.world, spec({5, 0, 0}, c.foe, c.side))->gameObject();
    MakeUnit(t.world, spec({0, 0, 1}, c.side, c.foe))->currentTarget = near;
    UnitSpec searcher = spec({0, 0, 0}, c.side, c.foe);
    searcher.archer = c.archer;
    Unit* unit = MakeUnit(t.world, searcher);
    t.Step(1, placement_test::kStep);  // initialisation, then the first step's search
    EXPECT_EQ(unit->spread, c.spreadAfterInit);
    EXPECT_EQ(unit->currentTarget.Get(), c.spreadAfterInit ? far : near);
  }
}

// The units' own search keeps room counts within a physics step; targets
// set by hand between steps must be seen by the next step's searches.
TEST(UnitTargetSearch, TheUnitsSearchSeesTargetsSetByHandBetweenSteps) {
  lh::test::TestWorld t;
  std::vector<Unit*> troops;
  for (int i = 0; i < 3; ++i) {
    UnitSpec s = Knight({0, 0, static_cast<float>(i) * 0.1f});
    s.spread = true;
    troops.push_back(MakeUnit(t.world, s));
  }
  lh::GameObject* near = &MakeUnit(t.world, Enemy({2, 0, 0}))->gameObject();
  lh::GameObject* far = &MakeUnit(t.world, Enemy({6, 0, 0}))->gameObject();
  t.Step(1, placement_test::kStep);  // initialisation, then every troop searches in turn
  ASSERT_EQ(troops[0]->currentTarget.Get(), near);
  ASSERT_EQ(troops[1]->currentTarget.Get(), far);
  ASSERT_EQ(troops[2]->currentTarget.Get(), near) << "both taken: its limit rose to 2";
  ASSERT_EQ(troops[2]->MaxAlliesPerEnemy(), 2);

  // By hand: the first troop moves over to far, the third loses its target.
  // Counts left over from the last step would say near has two and far one.
  troops[0]->currentTarget = far;
  troops[2]->currentTarget = nullptr;
  t.Step(1, placement_test::kStep);
  EXPECT_EQ(troops[2]->currentTarget.Get(), near) << "near has none now, far two";
  EXPECT_EQ(troops[2]->MaxAlliesPerEnemy(), 2);
}

}  // namespace
