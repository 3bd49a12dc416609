#include <gtest/gtest.h>

#include <cmath>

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
// along its forward; a key's frame counts 1/30 s while game time is stopped,
// the wheel's notch is a step whatever the clock.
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
       {0, -6 * 0.1f * kZoomSpeed, 0},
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

// The placement scenes' rig: yaw 270 at (26, 14, 0), the main camera under it
// tilted 44 degrees down, over a 60 × 40 field when `ground`.
struct RigCamera {
  explicit RigCamera(float clampAngle = 80, bool ground = true, Vec3 at = Vec3(26, 14, 0))
      : speeds(kMoveSpeed, kZoomSpeed, 120, clampAngle) {
    if (ground) AddGround(w.world());
    rig = w.world().CreateObject("Camera rig");
    rig->transform().SetPosition(at);
    rig->transform().SetEulerAngles(Vec3(0, 270, 0));
    camera = AddMainCamera(w.world(), Vec3(), Vec3(44, 0, 0), &rig->transform());
    camera->GetComponent<lh::Camera>()->fieldOfView = 55;
    controller = rig->AddComponent<CamController>();
    w.MoveMouse(mouse);
    w.Step();
  }
  // The mouse moved by `by` pixels over `frames` frames of `dt`, in even steps.
  void Drag(Vec2 by, int frames, float dt = lh::test::TestWorld::kFrame) {
    w.MouseButton(2, true);
    for (int f = 0; f < frames; ++f) {
      mouse = mouse + by * (1.0f / static_cast<float>(frames));
      w.MoveMouse(mouse);
      w.Step(1, dt);
    }
    w.MouseButton(2, false);
    w.Step(1, dt);
  }
  const lh::Transform& View() const { return camera->transform(); }
  Vec3 Position() const { return rig->transform().Position(); }

  CameraSpeeds speeds;
  CameraWorld w{false};
  Vec2 mouse{640, 360};
  lh::GameObject* rig = nullptr;
  lh::GameObject* camera = nullptr;
  CamController* controller = nullptr;
};

// The limit holds the pitch the player sees (the rig's and the camera's tilt
// together), never past straight down or over the top, at every setting.
TEST(CamController, TheViewNeverPassesStraightDownOrOverTheTop) {
  struct Case {
    float clampAngle;
    float wantLimit;  // the steepest view either way
  };
  const Case cases[] = {{10, 10}, {60, 60}, {80, 80}, {89, 89}, {200, 89}, {-5, 0}};
  for (const Case& c : cases) {
    for (float way : {-1.0f, 1.0f}) {  // the mouse pulled down (looks down), pushed up
      SCOPED_TRACE(testing::Message() << "clampAngle " << c.clampAngle << (way < 0 ? ", looking down" : ", looking up"));
      RigCamera k(c.clampAngle, false);
      EXPECT_NEAR(k.controller->CameraTilt(), 44, 1e-3f);
      k.w.MouseButton(2, true);
      for (int f = 0; f < 40; ++f) {
        k.mouse.y += way * 100;
        k.w.MoveMouse(k.mouse);
        k.w.Step();
        ASSERT_TRUE(ViewUpright(k.View())) << "frame " << f << ": the ground is upside down";
        ASSERT_LE(std::fabs(ViewPitch(k.View())), c.wantLimit + 1e-2f) << "frame " << f;
      }
      EXPECT_NEAR(ViewPitch(k.View()), -way * c.wantLimit, 1e-2f) << "the limit itself is reached";
      EXPECT_NEAR(k.controller->RotationX() + 44, -way * c.wantLimit, 1e-3f);
    }
  }
}

// A drag turns by the pixels the mouse moved: 200 pixels are 40 degrees at the
// default sensitivity at any frame rate, and dragging back undoes it. A held
// key is a rate per second, so a second of it moves as far at any frame rate.
TEST(CamController, ADragTurnsByItsPixelsAndAKeyByItsTimeAtEveryFrameRate) {
  for (float fps : {10.0f, 30.0f, 60.0f, 144.0f}) {
    SCOPED_TRACE(testing::Message() << fps << " frames a second");
    const float dt = 1 / fps;
    const int halfSecond = static_cast<int>(std::lround(fps / 2));
    RigCamera k(80, false);
    k.Drag(Vec2(200, -100), halfSecond, dt);  // right, and down on the screen
    EXPECT_NEAR(AngleBetween(k.controller->RotationY(), 270), 40, 1e-2f);
    EXPECT_NEAR(k.controller->RotationX(), 20, 1e-2f);
    EXPECT_NEAR(ViewPitch(k.View()), 64, 1e-2f);
    k.Drag(Vec2(-200, 100), 2, dt);  // back, quickly
    EXPECT_NEAR(AngleBetween(k.controller->RotationY(), 270), 0, 1e-2f);
    EXPECT_NEAR(k.controller->RotationX(), 0, 1e-2f);

    const Vec3 from = k.Position();
    k.w.Key("d", true);
    k.w.Step(static_cast<int>(std::lround(fps)), dt);
    k.w.Key("d", false);
    k.w.Step(1, dt);
    EXPECT_NEAR((k.Position() - from).Length(), kMoveSpeed, 1e-3f);
  }
}

TEST(CamController, OneWheelNotchIsAVisibleStepAtEveryFrameRate) {
  for (float fps : {10.0f, 30.0f, 60.0f}) {
    SCOPED_TRACE(testing::Message() << fps << " frames a second");
    RigCamera k(80, false);
    const Vec3 from = k.Position();
    k.w.Wheel(0.1f);
    k.w.Step(1, 1 / fps);
    EXPECT_TRUE(VecNear(k.Position() - from, Vec3(-0.1f * kZoomSpeed, 0, 0), 1e-4f)) << "forward is -x at yaw 270";
    k.w.Wheel(-0.1f);
    k.w.Step(1, 1 / fps);
    EXPECT_TRUE(VecNear(k.Position(), from, 1e-4f)) << "a notch back undoes it";
  }
}

// Over the meadow's field (top y = 0, x within ±30, z within ±20) the camera
// keeps a metre above the ground, rises at most 45 m, and stays over the
// field, whatever moves it and however long.
TEST(CamController, NoMoveTakesTheCameraUnderTheGroundOrOffTheField) {
  struct Case {
    const char* name;
    const char* key;  // held; null: the wheel, `wheel` every frame
    float wheel;
    float pitch;  // the rig's own pitch, on top of the camera's 44
    float dt;
    Vec3 wantLow, wantHigh;  // where the camera may be at the end
  };
  const Case cases[] = {
      {"s held 10 s", "s", 0, 0, 1 / 60.0f, {-30, 1, -20}, {30, 1.001f, 20}},
      {"s held 10 s at 10 frames a second", "s", 0, 0, 1 / 10.0f, {-30, 1, -20}, {30, 1.001f, 20}},
      {"w held 10 s stops at the ceiling", "w", 0, 0, 1 / 60.0f, {-30, 44.999f, -20}, {30, 45, 20}},
      {"the wheel dives into the ground", nullptr, 0.3f, 60, 1 / 60.0f, {-30, 1, -20}, {30, 1.001f, 20}},
      {"d held stops at the edge", "d", 0, 0, 1 / 60.0f, {-30, 1, 19.999f}, {30, 45, 20.001f}},
      {"a held stops at the edge", "a", 0, 0, 1 / 60.0f, {-30, 1, -20.001f}, {30, 45, -19.999f}},
      {"the wheel backs off no further than the edge", nullptr, -0.3f, 0, 1 / 60.0f, {29.999f, 1, -20},
       {30.001f, 45, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RigCamera k(80);
    k.rig->transform().SetEulerAngles(Vec3(c.pitch, 270, 0));
    if (c.key) k.w.Key(c.key, true);
    for (float t = 0; t < 10; t += c.dt) {
      if (!c.key) k.w.Wheel(c.wheel);
      k.w.Step(1, c.dt);
      ASSERT_GE(k.Position().y, 1 - 1e-3f) << "at " << t << " s";
    }
    const Vec3 p = k.Position();
    EXPECT_TRUE(p.x >= c.wantLow.x && p.x <= c.wantHigh.x) << p.x;
    EXPECT_TRUE(p.y >= c.wantLow.y && p.y <= c.wantHigh.y) << p.y;
    EXPECT_TRUE(p.z >= c.wantLow.z && p.z <= c.wantHigh.z) << p.z;
  }
}

TEST(CamController, ACameraOutsideTheFieldMayComeBackButGoesNoFurther) {
  RigCamera k(80, true, Vec3(60, 14, 0));  // 30 m past the field's edge
  k.w.Wheel(-0.5f);                        // back, along +x
  k.w.Step();
  EXPECT_TRUE(VecNear(k.Position(), Vec3(60, 14, 0), 1e-4f));
  k.w.Wheel(0.5f);  // forward, along -x
  k.w.Step();
  EXPECT_TRUE(VecNear(k.Position(), Vec3(60 - 0.5f * kZoomSpeed, 14, 0), 1e-4f));
}

// "c" puts the level's camera back, whatever the player did to it, and the
// next turn starts from there.
TEST(CamController, RecentreBringsBackTheLevelsCamera) {
  RigCamera k(80);
  const Quat home = k.rig->transform().Rotation();
  k.Drag(Vec2(300, 150), 10);
  k.w.Key("d", true);
  k.w.Key("s", true);
  k.w.Step(30);
  k.w.Key("d", false);
  k.w.Key("s", false);
  k.w.Wheel(0.2f);
  k.w.Step();
  k.camera->GetComponent<lh::Camera>()->fieldOfView = 30;  // as a pinch leaves it
  ASSERT_FALSE(VecNear(k.Position(), Vec3(26, 14, 0), 1));

  k.w.Key(CamController::kRecentreKey, true);
  k.w.Step();
  k.w.Key(CamController::kRecentreKey, false);
  k.w.Step();
  EXPECT_TRUE(VecNear(k.Position(), Vec3(26, 14, 0), 1e-4f));
  EXPECT_TRUE(SameRotation(k.rig->transform().Rotation(), home));
  EXPECT_FLOAT_EQ(k.camera->GetComponent<lh::Camera>()->fieldOfView, 55);
  k.Drag(Vec2(10, 0), 1);
  EXPECT_NEAR(AngleBetween(k.controller->RotationY(), 270), 2, 1e-3f);
  EXPECT_NEAR(k.controller->RotationX(), 0, 1e-3f);
}

}  // namespace
}  // namespace menus_test
