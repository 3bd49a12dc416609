#pragma once

#include <memory>
#include <string>

namespace lh {

class World;
class Input;

struct ShellOptions {
  std::string title = "Linehold";
  int width = 1280;
  int height = 720;
  std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

// The game on a desktop: the window and its GL context, SDL input, the world
// and UI renderers and the sound mixer, around the world's frame.
//
//   shell.Open(world, input, options, error);
//   while (shell.Frame(world, shell.Pace(world))) {}
//
// When the input system already has a back end (a script), SDL events still
// drive quitting and resizing but touch nothing else.
class WindowShell {
 public:
  WindowShell();
  ~WindowShell();
  WindowShell(const WindowShell&) = delete;
  WindowShell& operator=(const WindowShell&) = delete;

  bool Open(World& world, Input& input, const ShellOptions& options, std::string& error);
  void Close();

  // Waits for the next frame at the application's target frame rate (no wait
  // when it has none) and returns the real seconds since the last frame.
  float Pace(const World& world);
  // One frame: the world's step with dt, drawing, the swap, sound. False once
  // the window was closed.
  bool Frame(World& world, float dt);
  // The last frame drawn, as a PNG.
  bool Screenshot(const World& world, const std::string& path, std::string& error);

  bool audioOpen() const;

 private:
  void Draw(const World& world, float dt);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lh
