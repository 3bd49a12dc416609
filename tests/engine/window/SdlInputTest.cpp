// SDL events as the desktop delivers them, turned into the game's input: the
// mouse standing in for the first finger, keys by name, the wheel, and screen
// coordinates flipped to the game's bottom-left origin.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/window/SdlInput.h"

namespace lh::sdl {
namespace {

class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (SDL_Init(SDL_INIT_EVENTS) != 0) GTEST_SKIP() << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override { SDL_Quit(); }

  static void Button(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = 0;
    SDL_PushEvent(&e);
  }
  static void Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = 0;
    SDL_PushEvent(&e);
  }
  static void Key(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }

  // One frame: the events pushed so far, applied to the input system.
  void Frame() {
    InputFrame f;
    sdl.Poll(++frame, f);
    input.Apply(f);
  }

  SdlInput sdl{720};
  Input input;
  int frame = 0;
};

TEST_F(SdlInputTest, LeftMouseButtonDrawsLikeTheFirstFinger) {
  sdl.SetWindowSize(1280, 720);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 20);  // window y goes down
  Frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_FLOAT_EQ(input.GetTouch(0).position.x, 100);
  EXPECT_FLOAT_EQ(input.GetTouch(0).position.y, 700);  // game y goes up
  EXPECT_TRUE(input.GetMouseButtonDown(0));

  Motion(130, 60);
  Frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_FLOAT_EQ(input.GetTouch(0).deltaPosition.x, 30);
  EXPECT_FLOAT_EQ(input.GetTouch(0).deltaPosition.y, -40);

  Frame();  // held without moving
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);

  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 130, 60);
  Frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  Frame();
  EXPECT_EQ(input.touchCount(), 0);
}

// A quick click (or a touchpad tap) puts its press and release into one poll;
// the game must still see the first finger go down and come up, and the button
// go down and up, each exactly once.
TEST_F(SdlInputTest, QuickClickInOnePollIsAPressThenARelease) {
  sdl.SetWindowSize(1280, 720);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 640, 550);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 640, 550);
  Frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_FLOAT_EQ(input.GetTouch(0).position.y, 170);
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_TRUE(input.GetMouseButton(0));
  EXPECT_FALSE(input.GetMouseButtonUp(0));

  Frame();  // no new events: the release arrives now
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_FLOAT_EQ(input.GetTouch(0).position.x, 640);
  EXPECT_FALSE(input.GetMouseButtonDown(0));
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  EXPECT_FALSE(input.GetMouseButton(0));

  Frame();
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_FALSE(input.GetMouseButtonUp(0));

  // A key tapped between two frames likewise: down, then up.
  Key(SDL_KEYDOWN, SDLK_x);
  Key(SDL_KEYUP, SDLK_x);
  Frame();
  EXPECT_TRUE(input.GetKeyDown("x"));
  EXPECT_TRUE(input.GetKey("x"));
  Frame();
  EXPECT_TRUE(input.GetKeyUp("x"));
  EXPECT_FALSE(input.GetKey("x"));
}

TEST_F(SdlInputTest, OtherButtonsMovesWithoutPressKeysAndWheelAreNoTouches) {
  Motion(10, 10);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10);
  Key(SDL_KEYDOWN, SDLK_a);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  SDL_PushEvent(&wheel);
  Frame();
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_TRUE(input.GetMouseButtonDown(1));
  EXPECT_TRUE(input.GetKeyDown("a"));
  EXPECT_NEAR(input.GetAxis("Mouse ScrollWheel"), 0.2f, 1e-6f);
  Key(SDL_KEYUP, SDLK_a);
  Frame();
  EXPECT_TRUE(input.GetKeyUp("a"));
  EXPECT_FALSE(input.GetKey("a"));
}

TEST_F(SdlInputTest, ClosingTheWindowAsksToQuit) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  Frame();
  EXPECT_TRUE(sdl.quitRequested());
}

}  // namespace
}  // namespace lh::sdl
