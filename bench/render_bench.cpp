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
#include <unistd.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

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

// The window, the GL context and the battle world, made once for all benchmarks.
struct Battle {
  lh::sdl::SdlWindow window;
  lh::gl::GlRenderer gl;
  lh::gl::OffscreenTarget frame;  // multisampled, resolved to the window, as the shell draws
  lh::gl::UiPainter painter;
  lh::WorldRenderer worldRenderer;
  lh::UiRenderer uiRenderer;
  lh::TypeRegistry types;
  std::unique_ptr<lh::AssetDatabase> assets;
  std::unique_ptr<lh::ScriptedInput> script;
  std::unique_ptr<lh::World> world;
  std::unique_ptr<app::Systems> systems;
  fs::path dataDir;
  std::string error;  // why there is no battle to draw
  std::string renderer;

  Battle() {
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    lh::sdl::WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    if (!window.Open(options, error)) return;
    if (!gl.Init(error) || !painter.Init(lh::ShellOptions().fontPath, error)) return;
    renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));

    dataDir = fs::temp_directory_path() / ("lh_render_bench_" + std::to_string(::getpid()));
    app::Options run;
    run.headless = true;
    run.dataDir = dataDir.string();
    app::RegisterAllTypes(types);
    assets = std::make_unique<lh::AssetDatabase>(AssetsDir(), types);
    app::AddContentChecks(*assets);
    script = std::make_unique<lh::ScriptedInput>(StrokeScript(), "stroke");
    world = std::make_unique<lh::World>(1);
    world->SetScreenSize(kWidth, kHeight);
    assets->Attach(*world);
    systems = std::make_unique<app::Systems>(*world, *assets, run, script.get());
    script->SetProjector([this](Vec3 p) { return systems->Project(p); });
    try {
      assets->LoadSceneNow(*world, "Defence");
      for (int frame = 0; frame < kBattleFrame; ++frame) world->Step(1.0f / 60.0f);
    } catch (const std::exception& e) {
      error = e.what();
    }
    // warm up: the driver compiles its shader variants on first use
    if (error.empty())
      for (int i = 0; i < 3; ++i) {
        DrawWorld();
        DrawHud();
        glFinish();
      }
  }
  ~Battle() {
    if (systems) script->SetProjector(nullptr);
    systems.reset();
    if (world && assets) world->RemoveSystem(assets.get());
    world.reset();
    painter.Shutdown();
    worldRenderer.Release();
    frame.Release();
    gl.Shutdown();
    window.Close();
    if (!dataDir.empty()) {
      std::error_code ec;
      fs::remove_all(dataDir, ec);
    }
  }
  bool Ready() const { return error.empty() && world; }

  // The frame at the settings' anti-aliasing (the default quality level: 2 samples), as the shell does it.
  unsigned Frame() {
    const int samples = lh::GraphicsSettings::Of(*world).antiAliasing();
    if (samples > 0 && frame.Ensure(lh::gl::OffscreenTarget::Kind::Multisampled, kWidth, kHeight, samples))
      return frame.framebuffer();
    return 0;
  }
  void Resolve(unsigned framebuffer) {
    if (framebuffer) frame.ResolveTo(0);
  }
  // Each part alone ends with the resolve onto the window; a whole frame resolves once.
  void DrawWorld(bool resolve = true) {
    const unsigned framebuffer = Frame();
    worldRenderer.Draw(gl, *world, kWidth, kHeight, framebuffer);
    if (resolve) Resolve(framebuffer);
  }
  void DrawHud() {
    const unsigned framebuffer = Frame();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    painter.Begin(kWidth, kHeight, 1.0f / 60.0f);
    uiRenderer.Draw(painter, *world, kWidth, kHeight);
    painter.End();
    Resolve(framebuffer);
  }
};

Battle& TheBattle() {
  static Battle battle;
  return battle;
}

bool Start(benchmark::State& state, Battle& battle) {
  if (battle.Ready()) return true;
  state.SkipWithError(("no frame to draw: " + battle.error).c_str());
  return false;
}

void Report(benchmark::State& state, const Battle& battle) {
  const lh::gl::GlRenderer::Stats& s = battle.gl.stats();
  state.counters["lit_meshes"] = s.litMeshes;
  state.counters["transparent"] = s.transparentMeshes;
  state.counters["dyn_vertices"] = s.dynamicVertices;
  state.counters["cascades"] = s.shadowCascades;
  state.SetLabel(battle.renderer);
}

// The 3D part of a battle frame with the sun's shadow map, finished on the GPU.
void BM_BattleWorld(benchmark::State& state) {
  Battle& battle = TheBattle();
  if (!Start(state, battle)) return;
  for (auto _ : state) {
    battle.DrawWorld();
    glFinish();
  }
  Report(state, battle);
}
BENCHMARK(BM_BattleWorld)->Unit(benchmark::kMillisecond);

// The same without shadows (a shadow distance of 0): the shadow pass's share.
void BM_BattleWorldNoShadows(benchmark::State& state) {
  Battle& battle = TheBattle();
  if (!Start(state, battle)) return;
  lh::GraphicsSettings& settings = lh::GraphicsSettings::Of(*battle.world);
  const float distance = settings.shadowDistance();
  settings.SetShadowDistance(0);
  for (auto _ : state) {
    battle.DrawWorld();
    glFinish();
  }
  settings.SetShadowDistance(distance);
  Report(state, battle);
}
BENCHMARK(BM_BattleWorldNoShadows)->Unit(benchmark::kMillisecond);

// The world with the "Ultra" shadows' four cascades over the same distance:
// what the extra maps cost.
void BM_BattleWorldFourCascades(benchmark::State& state) {
  Battle& battle = TheBattle();
  if (!Start(state, battle)) return;
  lh::GraphicsSettings& settings = lh::GraphicsSettings::Of(*battle.world);
  const int cascades = settings.shadowCascades();
  settings.SetShadowCascades(4);
  for (auto _ : state) {
    battle.DrawWorld();
    glFinish();
  }
  settings.SetShadowCascades(cascades);
  Report(state, battle);
  state.counters["shadow_draws"] = battle.gl.stats().shadowDraws;
}
BENCHMARK(BM_BattleWorldFourCascades)->Unit(benchmark::kMillisecond);

// The HUD alone, painted over the last world frame.
void BM_BattleHud(benchmark::State& state) {
  Battle& battle = TheBattle();
  if (!Start(state, battle)) return;
  for (auto _ : state) {
    battle.DrawHud();
    glFinish();
  }
}
BENCHMARK(BM_BattleHud)->Unit(benchmark::kMillisecond);

// A whole frame as the window shows it: world, HUD and the swap.
void BM_BattleFrame(benchmark::State& state) {
  Battle& battle = TheBattle();
  if (!Start(state, battle)) return;
  battle.window.SetSwapInterval(0);
  for (auto _ : state) {
    battle.DrawWorld(false);
    battle.DrawHud();
    battle.window.Swap();
    glFinish();
  }
  Report(state, battle);
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMillisecond);

}  // namespace
