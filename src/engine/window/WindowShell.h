#pragma once

#include <cstdint>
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
  int pausedWaitMs = 250;  // the longest a paused frame waits for the desktop, milliseconds
};

enum class ShellFrame {
  Drawn,   // the world stepped and the frame was shown
  Paused,  // the window is hidden or minimised: no step, nothing drawn
  Closed,  // the window was closed; the game should end
};

// The game on a desktop: the window and its GL context, SDL input, the world
// and UI renderers and the sound mixer, around the world's frame.
//
//   shell.Open(world, input, options, error);
//   while (shell.Frame(world, shell.Pace(world)) != ShellFrame::Closed) {}
//
// When the input system already has a back end (a script), SDL events still
// drive quitting and resizing but touch nothing else.
//
// A hidden or minimised window pauses the game: from the frame after the
// desktop says so until it is shown or restored again, Frame neither steps the
// world (game and real time stand still) nor draws, and sleeps until the next
// desktop event instead of spinning. Input that arrives meanwhile (a key let
// go) reaches the game in its first frame back.
class WindowShell {
 public:
  WindowShell();
  ~WindowShell();
  WindowShell(const WindowShell&) = delete;
  WindowShell& operator=(const WindowShell&) = delete;

  bool Open(World& world, Input& input, const ShellOptions& options, std::string& error);
  void Close();

  // Waits for the next frame at the application's target frame rate (no wait
  // when it has none, or while paused) and returns the real seconds since the
  // last frame (at most 0.1).
  float Pace(const World& world);
  // One frame: the world's step with dt, drawing, the swap, sound. While the
  // window is hidden or minimised, waits up to ShellOptions::pausedWaitMs for
  // a desktop event instead and returns Paused.
  ShellFrame Frame(World& world, float dt);
  bool paused() const;             // hidden or minimised, as the desktop last said
  int framesDrawn() const;         // frames shown since Open
  std::uint32_t windowId() const;  // SDL's id of the window, in its window events; 0 when closed
  // The last frame drawn, as a PNG. Fails when no frame was drawn, or the
  // window is hidden or minimised (its pixels cannot be read back).
  bool Screenshot(const World& world, const std::string& path, std::string& error);

  bool audioOpen() const;

  // Real milliseconds the last drawn frame spent in each part of Frame: the
  // world's step (input included), drawing (issuing the GL calls; a software
  // GL may do the work here or at the swap) and the swap.
  struct FrameTimes {
    double stepMs = 0, drawMs = 0, swapMs = 0;
  };
  const FrameTimes& lastFrameTimes() const;
  // Where Open spent its time, in ms, part by part in the order they run:
  // the window and its GL context, the world renderer (its shaders compiled,
  // its meshes uploaded), the UI painter (the font atlas baked, its shaders)
  // and the sound device.
  struct OpenTimes {
    double windowMs = 0, rendererMs = 0, uiMs = 0, audioMs = 0;
  };
  const OpenTimes& openTimes() const;

 private:
  void Draw(const World& world, float dt);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lh
