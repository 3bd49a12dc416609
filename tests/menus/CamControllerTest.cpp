#include <gtest/gtest.h>

#include "common/MathExpect.h"
#include "menus/CameraKit.h"

namespace menus_test {
namespace {

// Speeds that make the arithmetic plain at 60 frames a second: 300 degrees
// per second per unit of mouse is 5 degrees a frame per unit, and a unit of
// "Mouse X" / "Mouse Y" is 10 pixels, so the pitch moves 0.5 degrees per
// pixel of mouse per frame.
constexpr float kMoveSpeed = 6;
constexpr float kZoomSpeed = 30;
constexpr float kSensitivity = 300;

struct KeyboardCamera {
  explicit KeyboardCamera(Vec3 euler, float clampAngle = 60)
      : speeds(kMoveSpeed, kZoomSpeed, kSensitivity, clampAngle) {
    camera = AddMainCamera(w.world(), Vec3(0, 5, 0), euler);
    controller = camera->AddComponent<CamController>();
    w.MoveMouse(Vec2(640, 360));
    w.Step();  // Start reads the pose; the mouse's first position is no movement
  }
  Vec3 Position() const { return camera->transform().Position(); }

  CameraSpeeds speeds;
  CameraWorld w{false};
  lh::GameObject* camera = nullptr;
  CamController* controller = nullptr;
};

TEST(CamController, PitchIsClampedAndACameraPitchedUpReadsAsUp) {
  struct Case {
    const char* name;
    Vec3 startEuler;  // authored local Euler angles
    float clampAngle;
    Vec2 mouseStep;  // pixels the mouse moves each frame the middle button is held
    int frames;
    float readPitch;  // rotationX after Start
    float wantPitch;  // rotationX at the end
    float wantYaw;
  };
  const Case cases[] = {
      {"looking down stops at the limit", {0, 0, 0}, 60, {0, -20}, 10, 0, 60, 0},
      {"looking up stops at the limit", {0, 0, 0}, 60, {0, 20}, 10, 0, -60, 0},
      {"within the limits the mouse is followed", {0, 0, 0}, 60, {0, -20}, 3, 0, 30, 0},
      {"clamp 0 levels the camera at the first turn", {30, 0, 0}, 0, {0, 0}, 1, 30, 0, 0},
      {"pitched 10 up reads -10 and stays up", {350, 0, 0}, 60, {0, 0}, 1, -10, -10, 0},
      {"pitched up past a smaller limit comes to it", {350, 0, 0}, 5, {0, 0}, 1, -10, -5, 0},
      {"pitched up turns down through level", {350, 0, 0}, 60, {0, -20}, 2, -10, 10, 0},
      {"the mouse's x turns the yaw, unclamped", {0, 300, 0}, 60, {40, 0}, 4, 0, 0, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyboardCamera k(c.startEuler, c.clampAngle);
    EXPECT_NEAR(k.controller->RotationX(), c.readPitch, 1e-3f);
    Vec2 mouse(640, 360);
    k.w.MouseButton(2, true);
    for (int f = 0; f < c.frames; ++f) {
      mouse = mouse + c.mouseStep;
      k.w.MoveMouse(mouse);
      k.w.Step();
    }
    EXPECT_NEAR(k.controller->RotationX(), c.wantPitch, 1e-3f);
    EXPECT_NEAR(AngleBetween(k.controller->RotationY(), c.wantYaw), 0, 1e-3f);
    EXPECT_TRUE(SameRotation(k.camera->transform().Rotation(), Quat::Euler(c.wantPitch, c.wantYaw, 0)));
  }
}

TEST(CamController, PitchNeverLeavesTheLimitWhateverTheMouseDoes) {
  KeyboardCamera k(Vec3(0, 0, 0), 60);
  k.w.MouseButton(2, true);
  const float steps[] = {-300, -300, 50, 400, 400, 400, -10, -700, 5, 900};
  Vec2 mouse(640, 360);
  for (float dy : steps) {
    mouse.y += dy;
    k.w.MoveMouse(mouse);
    k.w.Step();
    EXPECT_GE(k.controller->RotationX(), -60);
    EXPECT_LE(k.controller->RotationX(), 60);
  }
}

TEST(CamController, WithoutTheMiddleButtonTheMouseTurnsNothing) {
  KeyboardCamera k(Vec3(20, 30, 0));
  k.w.MouseButton(1, true);  // the right button is not the turning one
  k.w.MoveMouse(Vec2(900, 100));
  k.w.Step();
  EXPECT_TRUE(SameRotation(k.camera->transform().Rotation(), Quat::Euler(20, 30, 0)));
}

// Keys move in the camera's own axes ("w" along its up, not forward), the wheel
// along its forward; a frame counts 1/30 s while game time is stopped.
TEST(CamController, MovesInItsOwnAxesAlsoWithGameTimeStopped) {
  struct Case {
    const char* name;
    const char* key;  // null: the wheel, 0.1 (one notch) a frame
    float timeScale;
    Vec3 euler;
    Vec3 want;  // displacement after 6 frames
    float wantStep;
  };
  constexpr float kFrame = lh::test::TestWorld::kFrame;
  const Case cases[] = {
      {"d turned to +x goes to its right, -z", "d", 1, {0, 90, 0}, {0, 0, -6 * kMoveSpeed * kFrame}, kFrame},
      {"d with game time stopped: 1/30 s a frame", "d", 0, {0, 90, 0}, {0, 0, -6 * kMoveSpeed / 30.0f}, 1 / 30.0f},
      {"a at half speed", "a", 0.5f, {0, 90, 0}, {0, 0, 6 * kMoveSpeed * kFrame * 0.5f}, kFrame * 0.5f},
      {"w looking straight down goes along its up, +z", "w", 0, {90, 0, 0}, {0, 0, 6 * kMoveSpeed / 30.0f}, 1 / 30.0f},
      {"s level goes down", "s", 1, {0, 0, 0}, {0, -6 * kMoveSpeed * kFrame, 0}, kFrame},
      {"the wheel looking straight down goes down",
       nullptr,
       0,
       {90, 0, 0},
       {0, -6 * 0.1f * kZoomSpeed / 30.0f, 0},
       1 / 30.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyboardCamera k(c.euler);
    k.w.world().SetTimeScale(c.timeScale);
    const Vec3 from = k.Position();
    if (c.key) k.w.Key(c.key, true);
    for (int f = 0; f < 6; ++f) {
      if (!c.key) k.w.Wheel(0.1f);
      k.w.Step();
    }
    EXPECT_TRUE(VecNear(k.Position() - from, c.want, 1e-4f));
    EXPECT_FLOAT_EQ(k.controller->Timescale(), c.wantStep);
    if (c.key) k.w.Key(c.key, false);
    k.w.Step();
    const Vec3 stopped = k.Position();
    k.w.Step();
    EXPECT_EQ(k.Position(), stopped) << "nothing moves once the key is up";
  }
}

TEST(CamController, WithGameTimeStoppedTheStepIsExactlyAThirtiethOfASecond) {
  KeyboardCamera k(Vec3(0, 0, 0));
  k.w.world().SetTimeScale(0);
  k.w.Step();
  EXPECT_EQ(k.controller->Timescale(), 0.033333335f);
}

TEST(CamController, WithoutAPlacementControllerItRunsUnfrozen) {
  KeyboardCamera k(Vec3(0, 0, 0));
  EXPECT_EQ(k.controller->CharacterPlacer(), nullptr);
  k.w.Key("d", true);
  k.w.Step();
  EXPECT_GT(k.Position().x, 0);
}

}  // namespace
}  // namespace menus_test
