#include "engine/window/WindowShell.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/GraphicsSettings.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/UiPainter.h"
#include "engine/window/SdlAudio.h"
#include "engine/window/SdlInput.h"
#include "engine/window/SdlWindow.h"
#include "engine/window/UiRenderer.h"
#include "engine/window/WorldRenderer.h"

namespace lh {

struct WindowShell::Impl {
  sdl::SdlWindow window;
  std::unique_ptr<sdl::SdlInput> input;
  bool inputIsOurs = false;
  gl::GlRenderer gl;
  gl::UiPainter painter;
  WorldRenderer worldRenderer;
  UiRenderer uiRenderer;
  SdlAudio audio;
  int width = 0, height = 0;
  int swapInterval = -1;
  std::uint64_t lastTick = 0;
  float lastDt = 1.0f / 60.0f;
  bool open = false;
};

WindowShell::WindowShell() : impl_(std::make_unique<Impl>()) {}
WindowShell::~WindowShell() { Close(); }

bool WindowShell::Open(World& world, Input& input, const ShellOptions& options, std::string& error) {
  Impl& m = *impl_;
  sdl::WindowOptions w;
  w.title = options.title;
  w.width = options.width;
  w.height = options.height;
  if (const GraphicsSettings* g = GraphicsSettings::Find(world)) {
    w.msaaSamples = g->antiAliasing();
    w.swapInterval = g->vSyncCount() > 0 ? 1 : 0;
  }
  if (!m.window.Open(w, error)) return false;
  m.window.DrawableSize(m.width, m.height);
  if (!m.gl.Init(error)) return false;
  if (!m.painter.Init(options.fontPath, error)) return false;
  m.input = std::make_unique<sdl::SdlInput>(m.height);
  m.input->SetWindowSize(m.width, m.height);
  if (!input.backend()) {
    input.SetBackend(m.input.get());
    m.inputIsOurs = true;
  }
  world.SetScreenSize(m.width, m.height);
  m.audio.Open();  // no sound card: the game goes on silently
  m.lastTick = SDL_GetPerformanceCounter();
  m.open = true;
  return true;
}

void WindowShell::Close() {
  if (!impl_ || !impl_->open) return;
  impl_->audio.Close();
  impl_->painter.Shutdown();
  impl_->gl.Shutdown();
  impl_->window.Close();
  impl_->open = false;
}

bool WindowShell::audioOpen() const { return impl_->audio.IsOpen(); }

float WindowShell::Pace(const World& world) {
  Impl& m = *impl_;
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  const Application* app = world.GetSystem<Application>();
  const int target = app ? app->targetFrameRate() : -1;
  if (target > 0) {
    const double frame = 1.0 / target;
    for (;;) {
      const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - m.lastTick) / frequency;
      if (elapsed >= frame) break;
      const double left = frame - elapsed;
      if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000));
    }
  }
  const std::uint64_t now = SDL_GetPerformanceCounter();
  const float dt = static_cast<float>(static_cast<double>(now - m.lastTick) / frequency);
  m.lastTick = now;
  m.lastDt = std::clamp(dt, 0.0f, 0.1f);  // a stall (a dragged window) must not become one huge step
  return m.lastDt;
}

bool WindowShell::Frame(World& world, float dt) {
  Impl& m = *impl_;
  if (!m.open) return false;
  if (!m.inputIsOurs) {  // a script drives the game; SDL still closes and resizes the window
    InputFrame discard;
    m.input->Poll(world.time().frameCount, discard);
  }
  world.Step(dt);
  if (m.input->quitRequested()) return false;
  int w = 0, h = 0;
  if (m.input->TakeResize(w, h)) {
    m.width = w;
    m.height = h;
    world.SetScreenSize(w, h);
  }
  if (const GraphicsSettings* g = GraphicsSettings::Find(world)) {
    const int interval = g->vSyncCount() > 0 ? 1 : 0;
    if (interval != m.swapInterval) {
      m.window.SetSwapInterval(interval);
      m.swapInterval = interval;
    }
  }
  Draw(world, dt);
  m.audio.Update(world);
  m.window.Swap();
  return true;
}

void WindowShell::Draw(const World& world, float dt) {
  Impl& m = *impl_;
  m.worldRenderer.Draw(m.gl, world, m.width, m.height);
  m.painter.Begin(m.width, m.height, dt);
  m.uiRenderer.Draw(m.painter, world, m.width, m.height);
  m.painter.End();
}

bool WindowShell::Screenshot(const World& world, const std::string& path, std::string& error) {
  Impl& m = *impl_;
  if (!m.open) {
    error = "no window to take a screenshot of";
    return false;
  }
  // The back buffer after a swap is undefined: draw the last frame again and read it before it is shown.
  Draw(world, m.lastDt);
  std::vector<std::uint8_t> rgba;
  if (!m.gl.ReadPixels(m.width, m.height, rgba)) {
    error = "cannot read the frame back";
    return false;
  }
  return gl::WritePng(path, m.width, m.height, rgba, error);
}

}  // namespace lh
