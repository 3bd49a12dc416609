// The unit's one-walk target search against the search written out step by
// step, over seeded random scenes: the same target, the same raised limit and
// the same "Infinite loop" for every unit, in the order the units search,
// with each search's result changing the counts the later ones see.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "UnitKit.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "placement/units/TargetRoom.h"

namespace {

using placement_test::MakeUnit;
using placement_test::UnitSpec;

// "Infinite loop" lines logged while it lives.
struct LoopLog {
  LoopLog()
      : token(lh::Log::AddSink([this](lh::LogLevel level, std::string_view message) {
          if (level == lh::LogLevel::Error && message == "Infinite loop") ++lines;
        })) {}
  ~LoopLog() { lh::Log::RemoveSink(token); }
  LoopLog(const LoopLog&) = delete;
  LoopLog& operator=(const LoopLog&) = delete;
  int lines = 0;
  int token;
};

// How often the scenes reached the cases the fast search has to get right;
// each must come up, or the scenes test less than they claim.
struct Seen {
  int searches = 0;
  int tiesAtTheChoice = 0;   // another enemy at the chosen one's distance
  int climbs = 0;            // the limit rose
  int longClimbs = 0;        // by 20 or more in one search
  int infiniteLoops = 0;
  int retargets = 0;         // a unit that had a target searched again
  int afterDeferredDestroy = 0;
  int afterImmediateDestroy = 0;
  int afterSwitchOff = 0;
  int archerSearches = 0;
  int largeFieldSearches = 0;  // among a hundred enemies or more (many cells, long rings)
  int farOffSearches = 0;      // with an enemy too far out, or nowhere, for the grid
};

std::uint64_t IdOf(const lh::GameObject* o) { return o ? o->Id() : 0; }

// Distance ties for the search's answer among the enemies it could take.
bool TieAtChoice(const Unit& unit, const lh::GameObject* chosen, std::span<lh::GameObject* const> enemies) {
  if (!chosen) return false;
  const Vec3 own = unit.transform().Position();
  const float d = Vec3::Distance(own, chosen->transform().Position());
  for (const lh::GameObject* e : enemies)
    if (e != chosen && Vec3::Distance(own, e->transform().Position()) == d) return true;
  return false;
}

// One random scene, built alike in two worlds from the same seed: enemies,
// troops of all kinds (spread, nearest, archers), crowds of allies already on
// some enemies, enemies switched off. Objects are created in the same order
// in both worlds, so their ids match.
struct Scene {
  explicit Scene(std::uint64_t seed) : world(seed) {
    std::mt19937_64 rng(seed);
    const auto draw = [&](int below) { return static_cast<int>(rng() % static_cast<std::uint64_t>(below)); };
    const auto chance = [&](int percent) { return draw(100) < percent; };
    const auto pick = [&]() -> lh::GameObject* {
      return enemies.empty() ? nullptr : enemies[static_cast<std::size_t>(draw(static_cast<int>(enemies.size())))];
    };
    // Integer places on a small grid, so equal distances are common.
    const auto place = [&](int half) {
      const auto c = [&] { return static_cast<float>(draw(2 * half + 1) - half); };
      const float x = c(), z = c();
      return Vec3(x, chance(10) ? c() : 0.0f, z);
    };

    const bool crowded = chance(2);  // piles of allies: long climbs and the 300-pass cap
    // Armies of hundreds, sometimes in one line, with troops inside and well
    // outside the enemies' box: the grid's rings, its edges and flat boxes.
    large = !crowded && chance(3);
    const bool line = large && chance(30);
    const int half = large ? 6 + draw(10) : 1 + draw(4);
    const int enemyCount = crowded ? 1 + draw(2) : large ? 100 + draw(300) : draw(13);
    for (int i = 0; i < enemyCount; ++i) {
      UnitSpec e;
      e.name = "Enemy";
      e.tag = "Enemy";
      e.attackTag = "Knight";
      e.position = place(half + 1);
      if (line) e.position.z = 0;
      enemies.push_back(&MakeUnit(world, e)->gameObject());
    }
    // Now and then an enemy no search can take (nowhere, or out past where
    // squares stay finite): the fast search must not be misled by it.
    farOff = chance(1) && !enemies.empty();
    if (farOff) {
      const float nowhere = chance(50) ? std::numeric_limits<float>::quiet_NaN() : 3e30f;
      enemies[static_cast<std::size_t>(draw(static_cast<int>(enemies.size())))]->transform().SetPosition(
          Vec3(nowhere, 0, 1));
    }
    const int troopCount = crowded ? 1 + draw(3) : large ? 20 + draw(40) : 1 + draw(20);
    for (int i = 0; i < troopCount; ++i) {
      UnitSpec k;
      k.position = place(large && chance(30) ? half * 3 : half);
      k.spread = chance(80);
      k.archer = chance(20);
      Unit* troop = MakeUnit(world, k);
      if (chance(30)) troop->currentTarget = pick();
      troops.push_back(troop);
    }
    // Allies that only hold a target; some of them archers, some without a Unit.
    const int crowd = crowded ? 250 + draw(150) : draw(6);
    for (int i = 0; i < crowd; ++i) {
      lh::GameObject* ally = world.CreateObject("Ally");
      ally->SetTag("Knight");
      if (chance(3)) continue;
      if (chance(5)) ally->AddComponent<Archer>();
      ally->AddComponent<Unit>()->currentTarget = crowded && i < 250 ? enemies.front() : pick();
    }
    // Some enemies out of the lookup; allies may still hold them.
    for (lh::GameObject* e : enemies)
      if (chance(8)) e->SetActive(false);
  }

  lh::World world;
  std::vector<lh::GameObject*> enemies;  // creation order, deleted ones taken out
  std::vector<Unit*> troops;             // creation order
  bool large = false;                    // a hundred enemies or more
  bool farOff = false;                   // one enemy out of the grid's reach
};

// The searches of one step in both scenes: the troops in a random order,
// some of them twice, with troops destroyed, switched off and enemies
// deleted between searches. Each search's result becomes the unit's target,
// as in its step, so later searches see it.
void RunScene(std::uint64_t seed, Seen& seen) {
  Scene literal(seed), fast(seed);
  const std::shared_ptr<TargetRoom> room = TargetRoom::Of(fast.world);
  std::mt19937_64 rng(seed * 7919);
  const auto draw = [&](std::size_t below) { return static_cast<std::size_t>(rng() % below); };
  const auto chance = [&](int percent) { return draw(100) < static_cast<std::size_t>(percent); };

  std::vector<std::size_t> order(literal.troops.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), rng);
  for (std::size_t i = 0, n = order.size(); i < n; ++i)
    if (chance(15)) order.push_back(order[i]);  // searches again later in the step

  bool deferred = false, immediate = false, switchedOff = false;
  for (std::size_t turn = 0; turn < order.size(); ++turn) {
    const std::size_t who = order[turn];
    // Between searches: a troop whose death routine ended this frame (it
    // stays in the lookup, and counts, until the frame's end), an enemy
    // deleted at once, a troop switched off.
    if (chance(10)) {
      const std::size_t victim = draw(literal.troops.size());
      literal.world.Destroy(&literal.troops[victim]->gameObject());
      fast.world.Destroy(&fast.troops[victim]->gameObject());
      deferred = true;
    }
    if (chance(5) && literal.enemies.size() > 1) {
      const std::size_t at = draw(literal.enemies.size());
      for (Scene* scene : {&literal, &fast}) {
        scene->world.DestroyImmediate(scene->enemies[at]);
        scene->enemies.erase(scene->enemies.begin() + static_cast<std::ptrdiff_t>(at));
      }
      immediate = true;
    }
    if (chance(5)) {
      const std::size_t off = draw(literal.troops.size());
      if (off != who) {
        literal.troops[off]->gameObject().SetActive(false);
        fast.troops[off]->gameObject().SetActive(false);
        switchedOff = true;
      }
    }

    Unit& reference = *literal.troops[who];
    Unit& unit = *fast.troops[who];
    if (!unit.gameObject().ActiveInHierarchy()) continue;  // a switched-off unit does not step
    SCOPED_TRACE(testing::Message() << "scene " << seed << ", turn " << turn << ", troop " << who);
    const int limitBefore = unit.MaxAlliesPerEnemy();
    ASSERT_EQ(reference.MaxAlliesPerEnemy(), limitBefore);
    lh::GameObject* const had = unit.currentTarget.Get();
    ASSERT_EQ(IdOf(reference.currentTarget.Get()), IdOf(had));

    const std::vector<lh::GameObject*>& lookup = literal.world.FindGameObjectsWithTag("Enemy");
    const std::vector<lh::GameObject*> referenceCandidates(lookup.begin(), lookup.end());
    lh::GameObject* expected = nullptr;
    int expectedLoops = 0;
    {
      LoopLog log;
      expected = SearchTargetStepByStep(reference, referenceCandidates);
      expectedLoops = log.lines;
    }
    const std::vector<lh::GameObject*>& candidates = fast.world.FindGameObjectsWithTag("Enemy");
    lh::GameObject* found = nullptr;
    int foundLoops = 0;
    {
      LoopLog log;
      found = SearchTarget(unit, candidates, *room);
      foundLoops = log.lines;
    }
    ASSERT_EQ(IdOf(found), IdOf(expected));
    ASSERT_EQ(unit.MaxAlliesPerEnemy(), reference.MaxAlliesPerEnemy());
    ASSERT_EQ(foundLoops, expectedLoops);

    ++seen.searches;
    if (TieAtChoice(unit, found, candidates)) ++seen.tiesAtTheChoice;
    const int limitAfter = unit.MaxAlliesPerEnemy();
    if (limitAfter > limitBefore && foundLoops == 0) ++seen.climbs;
    if (limitAfter >= limitBefore + 20 && foundLoops == 0) ++seen.longClimbs;
    seen.infiniteLoops += foundLoops;
    if (had) ++seen.retargets;
    if (deferred) ++seen.afterDeferredDestroy;
    if (immediate) ++seen.afterImmediateDestroy;
    if (switchedOff) ++seen.afterSwitchOff;
    if (unit.GetComponent<Archer>()) ++seen.archerSearches;
    if (fast.large) ++seen.largeFieldSearches;
    if (fast.farOff) ++seen.farOffSearches;

    reference.currentTarget = expected;
    unit.currentTarget = found;
    room->Retargeted(unit, had, found);
  }
}

TEST(UnitTargetSearchDifferential, TheOneWalkSearchMakesEveryChoiceOfTheStepByStepSearch) {
  Seen seen;
  for (std::uint64_t seed = 1; seed <= 10000; ++seed) {
    RunScene(seed, seen);
    if (testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GT(seen.searches, 50000);
  EXPECT_GT(seen.tiesAtTheChoice, 1000);
  EXPECT_GT(seen.climbs, 1000);
  EXPECT_GT(seen.longClimbs, 50);
  EXPECT_GT(seen.infiniteLoops, 20);
  EXPECT_GT(seen.retargets, 1000);
  EXPECT_GT(seen.afterDeferredDestroy, 1000);
  EXPECT_GT(seen.afterImmediateDestroy, 1000);
  EXPECT_GT(seen.afterSwitchOff, 1000);
  EXPECT_GT(seen.archerSearches, 1000);
  EXPECT_GT(seen.largeFieldSearches, 1000);
  EXPECT_GT(seen.farOffSearches, 100);
}

}  // namespace
