#pragma once

#include "engine/core/Reflect.h"
#include "engine/core/World.h"

namespace lh {

// The running program as the game sees it: the frame rate it asks for, the
// request to quit (the shell reads both every frame) and whether it runs on a
// touch screen (set by the app's --touch and by the window when SDL reports a
// touch device, before the first scene loads).
class Application : public WorldSystem {
 public:
  explicit Application(World* world = nullptr) : world_(world) {}

  static Application* Find(const World& world) { return world.GetSystem<Application>(); }
  static Application& Of(const World& world);  // throws std::logic_error when the world has none

  // Frames per second the shell paces itself to; -1 (the default) is the
  // platform's own pace (the display's refresh with vertical sync, else as fast
  // as it goes). 0 and other negative values also mean the platform's pace.
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps > 0 ? fps : -1; }

  // Asks the shell to end the program after this frame; traced as "quit".
  void Quit();
  bool quitRequested() const { return quitRequested_; }

  // The player plays with fingers: scenes show their touch controls (the
  // camera joystick) and the desktop ones stand aside.
  bool touchScreen() const { return touchScreen_; }
  void SetTouchScreen(bool touch) { touchScreen_ = touch; }
  // Whether the world's application runs on a touch screen; false without one.
  static bool TouchScreen(const World& world) {
    const Application* app = Find(world);
    return app && app->touchScreen();
  }

  // The world traced into; the one the system was added to is taken at its first frame.
  void SetWorld(World* world) { world_ = world; }
  void BeginFrame(World& world) override {
    if (!world_) world_ = &world;
  }

  static void Describe(TypeBuilder<Application>& t) {
    t.Name("Application");
    t.State<&Application::targetFrameRate_>("targetFrameRate");
    t.State<&Application::quitRequested_>("quitRequested");
    t.State<&Application::touchScreen_>("touchScreen");
  }

 private:
  World* world_ = nullptr;
  int targetFrameRate_ = -1;
  bool quitRequested_ = false;
  bool touchScreen_ = false;  // fixed before the first scene loads
};

}  // namespace lh
