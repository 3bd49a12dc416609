#include "engine/window/WindowShell.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/GraphicsSettings.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/OffscreenTarget.h"
#include "engine/render/gl/UiPainter.h"
#include "engine/window/SdlAudio.h"
#include "engine/window/SdlInput.h"
#include "engine/window/SdlWindow.h"
#include "engine/window/UiRenderer.h"
#include "engine/window/WorldRenderer.h"

namespace lh {
namespace {

void Append(const InputFrame& from, InputFrame& to) {
  to.keys.insert(to.keys.end(), from.keys.begin(), from.keys.end());
  to.mouseButtons.insert(to.mouseButtons.end(), from.mouseButtons.begin(), from.mouseButtons.end());
  if (from.mousePosition) to.mousePosition = from.mousePosition;
  to.wheel += from.wheel;
  to.touches.insert(to.touches.end(), from.touches.begin(), from.touches.end());
}

// SDL input for the game. What arrives while the game is paused (a key or the
// mouse button let go) is held and handed over, in order, before the events of
// the first frame back; dropped, it would leave a key or a finger down.
class HeldInput final : public InputBackend {
 public:
  explicit HeldInput(sdl::SdlInput& sdl) : sdl_(sdl) {}

  void Poll(int frame, InputFrame& out) override {
    sdl_.Poll(frame, out);
    if (held_.Empty()) return;
    Append(out, held_);
    out = std::move(held_);
    held_.Clear();
  }
  // Reads the events so far for the first frame back.
  void Hold(int frame) {
    scratch_.Clear();
    sdl_.Poll(frame, scratch_);
    Append(scratch_, held_);
  }

 private:
  sdl::SdlInput& sdl_;
  InputFrame held_;
  InputFrame scratch_;
};

// The desktop's last word on the window. Kept by an event watch, which sees
// every window event as it is queued, whoever takes it off the queue (the
// input back end does). Events are queued on the main thread.
struct Visibility {
  std::uint32_t windowId = 0;
  bool hidden = false;
  bool minimised = false;
  bool Paused() const { return hidden || minimised; }
};

int WatchWindow(void* userdata, SDL_Event* e) {
  auto* v = static_cast<Visibility*>(userdata);
  if (e->type != SDL_WINDOWEVENT || e->window.windowID != v->windowId) return 0;
  switch (e->window.event) {
    case SDL_WINDOWEVENT_HIDDEN:
      v->hidden = true;
      break;
    case SDL_WINDOWEVENT_SHOWN:
      v->hidden = false;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      v->minimised = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      v->minimised = false;
      break;
    default:
      break;
  }
  return 0;
}

// The browser calls each frame at the display's refresh itself; a wait in
// the frame would only block the page.
#ifdef __EMSCRIPTEN__
constexpr bool kPaceBySleeping = false;
#else
constexpr bool kPaceBySleeping = true;
#endif

#ifdef __EMSCRIPTEN__
// The page's word: touch points, or a coarse primary pointer (a finger).
bool BrowserHasTouchScreen() {
  return EM_ASM_INT({
           const coarse = typeof matchMedia == 'function' && matchMedia('(pointer: coarse)').matches;
           return (navigator.maxTouchPoints > 0 || coarse) ? 1 : 0;
         }) != 0;
}
#endif

// A touch screen among SDL's touch devices: a touchpad (an indirect device)
// moves the mouse and does not make the game a touch game. In a browser SDL
// hears of a touch screen only at the first touch, too late for the first
// scene's layout, so the page is asked instead.
bool HasTouchScreen() {
#ifdef __EMSCRIPTEN__
  if (BrowserHasTouchScreen()) return true;
#endif
  for (int i = 0; i < SDL_GetNumTouchDevices(); ++i)
    if (SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT) return true;
  return false;
}

// Device pixels per dp of the display the window opened on: the browser's
// devicePixelRatio on the web, else SDL's diagonal dpi over 96; 1 when the
// display does not say or says nonsense (a monitor reporting 0 mm).
float DisplayDensity(SDL_Window* window) {
#ifdef __EMSCRIPTEN__
  (void)window;
  const double ratio = emscripten_get_device_pixel_ratio();
  return ratio >= 0.5 && ratio <= 8 ? static_cast<float>(ratio) : 1.0f;
#else
  float dpi = 0;
  const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
  if (SDL_GetDisplayDPI(display < 0 ? 0 : display, &dpi, nullptr, nullptr) != 0) return 1;
  const float density = dpi / 96.0f;
  return density >= 0.5f && density <= 8 ? density : 1.0f;
#endif
}

}  // namespace

struct WindowShell::Impl {
  sdl::SdlWindow window;
  std::unique_ptr<sdl::SdlInput> input;
  std::unique_ptr<HeldInput> held;  // the game's input back end when inputIsOurs; reads input
  bool inputIsOurs = false;
  Visibility visibility;
  bool watching = false;  // WatchWindow is installed on &visibility
  int pausedWaitMs = 250;
  int framesDrawn = 0;
  FrameTimes times;
  OpenTimes openTimes;
  gl::GlRenderer gl;
  gl::OffscreenTarget frame;  // multisampled; unused while anti-aliasing is off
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
  // no multisampling on the window itself: frames are drawn multisampled off
  // screen and resolved, so the sample count can change during play
  if (const GraphicsSettings* g = GraphicsSettings::Find(world)) w.swapInterval = g->vSyncCount() > 0 ? 1 : 0;
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  std::uint64_t mark = SDL_GetPerformanceCounter();
  const auto lap = [&] {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const double ms = static_cast<double>(now - mark) * 1000.0 / frequency;
    mark = now;
    return ms;
  };
  m.openTimes = {};
  if (!m.window.Open(w, error)) return false;
  m.window.DrawableSize(m.width, m.height);
  m.openTimes.windowMs = lap();
  if (!m.gl.Init(error)) return false;
  m.openTimes.rendererMs = lap();
  if (!m.painter.Init(options.fontPath, error)) return false;
  m.openTimes.uiMs = lap();
  m.uiRenderer.SetTextures(&m.worldRenderer);
  m.input = std::make_unique<sdl::SdlInput>(m.height);
  m.input->SetWindowSize(m.width, m.height);
  float scaleX = 1, scaleY = 1;
  m.window.PointScale(scaleX, scaleY);
  m.input->SetPointScale(scaleX, scaleY);
  m.held = std::make_unique<HeldInput>(*m.input);
  if (!input.backend()) {
    input.SetBackend(m.held.get());
    m.inputIsOurs = true;
  }
  world.SetScreenSize(m.width, m.height);
  // Told once, before the first scene wakes: a scene's touch controls are
  // chosen as it loads. A scripted run keeps what the command line said, so
  // it computes what the headless run does on any machine.
  Application* app = world.GetSystem<Application>();
  if (app && m.inputIsOurs && HasTouchScreen()) app->SetTouchScreen(true);
  if (m.inputIsOurs) world.SetScreenDensity(DisplayDensity(static_cast<SDL_Window*>(m.window.nativeWindow())));
  m.openTimes.windowMs += lap();  // the input and the display's word belong to the window
  m.audio.Open();  // no sound card: the game goes on silently
  m.openTimes.audioMs = lap();
  m.visibility.windowId = m.window.windowId();
  const Uint32 flags = SDL_GetWindowFlags(static_cast<SDL_Window*>(m.window.nativeWindow()));
  m.visibility.hidden = (flags & SDL_WINDOW_HIDDEN) != 0;
  m.visibility.minimised = (flags & SDL_WINDOW_MINIMIZED) != 0;
  SDL_AddEventWatch(WatchWindow, &m.visibility);
  m.watching = true;
  m.pausedWaitMs = std::max(0, options.pausedWaitMs);
  m.framesDrawn = 0;
  m.lastTick = SDL_GetPerformanceCounter();
  m.open = true;
  return true;
}

void WindowShell::Close() {
  if (!impl_ || !impl_->open) return;
  if (impl_->watching) SDL_DelEventWatch(WatchWindow, &impl_->visibility);
  impl_->watching = false;
  impl_->audio.Close();
  impl_->painter.Shutdown();
  impl_->worldRenderer.Release();
  impl_->frame.Release();
  impl_->gl.Shutdown();
  impl_->window.Close();
  impl_->open = false;
}

bool WindowShell::audioOpen() const { return impl_->audio.IsOpen(); }
bool WindowShell::paused() const { return impl_->visibility.Paused(); }
int WindowShell::framesDrawn() const { return impl_->framesDrawn; }
const WindowShell::FrameTimes& WindowShell::lastFrameTimes() const { return impl_->times; }
const WindowShell::OpenTimes& WindowShell::openTimes() const { return impl_->openTimes; }
std::uint32_t WindowShell::windowId() const { return impl_->window.windowId(); }

float WindowShell::Pace(const World& world) {
  Impl& m = *impl_;
  if (m.visibility.Paused()) return 0;  // Frame waits for the desktop instead
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  const Application* app = world.GetSystem<Application>();
  const int target = app ? app->targetFrameRate() : -1;
  if (kPaceBySleeping && target > 0) {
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

ShellFrame WindowShell::Frame(World& world, float dt) {
  Impl& m = *impl_;
  if (!m.open) return ShellFrame::Closed;
  const int next = static_cast<int>(world.time().frameCount) + 1;
  if (m.visibility.Paused()) {
    // Nobody sees the battle, so it does not go on: sleep until the desktop
    // has news (shown, restored, closed), keep the input for the frame back.
#ifndef __EMSCRIPTEN__  // a hidden page gets no frames from the browser anyway, and must never block
    SDL_WaitEventTimeout(nullptr, m.pausedWaitMs);
#endif
    if (m.inputIsOurs) {
      m.held->Hold(next);
    } else {
      InputFrame discard;
      m.input->Poll(next, discard);
    }
    m.lastTick = SDL_GetPerformanceCounter();  // the pause is no frame's time
    return m.input->quitRequested() ? ShellFrame::Closed : ShellFrame::Paused;
  }
  if (!m.inputIsOurs) {  // a script drives the game; SDL still closes and resizes the window
    InputFrame discard;
    m.input->Poll(next, discard);
  }
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  const auto msSince = [frequency](std::uint64_t from) {
    return static_cast<double>(SDL_GetPerformanceCounter() - from) * 1000.0 / frequency;
  };
  std::uint64_t mark = SDL_GetPerformanceCounter();
  world.Step(dt);
  m.times.stepMs = msSince(mark);
  if (m.input->quitRequested()) return ShellFrame::Closed;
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
  mark = SDL_GetPerformanceCounter();
  Draw(world, dt);
  m.audio.Update(world);
  m.times.drawMs = msSince(mark);
  mark = SDL_GetPerformanceCounter();
  m.window.Swap();
  m.times.swapMs = msSince(mark);
  ++m.framesDrawn;
  return ShellFrame::Drawn;
}

void WindowShell::Draw(const World& world, float dt) {
  Impl& m = *impl_;
  // The settings' anti-aliasing, read every frame: the world and the HUD go
  // into a multisampled frame of that many samples (remade when the count or
  // the window's size changes), averaged onto the window; with none, or when
  // the driver refuses the frame, straight onto the window.
  const GraphicsSettings* settings = GraphicsSettings::Find(world);
  const int samples = settings ? settings->antiAliasing() : 0;
  unsigned framebuffer = 0;
  if (samples > 0 && m.frame.Ensure(gl::OffscreenTarget::Kind::Multisampled, m.width, m.height, samples)) {
    framebuffer = m.frame.framebuffer();
  } else if (m.frame.ready()) {
    m.frame.Release();
  }
  m.worldRenderer.Draw(m.gl, world, m.width, m.height, framebuffer);
  m.painter.Begin(m.width, m.height, dt);
  m.uiRenderer.Draw(m.painter, world, m.width, m.height);
  m.painter.End();
  if (framebuffer != 0) m.frame.ResolveTo(0);
}

bool WindowShell::Screenshot(const World& world, const std::string& path, std::string& error) {
  Impl& m = *impl_;
  if (!m.open) {
    error = path + ": no window to take a screenshot of";
    return false;
  }
  if (m.framesDrawn == 0) {
    error = path + ": no frame was drawn to take a screenshot of";
    return false;
  }
  if (m.visibility.Paused()) {
    error = path + ": the window is hidden or minimised; its frame cannot be read back";
    return false;
  }
  // The back buffer after a swap is undefined: draw the last frame again and read it (resolved) before it is shown.
  Draw(world, m.lastDt);
  std::vector<std::uint8_t> rgba;
  if (!m.gl.ReadPixels(m.width, m.height, rgba)) {
    error = path + ": cannot read the frame back";
    return false;
  }
  return gl::WritePng(path, m.width, m.height, rgba, error);
}

}  // namespace lh
