// The desktop shell around the world's frame: which video drivers count as a
// window nobody can see, and a hidden or minimised window pausing the game
// (the desktop's window events fed through SDL's own queue). The shell tests
// draw into a real OpenGL context (SDL's offscreen driver, asked for by name,
// when there is no display) and are skipped when none can be made.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/window/SdlWindow.h"
#include "engine/window/WindowShell.h"

namespace lh {
namespace {

namespace fs = std::filesystem;

// The driver and the three environment values go in as plain arguments, so no row has to change
// the process's own environment. Together the rows pin the exact wording for each cause, including
// which display variables get quoted.
TEST(InvisibleDriverProblem, NamesTheDriverAndTheCauseUnlessTheUserAskedForIt) {
  struct Case {
    const char* what;
    const char* driver;
    const char* requested;  // SDL_VIDEODRIVER
    const char* display;
    const char* wayland;
    std::string problem;
  };
  // Shared tail of the offscreen messages; the rows that use it differ only in the cause put
  // before it.
  const std::string offscreen =
      "SDL fell back to its \"offscreen\" video driver, which nobody can see; run with --headless, or set "
      "SDL_VIDEODRIVER=offscreen to draw off screen on purpose";
  // A request excuses only the driver it names, alone, in a list or in other letter case. The last
  // row asked for offscreen but runs on dummy, so it still gets a message, and the advice there
  // names dummy.
  const Case cases[] = {
      {"a desktop display", "x11", nullptr, ":0", nullptr, ""},
      {"a wayland display", "wayland", nullptr, nullptr, "wayland-0", ""},
      {"no display at all", "offscreen", nullptr, nullptr, nullptr,
       "no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set): " + offscreen},
      {"empty variables are unset", "offscreen", "", "", "",
       "no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set): " + offscreen},
      {"a display that cannot be opened", "offscreen", nullptr, ":99", nullptr,
       "no display to show the window on (cannot open DISPLAY \":99\"): " + offscreen},
      {"two displays that cannot be opened", "offscreen", nullptr, ":99", "wayland-9",
       "no display to show the window on (cannot open DISPLAY \":99\" or WAYLAND_DISPLAY \"wayland-9\"): " + offscreen},
      {"asked for by name", "offscreen", "offscreen", nullptr, nullptr, ""},
      {"asked for in another case", "offscreen", "OffScreen", nullptr, nullptr, ""},
      {"asked for in a list of drivers", "offscreen", "x11,offscreen", nullptr, nullptr, ""},
      {"a list that names another driver", "offscreen", "x11,wayland", nullptr, nullptr,
       "no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set): " + offscreen},
      {"the dummy driver", "dummy", "offscreen", nullptr, nullptr,
       "no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set): SDL fell back to its \"dummy\" "
       "video driver, which nobody can see; run with --headless, or set SDL_VIDEODRIVER=dummy to draw off screen on "
       "purpose"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sdl::InvisibleDriverProblem(c.driver, c.requested, c.display, c.wayland), c.problem);
  }
}

// A shell on a bare world (input, no scene): it steps, draws the empty frame
// and swaps.
class WindowShellFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to run before the shell opens, since SDL reads the variable when its video starts. The
    // final 0 leaves a value that is already set alone, so a driver chosen by whoever runs the
    // tests wins.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    world.AddSystem(&input);
    world.SetScreenSize(320, 200);
    ShellOptions options;
    options.width = 320;
    options.height = 200;
    options.pausedWaitMs = 0;  // a paused frame returns at once: the tests feed the events
    std::string error;
    // Skipping here leaves SetUp and drops the test body, but gtest still calls TearDown, so Close
    // also runs on a shell that never opened.
    if (!shell.Open(world, input, options, error)) GTEST_SKIP() << "no window: " << error;
    window = SDL_GetWindowFromID(shell.windowId());
    ASSERT_NE(window, nullptr);
    // Every test body starts from a window that has drawn once and is not paused, so a later
    // Paused comes from what the test itself did.
    ASSERT_EQ(shell.Frame(world, kDt), ShellFrame::Drawn);
  }
  // The world is declared before the input and so outlives it; taking the input out here keeps the
  // world from holding a pointer to a destroyed system.
  void TearDown() override {
    shell.Close();
    world.RemoveSystem(&input);
  }

  // Only queues the event; the shell meets it in the next Frame call. The real window's ID is
  // filled in because events of other windows are ignored. SDL_PushEvent returns 1 when the event
  // was queued, 0 when a filter dropped it.
  void PushWindowEvent(SDL_WindowEventID event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window);
    e.window.event = static_cast<Uint8>(event);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  static void PushKey(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }

  static constexpr float kDt = 1.0f / 60.0f;
  World world;
  Input input;
  WindowShell shell;
  SDL_Window* window = nullptr;
};

// The rows run one after another on the same shell, so each must end with the window visible
// again, and the counters are read afresh at the start of each row.
TEST_F(WindowShellFrame, HiddenOrMinimisedWindowStopsGameTimeAndDrawingUntilItIsBack) {
  struct Case {
    const char* what;
    SDL_WindowEventID away, back;
  };
  const Case cases[] = {
      {"minimised, then restored", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
      {"minimised, then maximised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MAXIMIZED},
      {"hidden, then shown", SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int64_t frames = world.time().frameCount;
    const double time = world.time().time;
    const double real = world.time().realtimeSinceStartup;
    const int drawn = shell.framesDrawn();

    PushWindowEvent(c.away);
    // One event, three frames: the pause has to last without being announced again.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(shell.Frame(world, kDt), ShellFrame::Paused);
    EXPECT_TRUE(shell.paused());
    EXPECT_EQ(shell.Pace(world), 0.0f);
    // Exact comparison, even of the doubles: a paused frame must not touch the clocks at all, and
    // that includes the real-time one.
    EXPECT_EQ(world.time().frameCount, frames);
    EXPECT_EQ(world.time().time, time);
    EXPECT_EQ(world.time().realtimeSinceStartup, real);
    EXPECT_EQ(shell.framesDrawn(), drawn);

    PushWindowEvent(c.back);
    EXPECT_EQ(shell.Frame(world, kDt), ShellFrame::Drawn);
    EXPECT_FALSE(shell.paused());
    // Exactly one more frame, although three went by while paused: the missed ones are not caught
    // up.
    EXPECT_EQ(world.time().frameCount, frames + 1);
    EXPECT_EQ(shell.framesDrawn(), drawn + 1);
  }
}

// Uses SDL's own hide and show calls instead of hand-made events, so it also covers the events SDL
// itself posts for them.
TEST_F(WindowShellFrame, HidingTheWindowPausesTheGame) {
  SDL_HideWindow(window);
  EXPECT_EQ(shell.Frame(world, kDt), ShellFrame::Paused);
  SDL_ShowWindow(window);
  EXPECT_EQ(shell.Frame(world, kDt), ShellFrame::Drawn);
}

// The ID is shifted by 100 so that it does not match the shell's window; the minimise event must
// then be passed over.
TEST_F(WindowShellFrame, EventsOfAnotherWindowDoNotPause) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(window) + 100;
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  SDL_PushEvent(&e);
  EXPECT_EQ(shell.Frame(world, kDt), ShellFrame::Drawn);
}

TEST_F(WindowShellFrame, KeyLetGoWhileMinimisedIsUpInTheFirstFrameBack) {
  PushKey(SDL_KEYDOWN, SDLK_x);
  ASSERT_EQ(shell.Frame(world, kDt), ShellFrame::Drawn);
  ASSERT_TRUE(input.GetKey("x"));

  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_EQ(shell.Frame(world, kDt), ShellFrame::Paused);
  // The release arrives in the middle of the pause. It must not reach the game yet, but it must
  // not be lost either, or the key would stay held after the window returns.
  PushKey(SDL_KEYUP, SDLK_x);
  EXPECT_EQ(shell.Frame(world, kDt), ShellFrame::Paused);
  EXPECT_TRUE(input.GetKey("x")) << "the game saw nothing while paused";

  PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  ASSERT_EQ(shell.Frame(world, kDt), ShellFrame::Drawn);
  EXPECT_FALSE(input.GetKey("x"));
  // The release also shows as an edge in the first drawn frame, so game code that waits for the
  // key to go up still sees it.
  EXPECT_TRUE(input.GetKeyUp("x"));
}

// Paused frames must go on reading the queue; otherwise a minimised window could not be closed.
TEST_F(WindowShellFrame, ClosingTheMinimisedWindowEndsTheGame) {
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_EQ(shell.Frame(world, kDt), ShellFrame::Paused);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(shell.Frame(world, kDt), ShellFrame::Closed);
}

TEST_F(WindowShellFrame, ScreenshotNeedsAFrameOnAVisibleWindow) {
  // The process ID in the name keeps test runs going on side by side from sharing a file.
  const fs::path png = fs::temp_directory_path() / ("lh_shell_" + std::to_string(::getpid()) + ".png");
  std::string error;
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_EQ(shell.Frame(world, kDt), ShellFrame::Paused);
  EXPECT_FALSE(shell.Screenshot(world, png.string(), error));
  EXPECT_EQ(error, png.string() + ": the window is hidden or minimised; its frame cannot be read back");
  // A refused screenshot must not leave a file behind, not even an empty one.
  EXPECT_FALSE(fs::exists(png));

  PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  // The screenshot needs this drawn frame first; the restore event alone is still waiting in the
  // queue.
  EXPECT_EQ(shell.Frame(world, kDt), ShellFrame::Drawn);
  EXPECT_TRUE(shell.Screenshot(world, png.string(), error)) << error;
  EXPECT_GT(fs::file_size(png), 0u);
  fs::remove(png);
}

// Builds its own shell instead of using the fixture, whose SetUp already draws a frame and would
// hide the case tested here.
TEST(WindowShell, ScreenshotBeforeAnyFrameIsRefused) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  World world;
  Input input;
  world.AddSystem(&input);
  WindowShell shell;
  ShellOptions options;
  options.width = 160;
  options.height = 120;
  std::string error;
  if (!shell.Open(world, input, options, error)) GTEST_SKIP() << "no window: " << error;
  EXPECT_FALSE(shell.Screenshot(world, "never.png", error));
  EXPECT_EQ(error, "never.png: no frame was drawn to take a screenshot of");
  EXPECT_FALSE(fs::exists("never.png"));
  shell.Close();
  world.RemoveSystem(&input);
}

}  // namespace
}  // namespace lh
