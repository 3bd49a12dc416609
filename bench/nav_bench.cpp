// Costs of navigation: the crowd update that moves every agent after Update,
// and building the mesh of a battlefield when its scene loads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSystem.h"

namespace {

constexpr float kFrame = 1.0f / 60;

// A 60 x 60 m field with a row of four rocks across the middle.
lh::NavInputGeometry Battlefield() {
  lh::NavInputGeometry g;
  g.walkable.push_back({Vec3(0, -0.05f, 0), Vec3(30, 0.05f, 30), Quat()});
  for (int i = 0; i < 4; ++i)
    g.obstacles.push_back({Vec3(-15.0f + 10.0f * static_cast<float>(i), 1, 0), Vec3(2, 1, 2), Quat()});
  return g;
}

struct Field {
  lh::World world;
  lh::NavSystem nav;
  std::vector<lh::NavMeshAgent*> agents;

  // Two armies of count / 2 facing each other across the field, in blocks 15
  // wide with 1.5 m between agents.
  explicit Field(int count) {
    world.AddSystem(&nav);
    nav.Build(Battlefield());
    for (int i = 0; i < count; ++i) {
      const int k = i / 2;
      const float z = (i % 2 ? 1.0f : -1.0f) * (25.0f - 1.5f * static_cast<float>(k / 15));
      lh::GameObject* o = world.CreateObject("unit");
      o->transform().SetPosition(Vec3(-10.5f + 1.5f * static_cast<float>(k % 15), 0, z));
      auto* a = o->AddComponent<lh::NavMeshAgent>();
      a->stoppingDistance = 0.5f;
      agents.push_back(a);
    }
  }
  ~Field() { world.Clear(); }
};

// The two armies cross the field through each other and past the rocks, each
// agent to the place the other army left; one that arrives turns back.
// One iteration = one crowd update.
void BM_CrowdCrossingField(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Field f(count);
  std::vector<Vec3> homes;
  for (lh::NavMeshAgent* a : f.agents) {
    homes.push_back(a->transform().Position());
    a->SetDestination(Vec3(homes.back().x, 0, -homes.back().z));
  }
  int arrivals = 0;
  for (auto _ : state) {
    f.nav.AfterUpdate(f.world, kFrame);
    for (std::size_t i = 0; i < f.agents.size(); ++i)
      if (!f.agents[i]->hasPath()) {
        const Vec3 home = homes[i];
        const bool atHome = Vec3::SqrDistance(f.agents[i]->transform().Position(), home) < 4.0f;
        f.agents[i]->SetDestination(atHome ? Vec3(home.x, 0, -home.z) : home);
        ++arrivals;
      }
  }
  state.SetItemsProcessed(state.iterations() * count);  // items = agent moves
  state.counters["arrivals"] = static_cast<double>(arrivals);
}
BENCHMARK(BM_CrowdCrossingField)->Arg(300)->Arg(100)->Unit(benchmark::kMillisecond);

// Two armies chasing: every agent is told its moving target's place every
// frame, as units do while they chase.
void BM_CrowdChasingEveryFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Field f(count);
  float t = 0;
  for (auto _ : state) {
    t += kFrame;
    for (std::size_t i = 0; i < f.agents.size(); ++i) {
      const float phase = t * 0.3f + static_cast<float>(i) * 0.02f;
      f.agents[i]->SetDestination(Vec3(20.0f * std::sin(phase), 0, 20.0f * std::cos(phase)));
    }
    f.nav.AfterUpdate(f.world, kFrame);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CrowdChasingEveryFrame)->Arg(300)->Unit(benchmark::kMillisecond);

// Building the battlefield's mesh (done once per scene load).
void BM_BuildBattlefieldMesh(benchmark::State& state) {
  lh::NavSystem nav;
  const lh::NavInputGeometry g = Battlefield();
  for (auto _ : state) benchmark::DoNotOptimize(nav.Build(g));
}
BENCHMARK(BM_BuildBattlefieldMesh)->Unit(benchmark::kMillisecond);

}  // namespace
