// Costs of the engine core's hot paths: the per-frame update walk and tag lookups.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"

namespace {

class Spinner : public lh::Component {
 public:
  float angle = 0;
  void Update() override { angle += 90.0f * time().deltaTime; }
};

// A component without an Update: it must cost the frame nothing.
class Inert : public lh::Component {};

// One frame of 10,000 objects that each have an Update (and as many inert
// components that are never visited).
void BM_FrameOf10kUpdates(benchmark::State& state) {
  lh::World world;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    lh::GameObject* o = world.CreateObject("unit");
    o->AddComponent<Spinner>();
    o->AddComponent<Inert>();
  }
  world.Step(1.0f / 60);  // starts everything
  for (auto _ : state) world.Step(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * count);  // items = objects updated
}
BENCHMARK(BM_FrameOf10kUpdates)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Active objects with a tag among 1,000 tagged ones (and 1,000 others), the
// query a unit runs every frame while it looks for a target.
void BM_TagLookup(benchmark::State& state) {
  lh::World world;
  for (int i = 0; i < 1000; ++i) {
    world.CreateObject("enemy")->SetTag("Enemy");
    world.CreateObject("soldier")->SetTag("Knight");
  }
  std::vector<lh::GameObject*> buffer;
  buffer.reserve(1000);
  for (auto _ : state) {
    world.FindGameObjectsWithTag("Enemy", buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TagLookup);

// The same after one object changed its active flag, so the list is rebuilt.
void BM_TagLookupAfterChange(benchmark::State& state) {
  lh::World world;
  std::vector<lh::GameObject*> enemies;
  for (int i = 0; i < 1000; ++i) {
    enemies.push_back(world.CreateObject("enemy"));
    enemies.back()->SetTag("Enemy");
  }
  std::vector<lh::GameObject*> buffer;
  buffer.reserve(1000);
  bool active = true;
  for (auto _ : state) {
    active = !active;
    enemies[500]->SetActive(active);
    world.FindGameObjectsWithTag("Enemy", buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TagLookupAfterChange);

}  // namespace
