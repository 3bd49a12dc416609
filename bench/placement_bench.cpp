// Costs of placement mode's units: the step-by-step target search, which a
// unit without a target runs in every physics step, and whole physics steps
// of a battle built in code (no placement scene exists yet): two armies of
// melee troops and archers (3:1) facing each other on a battleground with a
// navigation mesh, spread mode on, made dormant as on placement and woken as
// the start of the battle wakes them, with the engine systems of a real run
// (UI, animation, audio, physics, navigation). Besides the time, the battle
// benchmarks count heap allocations through the replaced operator new and C
// allocator below, as the defence benchmark does.
//
//   build-xxx/bench/placement_bench --benchmark_counters_tabular=true
//
// To see where a measured step allocates, keep the call stacks
// (LINEHOLD_ALLOC_STACKS=1, see support/AllocationCounter.h), or break on
// AllocationWhileMeasured:
//   gdb -batch -ex 'break AllocationWhileMeasured' -ex run -ex bt --args
//       build-xxx/bench/placement_bench --benchmark_filter=BattleSteps/per_side:100
//
// To see which steps of a battle are the slowest and where their time went,
// set LINEHOLD_SLOW_STEPS=1: each BattleSteps battle then lists its slowest
// 2 % on stderr.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/fx/AudioClip.h"
#include "engine/fx/AudioSource.h"
#include "engine/fx/AudioSystem.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiSystem.h"
#include "placement/battle/LevelData.h"
#include "placement/battle/UnitDormancy.h"
#include "placement/units/Archer.h"
#include "placement/units/Arrow.h"
#include "placement/units/TargetRoom.h"
#include "placement/units/Unit.h"
#include "placement/units/WalkArea.h"
#include "support/AllocationCounter.h"

namespace {

// --- the target search alone ---------------------------------------------------------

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
// more troop that will search: `world` holds them all.
Unit* BuildSpreadScene(lh::World& world, int enemies, int troops) {
  std::vector<lh::GameObject*> targets;
  for (int i = 0; i < enemies; ++i)
    targets.push_back(&AddUnit(world, "Enemy", "Knight", Vec3(static_cast<float>(i), 0, 20))->gameObject());
  for (int i = 0; i < troops; ++i)
    AddUnit(world, "Knight", "Enemy", Vec3(static_cast<float>(i), 0, 0))->currentTarget =
        targets[static_cast<std::size_t>(i % enemies)];
  Unit* searcher = AddUnit(world, "Knight", "Enemy", Vec3(0, 0, -1));
  lh::GameObject* health = world.CreateObject(Unit::kHealthChild, &searcher->transform());
  world.CreateObject(Unit::kHealthbarChild, &health->transform());
  return searcher;
}

// The searching troop of a spread scene in spread mode: with every enemy
// taken its limit has to climb pass by pass.
void BM_SpreadSearch(benchmark::State& state) {
  lh::World world;
  Unit* searcher = BuildSpreadScene(world, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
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

// The search the units run, on the same scenes: the room counts are taken in
// the first iteration and stay current (nothing steps the world), so this is
// the walk over the enemies alone.
void BM_SpreadSearchOneWalk(benchmark::State& state) {
  lh::World world;
  Unit* searcher = BuildSpreadScene(world, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const std::shared_ptr<TargetRoom> room = TargetRoom::Of(world);
  const std::vector<lh::GameObject*>& candidates = world.FindGameObjectsWithTag("Enemy");
  for (auto _ : state) {
    state.PauseTiming();
    searcher->Start();
    searcher->spread = true;
    state.ResumeTiming();
    benchmark::DoNotOptimize(SearchTarget(*searcher, candidates, *room));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpreadSearchOneWalk)
    ->Args({10, 10})
    ->Args({10, 40})
    ->Args({50, 50})
    ->Args({50, 200})
    ->Args({1000, 1000})
    ->Unit(benchmark::kMicrosecond);

void BM_NearestSearchOneWalk(benchmark::State& state) {
  const int enemies = static_cast<int>(state.range(0));
  lh::World world;
  for (int i = 0; i < enemies; ++i) AddUnit(world, "Enemy", "Knight", Vec3(static_cast<float>(i), 0, 20));
  Unit* searcher = AddUnit(world, "Knight", "Enemy", Vec3(0, 0, -1));
  const std::shared_ptr<TargetRoom> room = TargetRoom::Of(world);
  const std::vector<lh::GameObject*>& candidates = world.FindGameObjectsWithTag("Enemy");
  for (auto _ : state) benchmark::DoNotOptimize(SearchTarget(*searcher, candidates, *room));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NearestSearchOneWalk)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Every unit of two armies searching in one step, as the first step of a
// battle has them, and nothing else of the step: per side, three quarters
// melee troops in spread mode and one quarter archers, facing as many enemies
// in rows of 25 at 1.5 m, the front rows 10 m apart. Each iteration starts
// from no targets and fresh limits (not timed) and runs the searches in
// creation order, each unit taking its result as its step does, so the later
// searches see the earlier ones' targets. Argument 1 chooses the search: 0
// the step-by-step one, 1 the one the units run (counts taken afresh, as in
// a new step).
void BM_EverySearchInOneStep(benchmark::State& state) {
  const int perSide = static_cast<int>(state.range(0));
  const bool oneWalk = state.range(1) != 0;
  lh::World world;
  // First in the world, so that each unit's initialisation (untimed) finds it
  // at once instead of looking through every object for one.
  world.CreateObject("Walk area")->AddComponent<WalkArea>();
  std::vector<Unit*> units;
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < perSide; ++i) {
      const float row = static_cast<float>(i / 25), column = static_cast<float>(i % 25);
      const float x = (side == 0 ? -1.0f : 1.0f) * (5 + row * 1.5f);
      Unit* u = side == 0 ? AddUnit(world, "Knight", "Enemy", Vec3(x, 0, column * 1.5f))
                          : AddUnit(world, "Enemy", "Knight", Vec3(x, 0, column * 1.5f));
      lh::GameObject* health = world.CreateObject(Unit::kHealthChild, &u->transform());
      world.CreateObject(Unit::kHealthbarChild, &health->transform());
      if (i >= perSide * 3 / 4) u->gameObject().AddComponent<Archer>();
      units.push_back(u);
    }
  }
  const std::shared_ptr<TargetRoom> room = TargetRoom::Of(world);
  for (auto _ : state) {
    state.PauseTiming();
    for (Unit* u : units) {
      u->currentTarget = nullptr;
      u->Start();  // the limit back to 1; archers and enemies to nearest mode
    }
    for (Unit* u : units) u->spread = u->gameObject().CompareTag("Knight") && !u->GetComponent<Archer>();
    room->FixedStep(world, 0);  // a new step: the counts are taken again
    state.ResumeTiming();
    for (Unit* u : units) {
      const std::vector<lh::GameObject*>& enemies = world.FindGameObjectsWithTag(u->attackTag);
      lh::GameObject* t = oneWalk ? SearchTarget(*u, enemies, *room) : SearchTargetStepByStep(*u, enemies);
      u->currentTarget = t;
      if (oneWalk) room->Retargeted(*u, nullptr, t);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(units.size()));  // items = searches
}
BENCHMARK(BM_EverySearchInOneStep)
    ->ArgNames({"per_side", "one_walk"})
    ->Args({100, 0})
    ->Args({250, 0})
    ->Args({100, 1})
    ->Args({250, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMicrosecond);

// --- a whole battle --------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

// Frames of exactly one physics step each.
constexpr float kStep = 0.02f;

// The armies, in rows across the battle line (x = 0), the player's troops
// at x < 0 facing +x, the enemy's at x > 0 facing -x. The last quarter of
// each army are archers, in the rows behind the melee troops.
constexpr int kColumns = 25;       // units per row
constexpr float kSpacing = 1.5f;   // metres between neighbours, both ways
constexpr float kFrontGap = 5.0f;  // metres from the battle line to each front row
constexpr float kMeleeLives = 100, kMeleeDamage = 20, kMeleeReach = 1.5f;
constexpr float kArcherLives = 60, kArcherDamage = 8, kArcherReach = 10;
constexpr float kEndlessLives = 1e9f;

Vec3 SlotPosition(int side, int index) {
  const int row = index / kColumns, column = index % kColumns;
  const float x = static_cast<float>(side) * (kFrontGap + static_cast<float>(row) * kSpacing);
  const float z = (static_cast<float>(column) - static_cast<float>(kColumns - 1) / 2) * kSpacing;
  return Vec3(x, 0, z);
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A moment of the frame for the split of a step: systems' hooks run in the
// order the systems were added, so a mark added just before or after a system
// sees the moment before or after that system's hook.
struct StepMark : lh::WorldSystem {
  Clock::time_point fixed, after;  // when its FixedStep and its AfterUpdate last ran
  void FixedStep(lh::World&, float) override { fixed = Clock::now(); }
  void AfterUpdate(lh::World&, float) override { after = Clock::now(); }
};

// Where one step's time went, milliseconds: the units' FixedUpdate pass (the
// target search within it), the physics step, the navigation crowd's update,
// and the rest (UI, animation, audio, routines, late updates, destroys).
struct StepSplit {
  double units = 0, physics = 0, nav = 0, rest = 0;
};

struct BattleCounts {
  int knights = 0, enemies = 0, arrows = 0;
  int searching = 0;              // units without a target: each searches in the next step while the other side stands
  std::uint64_t newestArrow = 0;  // the highest object id among the arrows, 0 with none
  int Units() const { return knights + enemies; }
};

// A battleground ("Battle ground", static box collider, navigation mesh built
// from it), a walk area over it, a main camera, and two armies of `perSide`
// units, a quarter of them archers, every unit built as its template would
// build it and made dormant as on placement. The objects go (world_.Clear)
// while the systems are still there to be told.
class PlacementBattle {
 public:
  // endless: lives far beyond what a benchmark run can drain, so nobody dies
  // and the fight (melee blows, arrows shot, flying, sticking and going) goes
  // on as it is for as long as it is measured.
  explicit PlacementBattle(int perSide, bool endless = false)
      : nav_(NavSettingsFor(perSide)), ui_(world_), audio_(&world_), endless_(endless) {
    world_.SetScreenSize(1280, 720);
    world_.AddSystem(&ui_);
    world_.AddSystem(&animation_);
    world_.AddSystem(&audio_);
    world_.AddSystem(&beforePhysics_);
    world_.AddSystem(&physics_);
    world_.AddSystem(&beforeNav_);
    world_.AddSystem(&nav_);
    world_.AddSystem(&afterNav_);
    MakeController();
    MakeArrowTemplate();
    levelData_.spreadUnits = true;
    attackClip_.length = 1;
    runClip_.length = 1;

    const float half = FieldHalfSize(perSide);
    lh::GameObject* ground = world_.CreateObject("Battleground");
    ground->SetTag(Arrow::kBattleGroundTag);
    ground->transform().SetPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<lh::BoxCollider>()->size = Vec3(2 * half, 1, 2 * half);
    navBuilt_ = nav_.Rebuild(world_);
    WalkArea* area = world_.CreateObject("Walk area")->AddComponent<WalkArea>();
    area->center = Vec3(0, 0, 0);
    area->area = Vec3(2 * half - 4, 4, 2 * half - 4);
    lh::GameObject* camera = world_.CreateObject("Main Camera");
    camera->SetTag(lh::Camera::kMainCameraTag);
    camera->transform().SetPosition(Vec3(0, 30, -half));
    camera->transform().LookAt(Vec3(0, 0, 0));
    camera->AddComponent<lh::Camera>();

    const int archers = perSide / 4;
    const int melee = perSide - archers;
    for (int side : {-1, 1}) {
      for (int i = 0; i < perSide; ++i) units_.push_back(MakeUnit(side, i, i >= melee));
    }
    // Placement time: the dormant units run their first frames.
    for (int frame = 0; frame < 5; ++frame) world_.Step(kStep);
  }

  ~PlacementBattle() {
    world_.Clear();
    for (lh::WorldSystem* s : std::initializer_list<lh::WorldSystem*>{&afterNav_, &nav_, &beforeNav_, &physics_,
                                                                      &beforePhysics_, &audio_, &animation_, &ui_})
      world_.RemoveSystem(s);
  }
  PlacementBattle(const PlacementBattle&) = delete;
  PlacementBattle& operator=(const PlacementBattle&) = delete;

  bool NavBuilt() const { return navBuilt_; }

  // What the start button does: every troop and every enemy woken.
  void Wake() {
    for (lh::GameObject* unit : units_) UnitDormancy::Enable(*unit);
  }

  void Step() {
    const Clock::time_point start = Clock::now();
    world_.Step(kStep);
    const Clock::time_point end = Clock::now();
    split_.units = Ms(beforePhysics_.fixed - start);
    split_.physics = Ms(beforeNav_.fixed - beforePhysics_.fixed);
    split_.nav = Ms(afterNav_.after - beforeNav_.after);
    split_.rest = Ms(end - start) - split_.units - split_.physics - split_.nav;
  }
  // The split of the last Step.
  const StepSplit& Split() const { return split_; }
  lh::World& World() { return world_; }

  BattleCounts Count() const {
    BattleCounts c;
    c.knights = static_cast<int>(world_.FindGameObjectsWithTag("Knight").size());
    c.enemies = static_cast<int>(world_.FindGameObjectsWithTag("Enemy").size());
    std::vector<Arrow*> arrows;
    world_.FindObjectsOfType<Arrow>(arrows);
    c.arrows = static_cast<int>(arrows.size());
    for (const Arrow* a : arrows) c.newestArrow = std::max(c.newestArrow, a->gameObject().Id());
    std::vector<Unit*> units;
    world_.FindObjectsOfType<Unit>(units);
    for (const Unit* unit : units)
      if (unit->IsActiveAndEnabled() && !unit->currentTarget) ++c.searching;
    return c;
  }

 private:
  static float FieldHalfSize(int perSide) {
    const int rows = (perSide + kColumns - 1) / kColumns;
    return std::max(30.0f, kFrontGap + static_cast<float>(rows) * kSpacing + 15);
  }
  static lh::NavSettings NavSettingsFor(int perSide) {
    lh::NavSettings s;
    s.maxAgents = std::max(s.maxAgents, 2 * perSide);  // no crowd growth mid-battle
    return s;
  }

  // Idle while not attacking, a looping attack of one second (an empty
  // state) while "Attacking"; "Start" is set by the wake.
  void MakeController() {
    controller_.SetIdentity("Unit controller", &lh::TypeOf<lh::AnimatorController>());
    for (const char* name : {"Idle", "Attack"}) {
      lh::AnimatorState state;
      state.name = name;
      controller_.states.push_back(state);
    }
    for (const char* name : {Unit::kAttacking, Unit::kStart}) {
      lh::AnimatorParameter p;
      p.name = name;
      p.type = lh::AnimatorParameterType::Bool;
      controller_.parameters.push_back(p);
    }
    lh::AnimatorTransition toAttack;
    toAttack.from = "Idle";
    toAttack.to = "Attack";
    toAttack.conditions.push_back({Unit::kAttacking, lh::AnimatorConditionMode::If, 0});
    lh::AnimatorTransition toIdle;
    toIdle.from = "Attack";
    toIdle.to = "Idle";
    toIdle.conditions.push_back({Unit::kAttacking, lh::AnimatorConditionMode::IfNot, 0});
    controller_.transitions = {toAttack, toIdle};
  }

  // The arrow: an Arrow, a rigid body and a small trigger at its tip.
  void MakeArrowTemplate() {
    lh::GameObject& a = arrowTemplate_.Root();
    a.AddComponent<Arrow>();
    a.AddComponent<lh::Rigidbody>();
    auto* tip = a.AddComponent<lh::SphereCollider>();
    tip->radius = 0.05f;
    tip->isTrigger = true;
  }

  // A unit as its template builds it: agent, capsule, audio source and
  // animator on the root, "Health" with "Healthbar" and its slider, the
  // level data; archers with their arrow, spawner and hand arrow.
  lh::GameObject* MakeUnit(int side, int index, bool archer) {
    const bool troop = side < 0;
    lh::GameObject* root = world_.CreateObject(troop ? (archer ? "Archer(Clone)" : "Knight(Clone)")
                                                     : (archer ? "Enemy archer(Clone)" : "Grunt(Clone)"));
    root->SetTag(troop ? "Knight" : "Enemy");
    root->transform().SetPosition(SlotPosition(side, index));
    root->transform().SetEulerAngles(Vec3(0, troop ? 90.0f : -90.0f, 0));
    auto* agent = root->AddComponent<lh::NavMeshAgent>();
    agent->stoppingDistance = archer ? kArcherReach : kMeleeReach;
    auto* capsule = root->AddComponent<lh::CapsuleCollider>();
    capsule->center = Vec3(0, 1, 0);
    auto* source = root->AddComponent<lh::AudioSource>();
    root->AddComponent<lh::Animator>()->controller.resource = &controller_;
    lh::GameObject* health = world_.CreateObject(Unit::kHealthChild, &root->transform());
    health->transform().SetLocalPosition(Vec3(0, 2.2f, 0));
    world_.CreateObject(Unit::kHealthbarChild, &health->transform())->AddComponent<lh::Slider>();
    if (archer) {
      Archer* a = root->AddComponent<Archer>();
      a->arrow.root = &arrowTemplate_.Root();
      lh::GameObject* spawner = world_.CreateObject("Arrow spawner", &root->transform());
      spawner->transform().SetLocalPosition(Vec3(0, 1.5f, 0.5f));
      a->arrowSpawner = spawner;
      a->animationArrow = world_.CreateObject("Hand arrow", &root->transform());
    }
    Unit* unit = root->AddComponent<Unit>();
    unit->lives = endless_ ? kEndlessLives : archer ? kArcherLives : kMeleeLives;
    unit->damage = archer ? kArcherDamage : kMeleeDamage;
    unit->attackTag = troop ? "Enemy" : "Knight";
    unit->levelData.resource = &levelData_;
    unit->attackAudio.resource = &attackClip_;
    unit->runAudio.resource = &runClip_;
    source->clip = unit->runAudio;
    UnitDormancy::Disable(*root);
    return root;
  }

  lh::World world_;
  lh::NavSystem nav_;
  lh::UiSystem ui_;
  lh::AnimationSystem animation_;
  lh::AudioSystem audio_;
  lh::PhysicsWorld physics_;
  StepMark beforePhysics_, beforeNav_, afterNav_;
  StepSplit split_;
  lh::AnimatorController controller_;
  lh::Template arrowTemplate_{"Arrow"};
  LevelData levelData_;
  lh::AudioClip attackClip_, runClip_;
  std::vector<lh::GameObject*> units_;
  bool navBuilt_ = false;
  bool endless_ = false;
};

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
  return values[std::min(values.size(), std::max<std::size_t>(rank, 1)) - 1];
}

// The CPU time of this thread, in milliseconds: unlike the steady clock it
// leaves out the time other programs on the same core take.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The first physics step after the wake, when every unit searches for a
// target at once, on its own: each iteration builds a fresh battle (not
// timed) and times that one step.
void BM_PlacementBattleFirstStep(benchmark::State& state) {
  const int perSide = static_cast<int>(state.range(0));
  long long allocations = 0, mallocs = 0;
  double cpuMs = 0;
  BattleCounts before;
  for (auto _ : state) {
    auto battle = std::make_unique<PlacementBattle>(perSide);
    if (!battle->NavBuilt()) {
      state.SkipWithError("no navigation mesh was built");
      return;
    }
    battle->Wake();
    before = battle->Count();
    const long long a0 = bench::g_allocations, m0 = bench::g_mallocs;
    bench::g_measuring = true;
    const double cpu0 = ThreadCpuMs();
    const Clock::time_point start = Clock::now();
    battle->Step();
    const Clock::time_point end = Clock::now();
    cpuMs += ThreadCpuMs() - cpu0;
    bench::g_measuring = false;
    allocations += bench::g_allocations - a0;
    mallocs += bench::g_mallocs - m0;
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    state.PauseTiming();
    battle.reset();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["units"] = before.Units();
  state.counters["cpu_ms"] = cpuMs / n;
  state.counters["allocs"] = static_cast<double>(allocations) / n;
  state.counters["mallocs"] = static_cast<double>(mallocs) / n;
  state.SetItemsProcessed(state.iterations() * before.Units());  // items = units stepped
}
// Arguments: units per side. The larger battles take long to build, so
// fewer of them.
BENCHMARK(BM_PlacementBattleFirstStep)
    ->ArgName("per_side")
    ->Arg(100)
    ->Arg(250)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlacementBattleFirstStep)
    ->ArgName("per_side")
    ->Arg(1000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The fight after the first step: steps 2 to steps + 1 of a fresh battle,
// with units closing in, fighting, dying and searching again and arrows
// flying. Each iteration is one step; the per-step times are taken with a
// steady clock for the mean and the 99th percentile, and each step's units
// are counted for the time per unit.
void BM_PlacementBattleSteps(benchmark::State& state) {
  const int perSide = static_cast<int>(state.range(0));
  const auto steps = static_cast<std::size_t>(state.range(1));
  const bool withFirst = state.range(2) != 0;  // the first step among those timed
  PlacementBattle battle(perSide);
  if (!battle.NavBuilt()) {
    state.SkipWithError("no navigation mesh was built");
    return;
  }
  battle.Wake();
  const BattleCounts atStart = battle.Count();
  const long long f0 = bench::g_allocations;
  Clock::time_point start = Clock::now();
  battle.Step();
  const double firstMs = Ms(Clock::now() - start);
  const long long firstAllocations = bench::g_allocations - f0;
  const StepSplit firstSplit = battle.Split();

  std::vector<double> times, cpuTimes;
  times.reserve(steps + 1);
  cpuTimes.reserve(steps + 1);
  StepSplit split;                        // summed over the steps timed
  std::vector<double> unitTimes, navTimes;  // per step, for their 99th percentiles
  const auto addSplit = [&](const StepSplit& s) {
    split.units += s.units;
    split.physics += s.physics;
    split.nav += s.nav;
    split.rest += s.rest;
    unitTimes.push_back(s.units);
    navTimes.push_back(s.nav);
  };
  // Each timed step's place, time, split and crowd, for the slowest steps'
  // list printed with LINEHOLD_SLOW_STEPS set.
  struct StepRecord {
    std::size_t step;  // 1: the first step after the wake
    double ms;
    StepSplit split;
    int units, searching;
  };
  std::vector<StepRecord> records;
  records.reserve(steps + 1);
  if (withFirst) {
    times.push_back(firstMs);
    cpuTimes.push_back(firstMs);  // one thread, not preempted much: wall time stands in
    addSplit(battle.Split());
    records.push_back({1, firstMs, battle.Split(), atStart.Units(), atStart.Units()});
  }
  long long unitSteps = 0, searches = 0, allocations = 0, mallocs = 0;
  int peakArrows = 0, peakSearches = 0;
  for (auto _ : state) {
    const BattleCounts c = battle.Count();
    const int units = c.Units();
    if (c.knights > 0 && c.enemies > 0) {
      searches += c.searching;
      peakSearches = std::max(peakSearches, c.searching);
    }
    const long long a0 = bench::g_allocations, m0 = bench::g_mallocs;
    bench::g_measuring = true;
    const double cpu0 = ThreadCpuMs();
    start = Clock::now();
    battle.Step();
    const Clock::time_point end = Clock::now();
    cpuTimes.push_back(ThreadCpuMs() - cpu0);
    bench::g_measuring = false;
    allocations += bench::g_allocations - a0;
    mallocs += bench::g_mallocs - m0;
    times.push_back(Ms(end - start));
    addSplit(battle.Split());
    records.push_back({records.size() + (withFirst ? 1 : 2), times.back(), battle.Split(), units, c.searching});
    unitSteps += units;
    peakArrows = std::max(peakArrows, battle.Count().arrows);
  }
  if (withFirst) unitSteps += atStart.Units();
  if (std::getenv("LINEHOLD_SLOW_STEPS") != nullptr) {
    // The slowest 2 % of the steps (those at and above the 98th percentile),
    // slowest first: which step of the battle, where its time went, and how
    // many units stood and searched at its start. A step slow in one run only
    // was preempted; one slow in every run is the battle's own.
    std::sort(records.begin(), records.end(), [](const StepRecord& a, const StepRecord& b) { return a.ms > b.ms; });
    records.resize(std::max<std::size_t>(records.size() / 50, 1));
    std::fprintf(stderr, "slowest steps: step ms units nav physics rest | alive searching\n");
    for (const StepRecord& r : records)
      std::fprintf(stderr, "%zu %.2f %.2f %.2f %.2f %.2f | %d %d\n", r.step, r.ms, r.split.units, r.split.nav,
                   r.split.physics, r.split.rest, r.units, r.searching);
  }
  const BattleCounts atEnd = battle.Count();
  double total = 0, cpuTotal = 0;
  for (double t : times) total += t;
  for (double t : cpuTimes) cpuTotal += t;
  const double n = static_cast<double>(times.size());
  state.counters["first_ms"] = firstMs;
  state.counters["first_allocs"] = static_cast<double>(firstAllocations);
  state.counters["mean_ms"] = total / n;
  state.counters["p99_ms"] = Percentile(times, 0.99);
  state.counters["max_ms"] = Percentile(times, 1.0);
  state.counters["cpu_mean_ms"] = cpuTotal / n;
  state.counters["cpu_p99_ms"] = Percentile(cpuTimes, 0.99);
  state.counters["first_units_ms"] = firstSplit.units;
  state.counters["first_nav_ms"] = firstSplit.nav;
  state.counters["units_ms"] = split.units / n;      // the units' FixedUpdate pass, target search included
  state.counters["units_p99_ms"] = Percentile(unitTimes, 0.99);
  state.counters["nav_p99_ms"] = Percentile(navTimes, 0.99);
  state.counters["physics_ms"] = split.physics / n;
  state.counters["nav_ms"] = split.nav / n;          // the navigation crowd
  state.counters["rest_ms"] = split.rest / n;
  state.counters["us_per_unit"] = total * 1000 / static_cast<double>(std::max(unitSteps, 1LL));
  state.counters["allocs_per_step"] = static_cast<double>(allocations) / n;
  state.counters["mallocs_per_step"] = static_cast<double>(mallocs) / n;
  state.counters["units_start"] = atStart.Units();
  state.counters["units_end"] = atEnd.Units();
  state.counters["peak_arrows"] = peakArrows;
  state.counters["searches_per_step"] = static_cast<double>(searches) / n;
  state.counters["peak_searches"] = peakSearches;
  state.SetItemsProcessed(unitSteps);  // items = units stepped
}
// Arguments: units per side and the steps measured, 15 game seconds: the
// armies meet after about 3 s and the first units die at about 4 s; by the
// end some 70 % of the units at 100 v 100 and 60 % at 250 v 250 are dead.
// Each run of the function is a battle of its own, so the steps are
// counted, not timed.
// Argument 3: 1 puts the first step (every unit searching) among the steps
// timed, so that mean and p99 cover a whole battle's start.
BENCHMARK(BM_PlacementBattleSteps)
    ->ArgNames({"per_side", "steps", "first"})
    ->Args({100, 750, 0})
    ->Args({250, 750, 0})
    ->Args({250, 750, 1})
    ->Args({1000, 750, 1})
    ->Iterations(750)
    ->Unit(benchmark::kMillisecond);

// The fight in steady state: 250 v 250 with endless lives, so nobody dies and
// every step is like the last: the melee front trades blows, archers shoot an
// arrow a second each, arrows fly, stick in their targets and are destroyed.
// After the warm-up (the armies meet, the arrows in flight reach their
// usual number) each iteration is one step, and the heap allocations of the
// measured steps are counted: operator new and, with it, the C allocator.
void BM_PlacementBattleSteady(benchmark::State& state) {
  const int perSide = static_cast<int>(state.range(0));
  const int warmUpSteps = static_cast<int>(state.range(1));
  PlacementBattle battle(perSide, /*endless=*/true);
  if (!battle.NavBuilt()) {
    state.SkipWithError("no navigation mesh was built");
    return;
  }
  battle.Wake();
  for (int step = 0; step < warmUpSteps; ++step) battle.Step();
  BattleCounts c = battle.Count();
  std::uint64_t newestArrow = c.newestArrow;
  long long allocations = 0, mallocs = 0, steps = 0, arrowsShot = 0, peakAllocations = 0;
  int peakArrows = c.arrows;
  for (auto _ : state) {
    const long long a0 = bench::g_allocations, m0 = bench::g_mallocs;
    bench::g_measuring = true;
    battle.Step();
    bench::g_measuring = false;
    const long long stepAllocations = bench::g_allocations - a0;
    allocations += stepAllocations;
    mallocs += bench::g_mallocs - m0;
    ++steps;
    // Not measured: the arrows made in this step are those newer than any before.
    state.PauseTiming();
    std::vector<Arrow*> arrows;
    battle.World().FindObjectsOfType<Arrow>(arrows);
    for (const Arrow* a : arrows)
      if (a->gameObject().Id() > newestArrow) ++arrowsShot;
    c = battle.Count();
    newestArrow = std::max(newestArrow, c.newestArrow);
    // More arrows at once than ever before: their memory is new.
    if (c.arrows > peakArrows) peakAllocations += stepAllocations;
    peakArrows = std::max(peakArrows, c.arrows);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(steps);
  state.counters["units"] = c.Units();
  state.counters["steps"] = n;
  state.counters["arrows_shot"] = static_cast<double>(arrowsShot);
  state.counters["peak_arrows"] = peakArrows;
  state.counters["allocs"] = static_cast<double>(allocations);
  state.counters["allocs_new_peak"] = static_cast<double>(peakAllocations);
  state.counters["allocs_per_step"] = static_cast<double>(allocations) / n;
  state.counters["mallocs_per_step"] = static_cast<double>(mallocs) / n;
  if (c.Units() != 2 * perSide) state.SkipWithError("a unit died in the endless battle");
}
// Arguments: units per side and the steps of warm-up: 10 s (the armies meet
// after about 3 s, the first arrows stick at about 4 s, and each lives 5 s)
// or 30 s. 500 steps (10 s) measured. What is still allocated is the crowd
// growing: more arrows in flight or stuck at once than ever before
// (allocs_new_peak counts the allocations of the steps that end with a new
// most), a unit with more arrows in it than it ever had.
BENCHMARK(BM_PlacementBattleSteady)
    ->ArgNames({"per_side", "warmup_steps"})
    ->Args({250, 500})
    ->Args({250, 1500})
    ->Iterations(500)
    ->Unit(benchmark::kMillisecond);

}  // namespace
