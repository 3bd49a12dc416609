#pragma once

#include <string>

namespace lh::sdl {

struct WindowOptions {
  std::string title = "Linehold";
  int width = 1280;
  int height = 720;
  int msaaSamples = 0;   // 0, 2, 4 or 8; falls back to none when the driver refuses
  int swapInterval = 0;  // vertical sync: 0 off, 1 every frame
  bool resizable = true;
};

// The desktop window with its OpenGL 3.3 core context. One per run.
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
  int msaaSamples() const { return msaaSamples_; }

  void* nativeWindow() const { return window_; }  // SDL_Window*
  void* glContext() const { return context_; }    // SDL_GLContext

 private:
  void* window_ = nullptr;
  void* context_ = nullptr;
  int msaaSamples_ = 0;
};

}  // namespace lh::sdl
