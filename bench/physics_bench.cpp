// Costs of the physics the game leans on: rays from the camera and straight
// down into a field of units, and the fixed step with every unit moving.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

constexpr int kUnits = 300;
constexpr int kRays = 1000;
constexpr float kHalfField = 20.0f;

// A 40 x 40 battlefield: a ground box and 300 unit capsules standing on it.
struct Field {
  lh::PhysicsWorld physics;
  lh::World world{7};
  std::vector<lh::GameObject*> units;

  Field() {
    world.AddSystem(&physics);
    lh::GameObject* ground = world.CreateObject("Ground");
    ground->SetTag("Battle ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<lh::BoxCollider>()->size = Vec3(2 * kHalfField, 1, 2 * kHalfField);
    for (int i = 0; i < kUnits; ++i) {
      lh::GameObject* unit = world.CreateObject("Unit");
      unit->transform().SetPosition(
          {world.random().Range(-kHalfField, kHalfField), 1, world.random().Range(-kHalfField, kHalfField)});
      auto* capsule = unit->AddComponent<lh::CapsuleCollider>();
      capsule->radius = 0.5f;
      capsule->height = 2;
      units.push_back(unit);
    }
    world.Step(0.02f);  // one fixed step: every collider is in the simulation
  }
  ~Field() { world.Clear(); }
};

// Rays from a camera above one edge of the field towards random ground points
// (the pointer ray of troop placement), 1,000 per iteration.
void BM_CameraRays(benchmark::State& state) {
  Field field;
  std::vector<Vec3> targets;
  for (int i = 0; i < kRays; ++i)
    targets.push_back(
        {field.world.random().Range(-kHalfField, kHalfField), 0, field.world.random().Range(-kHalfField, kHalfField)});
  const Vec3 eye(0, 15, -30);
  int hits = 0;
  for (auto _ : state) {
    for (const Vec3& target : targets) {
      lh::RaycastHit hit;
      hits += field.physics.Raycast(eye, target - eye, hit) ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.counters["per_ray"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRays,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CameraRays)->Unit(benchmark::kMillisecond);

// Unlimited downward probes at random points (the walk-area and grid-border probes).
void BM_DownwardProbes(benchmark::State& state) {
  Field field;
  std::vector<Vec3> origins;
  for (int i = 0; i < kRays; ++i)
    origins.push_back(
        {field.world.random().Range(-kHalfField, kHalfField), 10, field.world.random().Range(-kHalfField, kHalfField)});
  int hits = 0;
  for (auto _ : state) {
    for (const Vec3& origin : origins) {
      lh::RaycastHit hit;
      hits += field.physics.Raycast(origin, Vec3::Down(), hit) ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.counters["per_ray"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRays,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DownwardProbes)->Unit(benchmark::kMillisecond);

// One fixed step in which all 300 units have moved by their transforms.
void BM_StepWithMovingUnits(benchmark::State& state) {
  Field field;
  float dx = 0.01f;
  for (auto _ : state) {
    for (lh::GameObject* unit : field.units) unit->transform().Translate({dx, 0, 0});
    dx = -dx;
    field.physics.FixedStep(field.world, 0.02f);
  }
  state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(BM_StepWithMovingUnits)->Unit(benchmark::kMicrosecond);

}  // namespace
