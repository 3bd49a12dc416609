#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lh::sdl {

struct WindowOptions {
  std::string title = "Linehold";
  int width = 1280;
  int height = 720;
  int msaaSamples = 0;   // 0, 2, 4 or 8; falls back to none when the driver refuses
  int swapInterval = 0;  // vertical sync: 0 off, 1 every frame
  bool resizable = true;
};

// Why a window on SDL's video driver `driver` would be seen by nobody: SDL
// fell back to its off-screen or dummy driver because no display could be
// opened. Empty for a driver that shows windows, and for one the user asked
// for by name in `requested` (SDL_VIDEODRIVER, a comma-separated list, null
// when unset). display and wayland are DISPLAY and WAYLAND_DISPLAY (null when
// unset), named in the message as the likely cause.
std::string InvisibleDriverProblem(std::string_view driver, const char* requested, const char* display,
                                   const char* wayland);

// The game's window with its GL context: OpenGL 3.3 core on the desktop,
// OpenGL ES 3.0 (WebGL 2) on the page's canvas in a browser. One per run.
//
// Open refuses a window nobody would see (InvisibleDriverProblem): a game
// that runs invisibly at full speed and exits 0 hides a broken set-up. To
// draw off screen on purpose (tests, benchmarks, CI without a display), set
// SDL_VIDEODRIVER=offscreen.
class SdlWindow {
 public:
  SdlWindow() = default;
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  bool Open(const WindowOptions& options, std::string& error);
  void Close();
  bool IsOpen() const { return window_ != nullptr; }

  void SetSwapInterval(int interval);
  void Swap();
  // Size of the drawable in pixels (differs from the window size on high-density screens).
  void DrawableSize(int& width, int& height) const;
  // Drawable pixels per window unit, the unit of mouse positions (2 on a
  // screen of double density, the browser's devicePixelRatio in a page).
  void PointScale(float& x, float& y) const;
  int msaaSamples() const { return msaaSamples_; }
  std::uint32_t windowId() const;  // SDL's id of the window, in its window events; 0 when closed

  void* nativeWindow() const { return window_; }  // SDL_Window*
  void* glContext() const { return context_; }    // SDL_GLContext

 private:
  void* window_ = nullptr;
  void* context_ = nullptr;
  int msaaSamples_ = 0;
};

}  // namespace lh::sdl
