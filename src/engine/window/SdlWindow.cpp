#include "engine/window/SdlWindow.h"

#include <SDL.h>

#include <cctype>

namespace lh::sdl {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// SDL_VIDEODRIVER lists driver names separated by commas, compared without case.
bool Requested(std::string_view driver, const char* requested) {
  std::string_view list = requested ? requested : "";
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    if (SameName(list.substr(0, comma), driver)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

bool Set(const char* value) { return value && *value; }

// What kept SDL off the desktop's display.
std::string DisplayCause(const char* display, const char* wayland) {
  if (!Set(display) && !Set(wayland)) return "DISPLAY and WAYLAND_DISPLAY are not set";
  std::string named;
  if (Set(display)) named = std::string("DISPLAY \"") + display + "\"";
  if (Set(wayland)) named += (named.empty() ? "" : " or ") + std::string("WAYLAND_DISPLAY \"") + wayland + "\"";
  return "cannot open " + named;
}

#ifdef __EMSCRIPTEN__
// WebGL 2: OpenGL ES 3.0 as the browser offers it.
constexpr int kProfile = SDL_GL_CONTEXT_PROFILE_ES, kMajor = 3, kMinor = 0;
constexpr const char* kContextName = "a WebGL 2 (OpenGL ES 3.0) context";
#else
constexpr int kProfile = SDL_GL_CONTEXT_PROFILE_CORE, kMajor = 3, kMinor = 3;
constexpr const char* kContextName = "an OpenGL 3.3 context";
#endif

SDL_Window* TryCreate(const WindowOptions& o, int samples) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kProfile);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kMajor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kMinor);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  return SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
}

}  // namespace

std::string InvisibleDriverProblem(std::string_view driver, const char* requested, const char* display,
                                   const char* wayland) {
  // The drivers that draw nowhere: SDL's off-screen (EGL) driver and its dummies.
  const bool invisible = SameName(driver, "offscreen") || SameName(driver, "dummy") || SameName(driver, "evdev");
  if (!invisible || Requested(driver, requested)) return {};
  return "no display to show the window on (" + DisplayCause(display, wayland) + "): SDL fell back to its \"" +
         std::string(driver) +
         "\" video driver, which nobody can see; run with --headless, or set SDL_VIDEODRIVER=" + std::string(driver) +
         " to draw off screen on purpose";
}

SdlWindow::~SdlWindow() { Close(); }

bool SdlWindow::Open(const WindowOptions& options, std::string& error) {
  // Touches and the mouse stay apart: a finger is a finger (no mouse events
  // made from it, which on a phone would press the UI twice) and the mouse
  // is the mouse (the input back end lets it stand in for finger 0 itself).
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot start the video system: ") + SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  // SDL_GetHint reads SDL_VIDEODRIVER from the environment, or a hint set in code.
  std::string problem = InvisibleDriverProblem(driver ? driver : "", SDL_GetHint(SDL_HINT_VIDEODRIVER),
                                               SDL_getenv("DISPLAY"), SDL_getenv("WAYLAND_DISPLAY"));
  if (!problem.empty()) {
    error = std::move(problem);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  int samples = options.msaaSamples;
  SDL_Window* window = TryCreate(options, samples);
  if (!window && samples > 0) {  // the driver may not do multisampling
    samples = 0;
    window = TryCreate(options, 0);
  }
  if (!window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    error = std::string("cannot create ") + kContextName + ": " + SDL_GetError();
    SDL_DestroyWindow(window);
    return false;
  }
  window_ = window;
  context_ = context;
  msaaSamples_ = samples;
  SetSwapInterval(options.swapInterval);
  return true;
}

void SdlWindow::Close() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  context_ = nullptr;
  window_ = nullptr;
}

std::uint32_t SdlWindow::windowId() const { return window_ ? SDL_GetWindowID(static_cast<SDL_Window*>(window_)) : 0; }

void SdlWindow::SetSwapInterval(int interval) {
#ifdef __EMSCRIPTEN__
  // The browser shows a frame per display refresh whatever is asked; SDL
  // would turn "no vertical sync" into a setTimeout loop instead.
  (void)interval;
#else
  if (window_) SDL_GL_SetSwapInterval(interval > 0 ? 1 : 0);
#endif
}

void SdlWindow::Swap() {
  if (window_) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

void SdlWindow::DrawableSize(int& width, int& height) const {
  width = height = 0;
  if (window_) SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &width, &height);
}

void SdlWindow::PointScale(float& x, float& y) const {
  x = y = 1;
  if (!window_) return;
  int w = 0, h = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &w, &h);
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &pw, &ph);
  if (w > 0 && pw > 0) x = static_cast<float>(pw) / static_cast<float>(w);
  if (h > 0 && ph > 0) y = static_cast<float>(ph) / static_cast<float>(h);
}

}  // namespace lh::sdl
