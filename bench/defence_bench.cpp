// The cost of one frame of a defence battle in steady state: the real defence
// scene and unit templates, a generated level with four spawners of 50
// enemies each, 50 soldiers drawn on the ground by a scripted finger, and the
// engine systems of a real run (input, UI, animation, audio, physics,
// navigation). Besides the time, the benchmark counts the heap allocations a
// frame makes once the battle has settled, through the replaced global
// operator new of bench/support/AllocationCounter.cpp.
//
//   build-xxx/bench/defence_bench --benchmark_counters_tabular=true
//
// To see where a frame allocates, keep the call stacks (run from the build
// folder: the assets are found from the source's path as compiled):
//   LINEHOLD_ALLOC_STACKS=1 bench/defence_bench --benchmark_filter=churning:1 2>stacks.txt
// or break on AllocationWhileMeasured under gdb:
//   gdb -batch -ex 'break AllocationWhileMeasured' -ex run -ex bt build-xxx/bench/defence_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "app/Modes.h"
#include "app/Systems.h"
#include "defence/deployment/PlayerSoldierSpawnManager.h"
#include "defence/level/Level.h"
#include "defence/level/LevelManager.h"
#include "defence/units/OptimizedUnit.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/fx/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSystem.h"
#include "support/AllocationCounter.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSpawners = 4;
constexpr int kEnemiesPerSpawner = 50;  // a full pool: one wave of 5 × 10
constexpr int kSoldiers = 50;           // the soldier pool and the level's allowance
// Hit points far beyond what a benchmark run can drain, so nobody dies and the
// battle stays as it is for as long as the benchmark runs.
constexpr int kEndlessHitPoints = 1000000000;

json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return json::parse(in);
}

void WriteJson(const fs::path& file, const json& value) {
  std::ofstream out(file, std::ios::trunc);
  out << value.dump(2) << '\n';
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// How the benchmark's battle goes on for as long as it is measured.
enum class BattleKind {
  // Nobody dies: every unit stays in the fight (attacking, or walking to a
  // free place by a target).
  kStanding = 0,
  // Enemies die and come back: small waves keep arriving from every spawner,
  // soldiers and the king do not die, so deaths, pool returns, releases and
  // new target choices happen all the time. The waves come no faster than the
  // soldiers kill (10 per spawner every 8 s), so the crowd settles at about
  // 30 to 50 enemies instead of piling up until the pools run dry.
  kChurning = 1,
};

// A copy of the game's assets with the benchmark's level as the only one of
// the defence scene.
class BenchAssets {
 public:
  explicit BenchAssets(BattleKind kind) {
    const fs::path source = fs::path(__FILE__).parent_path().parent_path() / "assets";
    char pattern[] = "/tmp/linehold-bench-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
    dir_ = pattern;
    fs::copy(source, dir_, fs::copy_options::recursive);

    json waves = json::array();
    if (kind == BattleKind::kStanding) {
      WriteJson(dir_ / "resources/defence/waves/Bench wave.json",
                {{"type", "Wave"}, {"enemiesInRow", 5}, {"enemiesInColumn", 10}, {"spawnDelay", 0}});
      waves.push_back("Bench wave");
    } else {
      WriteJson(dir_ / "resources/defence/waves/Bench wave.json",
                {{"type", "Wave"}, {"enemiesInRow", 2}, {"enemiesInColumn", 5}, {"spawnDelay", 8}});
      for (int i = 0; i < 100; ++i) waves.push_back("Bench wave");
    }

    const float positions[kSpawners][3] = {{-9, 0, 14}, {9, 0, 14}, {0, 0, 19}, {10, 0, 4}};
    json children = json::array();
    for (int i = 0; i < kSpawners; ++i) {
      children.push_back(
          {{"name", "Spawner" + std::to_string(i + 1)},
           {"position", {positions[i][0], positions[i][1], positions[i][2]}},
           {"components",
            {{"EnemySpawner", {{"enemyPrefab", "Enemy"}, {"distanceBetweenEnemies", 1.2}, {"waves", waves}}}}},
           {"children", {{{"template", "EnemyGate"}}}}});
    }
    WriteJson(
        dir_ / "templates/levels/BenchLevel.json",
        {{"components", {{"Level", {{"maxAvailableSoldiers", kSoldiers}, {"startKingPosition", {-0.8, 0, -3.05}}}}}},
         {"children", children}});

    const fs::path scene = dir_ / "scenes/Defence.json";
    json defence = ReadJson(scene);
    bool found = false;
    for (json& object : defence["objects"]) {
      if (object.contains("components") && object["components"].contains("LevelManager")) {
        object["components"]["LevelManager"]["levels"] = {"BenchLevel"};
        found = true;
      }
    }
    if (!found) throw std::runtime_error("the defence scene has no LevelManager");
    WriteJson(scene, defence);

    std::vector<const char*> endless = {"Soldier", "King"};
    if (kind == BattleKind::kStanding) endless.push_back("Enemy");
    for (const char* unit : endless) {
      const fs::path file = dir_ / "templates/units" / (std::string(unit) + ".json");
      json t = ReadJson(file);
      t["components"]["Health"]["maxHitPoints"] = kEndlessHitPoints;
      WriteJson(file, t);
    }
  }
  ~BenchAssets() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  BenchAssets(const BenchAssets&) = delete;
  BenchAssets& operator=(const BenchAssets&) = delete;

  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

// A finger that draws one stroke over the ground, through world points
// projected with the main camera of the frame before.
class StrokeInput : public lh::InputBackend {
 public:
  StrokeInput(lh::World& world, std::vector<Vec3> path, int startPoll)
      : world_(world), path_(std::move(path)), startPoll_(startPoll) {}

  void Poll(int, lh::InputFrame& out) override {
    const int i = polls_++ - startPoll_;
    if (i < 0 || i > static_cast<int>(path_.size())) return;
    const lh::Camera* camera = lh::Camera::Main(world_);
    if (!camera) return;
    const Vec3 p = path_[std::min<std::size_t>(static_cast<std::size_t>(i), path_.size() - 1)];
    const Vec3 screen = camera->WorldToScreenPoint(p);
    lh::TouchPhase phase = i == 0                                ? lh::TouchPhase::Began
                           : i == static_cast<int>(path_.size()) ? lh::TouchPhase::Ended
                                                                 : lh::TouchPhase::Moved;
    out.touches.push_back({0, phase, Vec2(screen.x, screen.y)});
  }

  bool Done() const { return polls_ - startPoll_ > static_cast<int>(path_.size()); }

 private:
  lh::World& world_;
  std::vector<Vec3> path_;
  int startPoll_;
  int polls_ = 0;
};

// Rows across the field between the king and the spawners, a quarter metre
// a frame: long enough for every soldier of the allowance.
std::vector<Vec3> StrokePath() {
  std::vector<Vec3> path;
  const float rows[] = {0.0f, 1.0f};
  for (int r = 0; r < 2; ++r) {
    for (int k = 0; k <= 72; ++k) {
      const float x = -9.0f + 0.25f * static_cast<float>(k);
      path.emplace_back(r == 0 ? x : -x, 0.0f, rows[r]);
    }
  }
  return path;
}

struct UnitCounts {
  int units = 0, attacking = 0, moving = 0, idle = 0;
};

UnitCounts CountUnits(lh::World& world) {
  UnitCounts c;
  std::vector<lh::GameObject*> found;
  for (const char* tag : {"Enemy", "Soldier"}) {
    world.FindGameObjectsWithTag(tag, found);
    for (lh::GameObject* o : found) {
      auto* unit = o->GetComponent<Game::Scripts::OptimizedUnit>();
      if (!unit) continue;
      ++c.units;
      switch (unit->GetState()) {
        case Game::Scripts::SoldierState::ATTACK:
          ++c.attacking;
          break;
        case Game::Scripts::SoldierState::MOVE:
          ++c.moving;
          break;
        default:
          ++c.idle;
          break;
      }
    }
  }
  return c;
}

// The defence scene with the engine systems of a real run, in the game's order.
class DefenceBattle {
 public:
  explicit DefenceBattle(BattleKind kind)
      : kind_(kind),
        dir_(kind),
        assets_(dir_.dir(), Types()),
        stroke_(world_, StrokePath(), 10),
        input_(&stroke_),
        ui_(world_),
        audio_(&world_) {
    world_.SetScreenSize(1280, 720);
    assets_.Attach(world_);
    world_.AddSystem(&input_);
    world_.AddSystem(&ui_);
    world_.AddSystem(&animation_);
    world_.AddSystem(&audio_);
    world_.AddSystem(&physics_);
    world_.AddSystem(&nav_);
    assets_.LoadSceneNow(world_, "Defence");
  }

  ~DefenceBattle() {
    world_.Clear();
    for (lh::WorldSystem* s :
         std::initializer_list<lh::WorldSystem*>{&nav_, &physics_, &audio_, &animation_, &ui_, &input_, &assets_})
      world_.RemoveSystem(s);
  }
  DefenceBattle(const DefenceBattle&) = delete;
  DefenceBattle& operator=(const DefenceBattle&) = delete;

  // Draws the soldiers, starts the battle and lets it settle; false with a
  // reason when the scene does not get there.
  bool WarmUp(double battleSeconds, std::string& why) {
    for (int frame = 0; frame < 600 && !stroke_.Done(); ++frame) world_.Step(kFrame);
    Game::Scripts::Level* level = CurrentLevel();
    if (!level) return why = "no level was loaded", false;
    if (level->SpawnedSoldiers() != kSoldiers)
      return why = "the stroke placed " + std::to_string(level->SpawnedSoldiers()) + " soldiers", false;
    for (int frame = 0; frame < 10 && level->Phase() != Game::Scripts::LevelPhase::BATTLE; ++frame) world_.Step(kFrame);
    if (level->Phase() != Game::Scripts::LevelPhase::BATTLE) return why = "the battle did not start", false;
    const int frames = static_cast<int>(battleSeconds / kFrame);
    for (int frame = 0; frame < frames; ++frame) world_.Step(kFrame);
    const UnitCounts c = CountUnits(world_);
    if (kind_ == BattleKind::kStanding && c.units != kSpawners * kEnemiesPerSpawner + kSoldiers + 1)
      return why = "expected every unit in play, found " + std::to_string(c.units), false;
    return true;
  }

  Game::Scripts::Level* CurrentLevel() {
    for (lh::Transform* root : world_.Roots())
      if (auto* manager = root->gameObject().GetComponent<Game::Scripts::LevelManager>())
        return manager->CurrentLevel();
    return nullptr;
  }

  lh::World& world() { return world_; }

 private:
  static const lh::TypeRegistry& Types() {
    static const lh::TypeRegistry registry = [] {
      lh::TypeRegistry r;
      app::RegisterAllTypes(r);
      return r;
    }();
    return registry;
  }

  BattleKind kind_;
  BenchAssets dir_;
  lh::AssetDatabase assets_;
  lh::World world_;
  StrokeInput stroke_;
  lh::Input input_;
  lh::UiSystem ui_;
  lh::AnimationSystem animation_;
  lh::AudioSystem audio_;
  lh::PhysicsWorld physics_;
  lh::NavSystem nav_;
};

// One frame of the settled battle: 50 soldiers and the king against up to 200
// enemies (4 spawners of 50).
void BM_DefenceBattleFrame(benchmark::State& state) {
  const long long setupStart = bench::g_allocations;
  DefenceBattle battle(static_cast<BattleKind>(state.range(0)));
  std::string why;
  if (!battle.WarmUp(static_cast<double>(state.range(1)), why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  lh::World& world = battle.world();
  state.counters["setup_allocs"] = static_cast<double>(bench::g_allocations - setupStart);
  const int remainedBefore = battle.CurrentLevel()->GetRemainedEnemies();
  const long long before = bench::g_allocations, mallocsBefore = bench::g_mallocs;
  bench::g_measuring = true;
  for (auto _ : state) world.Step(kFrame);
  bench::g_measuring = false;
  const long long allocations = bench::g_allocations - before, mallocs = bench::g_mallocs - mallocsBefore;

  const UnitCounts c = CountUnits(world);
  const Game::Scripts::Level* level = battle.CurrentLevel();
  if (!level || level->Phase() != Game::Scripts::LevelPhase::BATTLE)
    state.SkipWithError("the battle ended while it was measured");
  const double frames = static_cast<double>(state.iterations());
  state.counters["frames"] = frames;
  // Enemies killed while measured: each went back to its pool (and most came out again).
  state.counters["deaths"] = level ? remainedBefore - level->GetRemainedEnemies() : 0;
  state.counters["allocs"] = static_cast<double>(allocations);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
  state.counters["mallocs_per_frame"] = static_cast<double>(mallocs) / frames;
  state.counters["units"] = c.units;
  state.counters["attacking"] = c.attacking;
  state.counters["moving"] = c.moving;
  state.counters["idle"] = c.idle;
  state.SetItemsProcessed(state.iterations() * c.units);  // items = units simulated
}
// Arguments: the kind of battle (0 standing, 1 churning) and the game seconds
// of battle before measuring. The frames are counted, not timed, as each run
// of the function starts a battle of its own. The churning battle after 20 s
// still grows its crowd (more enemies out at once than ever before, each new
// one a first wake); after 60 s it has settled and a frame allocates nothing.
BENCHMARK(BM_DefenceBattleFrame)
    ->ArgNames({"churning", "warmup_s"})
    ->Args({0, 20})
    ->Args({1, 20})
    ->Args({1, 60})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

}  // namespace
