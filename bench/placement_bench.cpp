// Costs of placement mode's units: the step-by-step target search, which a
// unit without a target runs in every physics step.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/World.h"
#include "placement/units/Unit.h"

namespace {

Unit* AddUnit(lh::World& world, const char* tag, const char* attackTag, Vec3 at) {
  lh::GameObject* o = world.CreateObject(tag);
  o->SetTag(tag);
  o->transform().SetPosition(at);
  Unit* unit = o->AddComponent<Unit>();
  unit->attackTag = attackTag;
  return unit;
}

// A line of `enemies` enemies and `troops` troops already shared out among
// them (as many as the limit of 1 lets, then piling on the nearest), and one
// more troop in spread mode looking for a target: with every enemy taken its
// limit has to climb pass by pass.
void BM_SpreadSearch(benchmark::State& state) {
  const int enemies = static_cast<int>(state.range(0));
  const int troops = static_cast<int>(state.range(1));
  lh::World world;
  std::vector<lh::GameObject*> targets;
  for (int i = 0; i < enemies; ++i)
    targets.push_back(&AddUnit(world, "Enemy", "Knight", Vec3(static_cast<float>(i), 0, 20))->gameObject());
  for (int i = 0; i < troops; ++i)
    AddUnit(world, "Knight", "Enemy", Vec3(static_cast<float>(i), 0, 0))->currentTarget =
        targets[static_cast<std::size_t>(i % enemies)];
  Unit* searcher = AddUnit(world, "Knight", "Enemy", Vec3(0, 0, -1));
  lh::GameObject* health = world.CreateObject(Unit::kHealthChild, &searcher->transform());
  world.CreateObject(Unit::kHealthbarChild, &health->transform());
  std::vector<lh::GameObject*> candidates;
  world.FindGameObjectsWithTag("Enemy", candidates);
  for (auto _ : state) {
    state.PauseTiming();
    searcher->Start();  // the limit back to 1, as for a unit that has not searched yet
    searcher->spread = true;
    state.ResumeTiming();
    benchmark::DoNotOptimize(SearchTargetStepByStep(*searcher, candidates));
  }
  state.SetItemsProcessed(state.iterations());  // items = searches
}
BENCHMARK(BM_SpreadSearch)
    ->Args({10, 10})
    ->Args({10, 40})
    ->Args({50, 50})
    ->Args({50, 200})
    ->Unit(benchmark::kMicrosecond);

// The nearest search among as many enemies.
void BM_NearestSearch(benchmark::State& state) {
  const int enemies = static_cast<int>(state.range(0));
  lh::World world;
  for (int i = 0; i < enemies; ++i) AddUnit(world, "Enemy", "Knight", Vec3(static_cast<float>(i), 0, 20));
  Unit* searcher = AddUnit(world, "Knight", "Enemy", Vec3(0, 0, -1));
  std::vector<lh::GameObject*> candidates;
  world.FindGameObjectsWithTag("Enemy", candidates);
  for (auto _ : state) benchmark::DoNotOptimize(SearchTargetStepByStep(*searcher, candidates));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NearestSearch)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
