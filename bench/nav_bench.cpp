// Costs of navigation: the crowd update that moves every agent after Update,
// and building the mesh of a battlefield when its scene loads. The battle
// benchmarks also count heap allocations (see support/AllocationCounter.h):
// to see where a measured step allocates, break on AllocationWhileMeasured:
//   gdb -batch -ex 'break AllocationWhileMeasured' -ex run -ex bt --args
//       build-xxx/bench/nav_bench --benchmark_filter=CrowdBattle/agents:500
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "support/AllocationCounter.h"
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

// --- a placement battle's crowd ----------------------------------------------

using Clock = std::chrono::steady_clock;

constexpr float kStep = 0.02f;      // seconds; one crowd update per physics step, as in a battle
constexpr int kColumns = 25;        // agents per row
constexpr float kSpacing = 1.5f;    // metres between neighbours, both ways
constexpr float kFrontGap = 5.0f;   // metres from the battle line to each front row
constexpr float kReach = 1.5f;      // metres; a melee unit's stopping distance
constexpr int kRetargetSteps = 50;  // steps between changes of target (one second)

// Two armies of agents / 2 in rows of 25 across the battle line (x = 0), on a
// ground as large as a placement battle's for that many units, every agent
// sized and tuned as a melee unit's. Each agent chases an enemy as a unit
// does: told the enemy's position in every step. The armies walk at each
// other (the front rows meet after about a second and a half, the back rows
// of 1,000 v 1,000 after some 15 s) and then mill in contact: every second a
// tenth of the agents, picked with a fixed seed, take another enemy at random,
// as units do when their target dies.
class CrowdBattle {
 public:
  explicit CrowdBattle(int agents) : perSide_(agents / 2), nav_(SettingsFor(agents)) {
    world_.AddSystem(&nav_);
    const float half = std::max(30.0f, kFrontGap + static_cast<float>(Rows()) * kSpacing + 15);
    lh::NavInputGeometry g;
    g.walkable.push_back({Vec3(0, -0.5f, 0), Vec3(half, 0.5f, half), Quat()});
    built_ = nav_.Build(g);
    for (int side : {-1, 1})
      for (int i = 0; i < perSide_; ++i) {
        const int row = i / kColumns, column = i % kColumns;
        lh::GameObject* o = world_.CreateObject(side < 0 ? "Knight" : "Grunt");
        o->transform().SetPosition(Vec3(static_cast<float>(side) * (kFrontGap + static_cast<float>(row) * kSpacing), 0,
                                        (static_cast<float>(column) - (kColumns - 1) / 2.0f) * kSpacing));
        auto* a = o->AddComponent<lh::NavMeshAgent>();
        a->stoppingDistance = kReach;
        agents_.push_back(a);
      }
    // At first each agent faces the enemy in the same place of the other army.
    for (int i = 0; i < 2 * perSide_; ++i) targets_.push_back((i + perSide_) % (2 * perSide_));
  }
  ~CrowdBattle() {
    world_.Clear();
    world_.RemoveSystem(&nav_);
  }
  CrowdBattle(const CrowdBattle&) = delete;
  CrowdBattle& operator=(const CrowdBattle&) = delete;

  bool Built() const { return built_; }
  const lh::NavSystem& Nav() const { return nav_; }

  // What the units' FixedUpdate does for navigation: a new target now and
  // then, and the target's place as the destination in every step.
  void Chase() {
    if (++step_ % kRetargetSteps == 0)
      for (std::size_t i = 0; i < agents_.size(); ++i)
        if (rng_() % 10 == 0) {
          const std::uint32_t enemy = rng_() % static_cast<std::uint32_t>(perSide_);
          targets_[i] = static_cast<int>(i < static_cast<std::size_t>(perSide_) ? perSide_ + enemy : enemy);
        }
    for (std::size_t i = 0; i < agents_.size(); ++i)
      agents_[i]->SetDestination(agents_[static_cast<std::size_t>(targets_[i])]->transform().Position());
  }
  void Update() { nav_.AfterUpdate(world_, kStep); }

  // A fingerprint of where every agent stands (FNV-1a over the bits of the
  // positions): two builds that move the crowd alike give the same value.
  std::uint32_t PositionHash() const {
    std::uint32_t h = 2166136261u;
    for (const lh::NavMeshAgent* a : agents_) {
      const Vec3 p = a->transform().Position();
      for (float f : {p.x, p.y, p.z}) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        h = (h ^ bits) * 16777619u;
      }
    }
    return h;
  }

  // Agents within reach of their target: the armies are in contact.
  int InContact() const {
    int n = 0;
    for (std::size_t i = 0; i < agents_.size(); ++i)
      if (Vec3::Distance(agents_[i]->transform().Position(),
                         agents_[static_cast<std::size_t>(targets_[i])]->transform().Position()) <= kReach + 0.5f)
        ++n;
    return n;
  }

 private:
  int Rows() const { return (perSide_ + kColumns - 1) / kColumns; }
  static lh::NavSettings SettingsFor(int agents) {
    lh::NavSettings s;
    s.maxAgents = std::max(s.maxAgents, agents);  // no crowd growth mid-battle
    return s;
  }

  int perSide_;
  lh::World world_;
  lh::NavSystem nav_;
  std::vector<lh::NavMeshAgent*> agents_;
  std::vector<int> targets_;  // index into agents_ of each agent's enemy
  std::mt19937 rng_{20261225};
  int step_ = 0;
  bool built_ = false;
};

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
  return values[std::min(values.size(), std::max<std::size_t>(rank, 1)) - 1];
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The CPU time of this thread, in milliseconds: unlike the steady clock it
// leaves out the time other programs on the same core take.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Steps 1 to `steps` of a fresh crowd battle, one step per iteration: the
// destinations set (`chase_*`) and the crowd update (`update_*`), timed apart
// with a steady clock; the iteration's time is both. The crowd update is also
// taken in thread CPU time (`update_cpu_*`). Allocations are those of
// both, per step (operator new, and all including the C allocator Detour uses).
void BM_CrowdBattle(benchmark::State& state) {
  const int agents = static_cast<int>(state.range(0));
  CrowdBattle battle(agents);
  if (!battle.Built()) {
    state.SkipWithError("no navigation mesh was built");
    return;
  }
  std::vector<double> chase, update, updateCpu, both;
  const auto steps = static_cast<std::size_t>(state.max_iterations);
  chase.reserve(steps);
  update.reserve(steps);
  updateCpu.reserve(steps);
  both.reserve(steps);
  long long allocations = 0, mallocs = 0;
  for (auto _ : state) {
    const long long a0 = bench::g_allocations, m0 = bench::g_mallocs;
    bench::g_measuring = true;
    const Clock::time_point start = Clock::now();
    battle.Chase();
    const Clock::time_point chased = Clock::now();
    const double cpu0 = ThreadCpuMs();
    battle.Update();
    const double cpu1 = ThreadCpuMs();
    const Clock::time_point end = Clock::now();
    bench::g_measuring = false;
    allocations += bench::g_allocations - a0;
    mallocs += bench::g_mallocs - m0;
    chase.push_back(Ms(chased - start));
    update.push_back(Ms(end - chased));
    updateCpu.push_back(cpu1 - cpu0);
    both.push_back(Ms(end - start));
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  auto mean = [](const std::vector<double>& v) {
    double total = 0;
    for (double t : v) total += t;
    return v.empty() ? 0 : total / static_cast<double>(v.size());
  };
  const double n = static_cast<double>(both.size());
  state.counters["chase_mean_ms"] = mean(chase);
  state.counters["chase_p99_ms"] = Percentile(chase, 0.99);
  state.counters["update_mean_ms"] = mean(update);
  state.counters["update_p99_ms"] = Percentile(update, 0.99);
  state.counters["update_cpu_mean_ms"] = mean(updateCpu);
  state.counters["update_cpu_p99_ms"] = Percentile(updateCpu, 0.99);
  state.counters["nav_mean_ms"] = mean(both);
  state.counters["nav_p99_ms"] = Percentile(both, 0.99);
  state.counters["nav_max_ms"] = Percentile(both, 1.0);
  state.counters["allocs_per_step"] = static_cast<double>(allocations) / n;
  state.counters["mallocs_per_step"] = static_cast<double>(mallocs) / n;
  state.counters["in_contact"] = battle.InContact();
  state.counters["capacity"] = battle.Nav().CrowdCapacity();
  // Exact in a double: a 32-bit value. Compare it, do not average it.
  state.counters["position_hash"] = static_cast<double>(battle.PositionHash());
  state.SetItemsProcessed(state.iterations() * agents);  // items = agent moves
}
// Arguments: agents in all (both armies); 750 steps, 15 game seconds. Each
// run of the function is a battle of its own, so the steps are counted, not
// timed.
BENCHMARK(BM_CrowdBattle)
    ->ArgName("agents")
    ->Arg(500)
    ->Arg(2000)
    ->Iterations(750)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
