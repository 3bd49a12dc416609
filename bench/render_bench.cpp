// What one frame of the defence battle costs to draw: the world (shadow map,
// lit figures, transparent effects, the stroke and particles) and the HUD, on
// whatever OpenGL the machine has; on a machine without a GPU that is Mesa's
// software renderer. The window opens through SDL's X driver when there is a
// display and its offscreen driver (EGL) when there is none; without any GL
// context every benchmark is skipped.
//
// The battle is the real game: the Defence scene run headless through the
// game's own systems, with level 1's stroke drawn, stepped into its fight.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The app's wiring of the engine's systems, exactly as the binary runs it.
#include "app/Modes.h"
#include "app/Systems.h"
#include "engine/platform/GraphicsSettings.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/OffscreenTarget.h"
#include "engine/render/gl/UiPainter.h"
#include "engine/window/SdlWindow.h"
#include "engine/window/UiRenderer.h"
#include "engine/window/WindowShell.h"
#include "engine/window/WorldRenderer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kBattleFrame = 260;  // level 1: soldiers placed by frame 75, the fight is on by then

fs::path AssetsDir() {
  if (const char* dir = std::getenv("LINEHOLD_ASSETS")) return dir;
  return fs::path(__FILE__).parent_path().parent_path() / "assets";
}

std::string StrokeScript() {
  std::ostringstream out;
  out << R"({"frame":60,"touch":"began","world":[-2.05,0,1.45]})"
      << "\n";
  for (int i = 1; i <= 10; ++i)
    out << R"({"frame":)" << 60 + i << R"(,"touch":"moved","world":[)" << -2.05 + 0.25 * i << R"(,0,1.45]})"
        << "\n";
  out << R"({"frame":74,"touch":"ended","world":[0.45,0,1.45]})"
      << "\n";
  return out.str();
}

// The window and the GL context, made once for all benchmarks.
struct Gpu {
  lh::sdl::SdlWindow window;
  lh::gl::GlRenderer gl;
  lh::gl::OffscreenTarget frame;  // multisampled, resolved to the window, as the shell draws
  lh::gl::UiPainter painter;
  lh::WorldRenderer worldRenderer;
  lh::UiRenderer uiRenderer;
  std::string error;  // why there is no context to draw with
  std::string renderer;

  Gpu() {
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    lh::sdl::WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    if (!window.Open(options, error)) return;
    if (!gl.Init(error) || !painter.Init(lh::ShellOptions().fontPath, error)) return;
    renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  }
  ~Gpu() {
    painter.Shutdown();
    worldRenderer.Release();
    frame.Release();
    gl.Shutdown();
    window.Close();
  }

  // The frame at the settings' anti-aliasing (the default quality level: 2 samples), as the shell does it.
  unsigned Frame(lh::World& world) {
    const int samples = lh::GraphicsSettings::Of(world).antiAliasing();
    if (samples > 0 && frame.Ensure(lh::gl::OffscreenTarget::Kind::Multisampled, kWidth, kHeight, samples))
      return frame.framebuffer();
    return 0;
  }
  void Resolve(unsigned framebuffer) {
    if (framebuffer) frame.ResolveTo(0);
  }
  // Each part alone ends with the resolve onto the window; a whole frame resolves once.
  void DrawWorld(lh::World& world, bool resolve = true) {
    const unsigned framebuffer = Frame(world);
    worldRenderer.Draw(gl, world, kWidth, kHeight, framebuffer);
    if (resolve) Resolve(framebuffer);
  }
  void DrawHud(lh::World& world) {
    const unsigned framebuffer = Frame(world);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    painter.Begin(kWidth, kHeight, 1.0f / 60.0f);
    uiRenderer.Draw(painter, world, kWidth, kHeight);
    painter.End();
    Resolve(framebuffer);
  }
};

Gpu& TheGpu() {
  static Gpu gpu;
  return gpu;
}

// A scene of the game run headless through the game's own systems, exactly
// as the binary wires them, fed by a touch script.
struct Game {
  lh::TypeRegistry types;
  std::unique_ptr<lh::AssetDatabase> assets;
  std::unique_ptr<lh::ScriptedInput> script;
  std::unique_ptr<lh::World> world;
  std::unique_ptr<app::Systems> systems;
  fs::path dataDir;
  std::string error;

  Game(const std::string& scene, const std::string& touches) {
    dataDir = fs::temp_directory_path() / ("lh_render_bench_" + std::to_string(::getpid()) + "_" + scene);
    app::Options run;
    run.headless = true;
    run.dataDir = dataDir.string();
    app::RegisterAllTypes(types);
    assets = std::make_unique<lh::AssetDatabase>(AssetsDir(), types);
    app::AddContentChecks(*assets);
    script = std::make_unique<lh::ScriptedInput>(touches, "touches");
    world = std::make_unique<lh::World>(1);
    world->SetScreenSize(kWidth, kHeight);
    assets->Attach(*world);
    systems = std::make_unique<app::Systems>(*world, *assets, run, script.get());
    script->SetProjector([this](Vec3 p) { return systems->Project(p); });
    try {
      assets->LoadSceneNow(*world, scene);
    } catch (const std::exception& e) {
      error = e.what();
    }
  }
  ~Game() {
    if (systems) script->SetProjector(nullptr);
    systems.reset();
    if (world && assets) world->RemoveSystem(assets.get());
    world.reset();
    if (!dataDir.empty()) {
      std::error_code ec;
      fs::remove_all(dataDir, ec);
    }
  }
  void Step(int frames) {
    try {
      for (int frame = 0; frame < frames && error.empty(); ++frame) world->Step(1.0f / 60.0f);
    } catch (const std::exception& e) {
      error = e.what();
    }
  }
  // The driver compiles its shader variants on first use.
  void WarmUp(Gpu& gpu) {
    if (!error.empty() || !gpu.error.empty()) return;
    for (int i = 0; i < 3; ++i) {
      gpu.DrawWorld(*world);
      gpu.DrawHud(*world);
      glFinish();
    }
  }
};

// The game the benchmarks draw, one at a time (the game's systems are made
// for one world in the process), made when a benchmark first asks for it.
// The holder is made with the first game, after the context and the engine's
// own statics that game starts (the object handles), so it goes before them.
std::unique_ptr<Game> MakePlacementBattle(int perSide);

Game& Scene(const std::string& key, const std::function<std::unique_ptr<Game>()>& make) {
  TheGpu();
  static std::string current = key;
  static std::unique_ptr<Game> game = make();
  if (current != key) {
    game.reset();
    game = make();
    current = key;
  }
  return *game;
}

// Level 1 of the defence battle, stepped into its fight.
Game& TheBattle() {
  return Scene("Defence", [] {
    auto battle = std::make_unique<Game>("Defence", StrokeScript());
    battle->Step(kBattleFrame);
    battle->WarmUp(TheGpu());
    return battle;
  });
}

// A placement battle on Meadow's field: per side troops of the game's own
// templates, in rows of 25 at 1.5 m facing each other across x = 0 (the front
// rows 10 m apart), three quarters melee ("Swordsman" against "Raider"), the
// back quarter archers ("Bowman" against "Raider archer"). Drawn as placed,
// before the start, with every health bar up: each troop's eight to twelve
// meshes and its bar.
std::unique_ptr<Game> MakePlacementBattle(int perSide) {
  auto game = std::make_unique<Game>("Meadow", "");
  if (!game->error.empty()) return game;
  game->Step(2);  // the scene's own start (its enemy army, the placement screen)
  std::vector<lh::GameObject*> troops;
  try {
    const Quat facingEnemy = Quat::Euler(0, -90, 0), facingKnights = Quat::Euler(0, 90, 0);
    const int archers = perSide / 4, melee = perSide - archers;
    for (int side = 0; side < 2; ++side) {
      const float towards = side == 0 ? 1.0f : -1.0f;  // knights on +x, towards the camera
      for (int i = 0; i < perSide; ++i) {
        const bool archer = i >= melee;
        const char* name = side == 0 ? (archer ? "Bowman" : "Swordsman") : (archer ? "Raider archer" : "Raider");
        const int row = i / 25, column = i % 25;
        const Vec3 at(towards * (5.0f + 1.5f * static_cast<float>(row)), 0,
                      1.5f * (static_cast<float>(column) - 12.0f));
        troops.push_back(game->world->Instantiate(game->assets->LoadTemplate(name).Root(), at,
                                                  side == 0 ? facingEnemy : facingKnights));
      }
    }
  } catch (const std::exception& e) {
    game->error = e.what();
  }
  game->Step(1);
  // every bar shown, as in the fight once each troop has been hit (a troop hides its bar until then)
  for (lh::GameObject* troop : troops)
    if (lh::Transform* bar = troop->transform().Find("Health")) bar->gameObject().SetActive(true);
  game->WarmUp(TheGpu());
  // LINEHOLD_BENCH_SHOTS=<folder>: the drawn frame as placement-battle-<per side>.png, to compare pictures
  if (const char* shots = std::getenv("LINEHOLD_BENCH_SHOTS"); shots && game->error.empty()) {
    Gpu& gpu = TheGpu();
    gpu.DrawWorld(*game->world, false);
    gpu.DrawHud(*game->world);
    std::vector<std::uint8_t> rgba;
    std::string error;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!gpu.gl.ReadPixels(kWidth, kHeight, rgba) ||
        !lh::gl::WritePng((fs::path(shots) / ("placement-battle-" + std::to_string(perSide) + ".png")).string(), kWidth,
                          kHeight, rgba, error))
      game->error = "cannot write the frame: " + error;
  }
  return game;
}

Game& ThePlacementBattle(int perSide) {
  return Scene("Meadow " + std::to_string(perSide), [perSide] { return MakePlacementBattle(perSide); });
}

// The main thread's processor time, milliseconds: what submitting the frame
// costs the game's own thread (a software renderer also shades vertices
// there; its other threads fill the pixels).
double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

bool Start(benchmark::State& state, const Game& game) {
  const Gpu& gpu = TheGpu();
  if (!gpu.error.empty()) {
    state.SkipWithError(("no GL context: " + gpu.error).c_str());
    return false;
  }
  if (game.error.empty() && game.world) return true;
  state.SkipWithError(("no frame to draw: " + game.error).c_str());
  return false;
}

// The benchmark's loop over one frame's drawing, each finished on the GPU: the
// main thread's processor time over all of them.
template <typename Draw>
double TimedFrames(benchmark::State& state, Draw draw) {
  double mainMs = 0;
  for (auto _ : state) {
    const double started = ThreadMs();
    draw();
    glFinish();
    mainMs += ThreadMs() - started;
  }
  return mainMs;
}

void Report(benchmark::State& state, double mainMs) {
  state.counters["main_ms"] = benchmark::Counter(mainMs, benchmark::Counter::kAvgIterations);
  const Gpu& gpu = TheGpu();
  const lh::gl::GlRenderer::Stats& s = gpu.gl.stats();
  state.counters["lit_meshes"] = s.litMeshes;
  state.counters["transparent"] = s.transparentMeshes;
  state.counters["dyn_vertices"] = s.dynamicVertices;
  state.counters["cascades"] = s.shadowCascades;
  state.counters["shadow_draws"] = s.shadowDraws;
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["ui_draw_calls"] = gpu.painter.drawCalls();
  state.counters["pixels"] = static_cast<double>(s.pixels);
  state.counters["shadow_texels"] = static_cast<double>(s.shadowTexels);
  state.counters["triangles"] = static_cast<double>(s.sceneTriangles);
  state.counters["sprites"] = s.sprites;
  state.SetLabel(gpu.renderer);
}

// The 3D part of a battle frame with the sun's shadow map, finished on the GPU.
void BM_BattleWorld(benchmark::State& state) {
  Game& battle = TheBattle();
  Gpu& gpu = TheGpu();
  if (!Start(state, battle)) return;
  const double mainMs = TimedFrames(state, [&] { gpu.DrawWorld(*battle.world); });
  Report(state, mainMs);
}
BENCHMARK(BM_BattleWorld)->Unit(benchmark::kMillisecond);

// The same without shadows (a shadow distance of 0): the shadow pass's share.
void BM_BattleWorldNoShadows(benchmark::State& state) {
  Game& battle = TheBattle();
  Gpu& gpu = TheGpu();
  if (!Start(state, battle)) return;
  lh::GraphicsSettings& settings = lh::GraphicsSettings::Of(*battle.world);
  const float distance = settings.shadowDistance();
  settings.SetShadowDistance(0);
  const double mainMs = TimedFrames(state, [&] { gpu.DrawWorld(*battle.world); });
  settings.SetShadowDistance(distance);
  Report(state, mainMs);
}
BENCHMARK(BM_BattleWorldNoShadows)->Unit(benchmark::kMillisecond);

// The world with the "Ultra" shadows' four cascades over the same distance:
// what the extra maps cost.
void BM_BattleWorldFourCascades(benchmark::State& state) {
  Game& battle = TheBattle();
  Gpu& gpu = TheGpu();
  if (!Start(state, battle)) return;
  lh::GraphicsSettings& settings = lh::GraphicsSettings::Of(*battle.world);
  const int cascades = settings.shadowCascades();
  settings.SetShadowCascades(4);
  const double mainMs = TimedFrames(state, [&] { gpu.DrawWorld(*battle.world); });
  settings.SetShadowCascades(cascades);
  Report(state, mainMs);
}
BENCHMARK(BM_BattleWorldFourCascades)->Unit(benchmark::kMillisecond);

// The HUD alone, painted over the last world frame.
void BM_BattleHud(benchmark::State& state) {
  Game& battle = TheBattle();
  Gpu& gpu = TheGpu();
  if (!Start(state, battle)) return;
  const double mainMs = TimedFrames(state, [&] { gpu.DrawHud(*battle.world); });
  state.counters["main_ms"] = benchmark::Counter(mainMs, benchmark::Counter::kAvgIterations);
  state.counters["ui_draw_calls"] = gpu.painter.drawCalls();
}
BENCHMARK(BM_BattleHud)->Unit(benchmark::kMillisecond);

// A whole frame as the window shows it: world, HUD and the swap.
void DrawWholeFrames(benchmark::State& state, Game& battle) {
  Gpu& gpu = TheGpu();
  if (!Start(state, battle)) return;
  gpu.window.SetSwapInterval(0);
  const double mainMs = TimedFrames(state, [&] {
    gpu.DrawWorld(*battle.world, false);
    gpu.DrawHud(*battle.world);
    gpu.window.Swap();
  });
  Report(state, mainMs);
}

void BM_BattleFrame(benchmark::State& state) { DrawWholeFrames(state, TheBattle()); }
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMillisecond);

// A placement battle's whole frame (world, health bars and HUD, the swap) at
// 10 and 250 troops a side: the draws should not follow the troops.
void BM_PlacementBattleFrame(benchmark::State& state) {
  DrawWholeFrames(state, ThePlacementBattle(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_PlacementBattleFrame)
    ->ArgName("per_side")
    ->Arg(10)
    ->Arg(250)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The 250-a-side placement battle's whole frame at each quality level (0
// "Very Low" to 5 "Ultra"), with the player's own options as a first start
// stores them ("High"'s: 2 samples, 2 cascades over 40 m, ...) going back over
// the level's, as the settings menu does: what the level alone changes.
void BM_PlacementBattleQuality(benchmark::State& state) {
  Game& battle = ThePlacementBattle(250);
  if (!battle.world) {
    Start(state, battle);
    return;
  }
  lh::GraphicsSettings& settings = lh::GraphicsSettings::Of(*battle.world);
  const int before = settings.qualityLevel();
  const lh::QualityPreset& stored =
      lh::GraphicsSettings::QualityLevels()[static_cast<std::size_t>(lh::GraphicsSettings::kDefaultQualityLevel)];
  settings.SetQualityLevel(static_cast<int>(state.range(0)));
  settings.SetAntiAliasing(stored.antiAliasing);
  settings.SetVSyncCount(stored.vSyncCount);
  settings.SetMasterTextureLimit(stored.masterTextureLimit);
  settings.SetBlendWeights(stored.blendWeights);
  settings.SetAnisotropicFiltering(stored.anisotropicFiltering);
  settings.SetShadowCascades(stored.shadowCascades);
  settings.SetShadowProjection(stored.shadowProjection);
  settings.SetShadowDistance(stored.shadowDistance);
  DrawWholeFrames(state, battle);
  state.SetLabel(std::string(settings.qualityLevelName()) + ", " + TheGpu().renderer);
  settings.SetQualityLevel(before);
}
BENCHMARK(BM_PlacementBattleQuality)->ArgName("level")->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
