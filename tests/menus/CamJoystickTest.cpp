/*
 * Drives the on-screen joystick through whole frames: a test queues touches or mouse moves on the
 * world, Step delivers them, and then the rig's pose, the camera's field of view or the knob is
 * read back. A finger that went down stays down over later steps until its Ended is sent, so one
 * Began can hold the knob for seconds. The joystick remembers what earlier frames did, such as a
 * pinch or a drag begun on it, so the order of touches and the empty steps between them are part
 * of what is tested. Table cases build a fresh world each, so nothing carries over from one to the
 * next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/MathExpect.h"
#include "engine/assets/StateDump.h"
#include "menus/CameraKit.h"

namespace menus_test {
namespace {

using lh::TouchPhase;

// A rig at (10, 0, 0) turned to face +x, its camera, and the joystick.
struct TouchCamera {
  // The rig and its camera must exist before the first Step, and the joystick must be there for
  // that Step to start it. At the default yaw of 90 the rig's right is -z, so a sideways slide
  // shows up in z alone.
  explicit TouchCamera(JoystickSpeeds speeds, Vec2 pivot = Vec2(0, 0), float yaw = 90) {
    rig = AddRig(w.world(), Vec3(10, 0, 0), yaw);
    camera = lh::Camera::Main(w.world());
    joystick = AddJoystick(w.world(), speeds, pivot);
    w.Step();  // Start finds the rig; no finger has been down yet
  }
  Vec3 RigPosition() const { return rig->transform().Position(); }
  float RigYaw() const { return rig->transform().EulerAngles().y; }
  bool ZoomShown() const { return joystick->zoomIndicator->gameObject().ActiveSelf(); }

  // The world is declared first because the constructor fills the raw pointers below from it.
  CameraWorld w;
  lh::GameObject* rig = nullptr;
  lh::Camera* camera = nullptr;
  CamJoystick* joystick = nullptr;
};

// The base is 200 units wide and the deflection runs from -1 to 1 on each axis: a press at 150 is
// 0.75 across, and 2 × 0.75 - 1 = 0.5. Up on the base becomes z in the direction, y stays 0, and
// the knob moves 80 units per unit of deflection, so 0.5 puts it at 40.
TEST(CamJoystick, TheFingerOnTheBaseSetsTheDeflectionAndTheKnob) {
  struct Case {
    const char* name;
    Vec2 pivot;
    Vec2 press;                // base units, relative to the pivot
    std::optional<Vec2> drag;  // then dragged here
    Vec3 want;
    Vec2 wantKnob;
  };
  // A corner gives (1, 1), of length 1.414; scaled back to length 1 it is 0.7071 on each axis, and
  // the knob stands 80 × 0.7071 = 56.57 units out. Shorter deflections such as (-0.5, 0.5) are
  // left unscaled.
  const float d = 0.70710677f;  // a unit diagonal
  const Case cases[] = {
      {"three quarters across, half way up", {0, 0}, {150, 100}, {}, {0.5f, 0, 0}, {40, 0}},
      {"the centre", {0, 0}, {100, 100}, {}, {0, 0, 0}, {0, 0}},
      {"a quarter across, three quarters up", {0, 0}, {50, 150}, {}, {-0.5f, 0, 0.5f}, {-40, 40}},
      {"dragged to the top right corner: length 1 on the diagonal",
       {0, 0},
       {100, 100},
       Vec2(200, 200),
       {d, 0, d},
       {80 * d, 80 * d}},
      {"dragged to the lower left corner", {0, 0}, {100, 100}, Vec2(0, 0), {-d, 0, -d}, {-80 * d, -80 * d}},
      {"dragged far past the right edge: length 1", {0, 0}, {100, 100}, Vec2(600, 100), {1, 0, 0}, {80, 0}},
      {"pivot in the top right corner maps the same way", {1, 1}, {-50, -100}, {}, {0.5f, 0, 0}, {40, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TouchCamera t({}, c.pivot);
    t.w.Touch(0, TouchPhase::Began, BaseToScreen(*t.joystick, c.press));
    t.w.Step();
    EXPECT_TRUE(t.joystick->Joystick()) << "the press alone moves the knob";
    if (c.drag) {
      t.w.Touch(0, TouchPhase::Moved, BaseToScreen(*t.joystick, *c.drag));
      t.w.Step();
    }
    EXPECT_TRUE(VecNear(t.joystick->Direction(), c.want, 1e-5f));
    EXPECT_TRUE(VecNear(KnobPosition(*t.joystick), c.wantKnob, 1e-3f));

    // Lifting the finger resets direction and knob to exactly zero, hence the exact comparisons;
    // any remainder would keep the rig sliding with nobody touching it.
    t.w.Touch(0, TouchPhase::Ended, BaseToScreen(*t.joystick, c.drag.value_or(c.press)));
    t.w.Step();
    EXPECT_EQ(t.joystick->Direction(), Vec3());
    EXPECT_EQ(KnobPosition(*t.joystick), Vec2());
    EXPECT_FALSE(t.joystick->Joystick());
  }
}

// The rig slides by deflection × game frame time × (−sensitivity) in its own
// axes: turned to +x, its right is −z. With game time stopped it stays.
TEST(CamJoystick, TheRigSlidesAgainstTheDeflectionOnTheGameClock) {
  struct Case {
    const char* name;
    float sensitivity;
    float timeScale;
    Vec3 want;  // after 6 frames with the knob at (0.5, 0, 0)
  };
  const float frame = lh::test::TestWorld::kFrame;
  // Knob right at 0.5 times -6 is -3 units a second along the rig's right, and that right is -z,
  // so the rig moves towards +z: 6 frames of 1/60 s make 0.3.
  const Case cases[] = {
      {"a positive sensitivity moves against the knob", 6, 1, {0, 0, 6 * 0.5f * 6 * frame}},
      {"a negative one moves with it", -6, 1, {0, 0, -6 * 0.5f * 6 * frame}},
      {"half game speed, half the way", 6, 0.5f, {0, 0, 6 * 0.5f * 6 * frame * 0.5f}},
      {"game time stopped: the rig stays", 6, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TouchCamera t({c.sensitivity, 0, 0});
    t.w.world().SetTimeScale(c.timeScale);
    t.w.Touch(0, TouchPhase::Began, BaseToScreen(*t.joystick, Vec2(150, 100)));
    // Taken before the press is delivered, because the frame that brings the press already slides;
    // the six steps give six frames of movement.
    const Vec3 from = t.RigPosition();
    t.w.Step(6);
    EXPECT_TRUE(VecNear(t.RigPosition() - from, c.want, 1e-5f));
    EXPECT_NEAR(AngleBetween(t.RigYaw(), 90), 0, 1e-3f) << "a held joystick turns nothing";
  }
}

// The slide is a rate per game second and the one-finger turn follows the
// finger's pixels, so both come out the same at any frame rate.
TEST(CamJoystick, SlideAndTurnAreTheSameAtEveryFrameRate) {
  for (float fps : {10.0f, 30.0f, 60.0f}) {
    SCOPED_TRACE(testing::Message() << fps << " frames a second");
    const float dt = 1 / fps;
    const int second = static_cast<int>(std::lround(fps));
    // The three speeds are the slide's sensitivity, the zoom speed and the turn in degrees per
    // pixel.
    TouchCamera t({6, 0, 0.25f});
    t.w.Touch(0, TouchPhase::Began, BaseToScreen(*t.joystick, Vec2(150, 100)));  // half way along x
    const Vec3 from = t.RigPosition();
    t.w.Step(second, dt);
    t.w.Touch(0, TouchPhase::Ended, BaseToScreen(*t.joystick, Vec2(150, 100)));
    t.w.Step(1, dt);
    // Half deflection at 6 units a second for one second is 3. The frame of the release must add
    // nothing: at 10 frames a second a single extra frame would be 0.3 too far.
    EXPECT_NEAR((t.RigPosition() - from).Length(), 3, 1e-3f);

    t.w.Step(1, dt);  // every finger up
    Vec2 finger(600, 400);
    t.w.Touch(0, TouchPhase::Began, finger);
    // The press gets a frame of its own, so the drag has a starting point before the first move.
    t.w.Step(1, dt);
    for (int f = 0; f < second / 2; ++f) {
      // The 200 pixels are split evenly over half a second, 40 a frame at 10 frames a second and
      // 6.67 at 60; at 0.25 degrees a pixel both add up to 50.
      finger.x += 200.0f / static_cast<float>(second / 2);
      t.w.Touch(0, TouchPhase::Moved, finger);
      t.w.Step(1, dt);
    }
    EXPECT_NEAR(AngleBetween(t.RigYaw(), 90), 50, 1e-2f);
    t.w.Touch(0, TouchPhase::Ended, finger);
    t.w.Step(1, dt);
  }
}

// With the keyboard camera on the rig over a field, the joystick's slide
// keeps within the same bounds: over the field.
TEST(CamJoystick, TheSlideStaysOnTheField) {
  TouchCamera t({6, 0, 0});
  AddGround(t.w.world());
  t.rig->AddComponent<CamController>();
  // Lets the added controller start before the joystick slides the rig.
  t.w.Step();
  // The rig is not put back between the four directions, so each slide starts where the last one
  // ended, while the distance below is measured from the first position.
  for (Vec2 knob : {Vec2(600, 100), Vec2(-400, 100), Vec2(100, 600), Vec2(100, -400)}) {
    SCOPED_TRACE(testing::Message() << "finger at " << knob.x << ", " << knob.y);
    // The finger goes down on the base's centre and is only then dragged outside, so the drag
    // belongs to the joystick however far it goes.
    t.w.Touch(0, TouchPhase::Began, BaseToScreen(*t.joystick, Vec2(100, 100)));
    t.w.Step();
    t.w.Touch(0, TouchPhase::Moved, BaseToScreen(*t.joystick, knob));  // full deflection, past the base
    t.w.Step(60 * 20);  // 20 s at 6 m/s: 120 m
    t.w.Touch(0, TouchPhase::Ended, BaseToScreen(*t.joystick, knob));
    t.w.Step(2);
    const Vec3 p = t.RigPosition();
    EXPECT_GT((p - Vec3(10, 0, 0)).Length(), 10) << "it did slide";
    EXPECT_TRUE(p.x >= -30 - 1e-3f && p.x <= 30 + 1e-3f) << p.x;
    EXPECT_TRUE(p.z >= -20 - 1e-3f && p.z <= 20 + 1e-3f) << p.z;
  }
}

// Two fingers: each step brings them together (positive) or apart by
// step × 100 pixels, a zoom step of `step` degrees at zoomSpeed 10.
TEST(CamJoystick, PinchStepsTheFieldOfViewUntilItPassesALimit) {
  struct Case {
    const char* name;
    float startFov;
    std::vector<float> steps;
    std::vector<float> want;  // the field of view after each step
  };
  // The limit is tested before a step and the result is not clamped: 99.5 is still inside, so 2 is
  // added and gives 101.5; from there another 2 is refused, but -2 is taken and leads back to
  // 99.5. The narrow end mirrors this.
  const Case cases[] = {
      {"past the widest by less than a step, then only narrowing", 99.5f, {2, 2, -2}, {101.5f, 101.5f, 99.5f}},
      {"past the narrowest, then only widening", 15.5f, {-2, -2, 2}, {13.5f, 13.5f, 15.5f}},
      {"inside the limits both ways", 60, {2, -3}, {62, 59}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TouchCamera t({0, 10, 0});
    t.camera->fieldOfView = c.startFov;
    Vec2 f0(300, 500), f1(900, 500);
    t.w.Touch(0, TouchPhase::Began, f0);
    t.w.Touch(1, TouchPhase::Began, f1);
    t.w.Step();
    EXPECT_EQ(t.camera->fieldOfView, c.startFov) << "fingers that only went down pinch nothing";
    ASSERT_TRUE(t.ZoomShown()) << "the indicator shows while two fingers are down";
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      // A positive step moves the right finger left: 2 takes it from 900 to 700 and the gap from
      // 600 to 400 pixels. A refused step still moves the finger, and the next one counts in full,
      // so the pinch is measured from frame to frame and not from where it began.
      f1.x -= c.steps[i] * 100;
      t.w.Touch(1, TouchPhase::Moved, f1);
      t.w.Step();
      EXPECT_NEAR(t.camera->fieldOfView, c.want[i], 1e-4f);
      ASSERT_TRUE(t.ZoomShown());
      // The indicator shows the field of view as it is, also past a limit.
      EXPECT_NEAR(t.joystick->zoomIndicator->Value(), c.want[i], 1e-4f);
    }
    t.w.Touch(0, TouchPhase::Ended, f0);
    t.w.Touch(1, TouchPhase::Ended, f1);
    // The first step delivers the lifts, the second is a frame without fingers.
    t.w.Step(2);
    EXPECT_FALSE(t.ZoomShown()) << "hidden once the fingers are gone";
  }
}

// One finger dragged across the screen turns the rig 0.5 degrees a pixel:
// a fresh drag does, a drag begun on the joystick does not, and after a pinch
// nothing turns until every finger has left the screen.
TEST(CamJoystick, TurningWaitsAfterAPinchUntilEveryFingerHasLifted) {
  struct Report {
    int finger;
    TouchPhase phase;
    Vec2 at;
  };
  using Frame = std::vector<Report>;
  // Both fingers arrive in the same frame, so no one-finger drag comes before the pinch.
  const Frame pinchDown = {{0, TouchPhase::Began, {400, 500}}, {1, TouchPhase::Began, {800, 500}}};
  const Frame pinchMove = {{1, TouchPhase::Moved, {700, 500}}};
  const Vec2 onJoystick(200, 150);  // the base's centre on the screen
  struct Case {
    const char* name;
    std::vector<Frame> frames;
    float wantYaw;  // turned from 0
  };
  // At 0.5 degrees a pixel, 400 to 600 turns 100, and going on to 300 leaves 100 pixels left of
  // the start, so -50. Without the wait after a pinch, the first finger's 400 to 800 would turn
  // 200. An empty frame is a step with no new touch, which lets the joystick see the screen
  // without fingers.
  const Case cases[] = {
      {"a fresh drag turns", {{{0, TouchPhase::Began, {400, 500}}}, {{0, TouchPhase::Moved, {600, 500}}}}, 100},
      {"the drag follows the finger back",
       {{{0, TouchPhase::Began, {400, 500}}},
        {{0, TouchPhase::Moved, {600, 500}}},
        {{0, TouchPhase::Moved, {300, 500}}}},
       -50},
      {"a drag begun on the joystick does not turn",
       {{{0, TouchPhase::Began, onJoystick}},
        {{0, TouchPhase::Moved, {700, 150}}},
        {{0, TouchPhase::Moved, {900, 150}}},
        {{0, TouchPhase::Ended, {900, 150}}},
        {}},
       0},
      {"after a pinch the second finger lifts, the first drags: no turn",
       {pinchDown,
        pinchMove,
        {{1, TouchPhase::Ended, {700, 500}}},
        {{0, TouchPhase::Moved, {600, 500}}},
        {{0, TouchPhase::Moved, {800, 500}}}},
       0},
      {"after a pinch the first finger lifts, the second drags: no turn",
       {pinchDown,
        pinchMove,
        {{0, TouchPhase::Ended, {400, 500}}},
        {{1, TouchPhase::Moved, {900, 500}}},
        {{1, TouchPhase::Moved, {1000, 500}}}},
       0},
      {"after a pinch both lift, then a new drag turns",
       {pinchDown,
        pinchMove,
        {{0, TouchPhase::Ended, {400, 500}}, {1, TouchPhase::Ended, {700, 500}}},
        {},
        {{0, TouchPhase::Began, {400, 500}}},
        {{0, TouchPhase::Moved, {600, 500}}}},
       100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sliding and zooming are set to 0, so only turning can change anything here.
    TouchCamera t({0, 0, 0.5f}, Vec2(0, 0), 0);
    t.w.Step();  // a frame with no finger down
    for (const Frame& frame : c.frames) {
      for (const Report& r : frame) t.w.Touch(r.finger, r.phase, r.at);
      t.w.Step();
    }
    // Comparing by angle makes -50 and 310 the same yaw.
    EXPECT_NEAR(AngleBetween(t.RigYaw(), c.wantYaw), 0, 1e-3f);
  }
}

TEST(CamJoystick, TheMouseTurnsTheRigWhereNoFingerIsDown) {
  TouchCamera t({0, 0, 0.5f}, Vec2(0, 0), 30);
  // The mouse is brought into place before the button goes down, so that jump is not part of the
  // drag.
  t.w.MoveMouse(Vec2(500, 400));
  t.w.Step();
  t.w.MouseButton(0, true);
  t.w.Step();
  t.w.MoveMouse(Vec2(440, 400));
  t.w.Step();
  // 60 pixels to the left at 0.5 degrees each take the yaw from 30 to 0.
  EXPECT_NEAR(AngleBetween(t.RigYaw(), 0), 0, 1e-3f);
  t.w.MouseButton(0, false);
  // The release and a move of 560 pixels come in the same frame; were the move still counted, it
  // would turn 280 degrees.
  t.w.MoveMouse(Vec2(1000, 400));
  t.w.Step(2);
  EXPECT_NEAR(AngleBetween(t.RigYaw(), 0), 0, 1e-3f) << "a released button turns no further";
}

TEST(CamJoystick, OnADesktopItSwitchesItsWidgetAndTheIndicatorOff) {
  struct Case {
    bool touchScreen;
    bool wantOn;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.touchScreen ? "touch screen" : "desktop");
    CameraWorld w(c.touchScreen);
    AddRig(w.world(), Vec3(), 0);
    CamJoystick* joystick = AddJoystick(w.world(), {});
    // The joystick decides at this first step whether it stays on, so the flags are read only
    // afterwards.
    w.Step();
    EXPECT_EQ(joystick->gameObject().ActiveSelf(), c.wantOn);
    EXPECT_EQ(CamJoystick::InPlay(w.world()), c.wantOn ? joystick : nullptr);
    EXPECT_EQ(joystick->zoomIndicator->gameObject().ActiveSelf(), false)
        << "hidden on a desktop; on a touch screen hidden until two fingers pinch";
  }
}

TEST(CamJoystick, ASwitchedOffJoystickIsNotInPlay) {
  CameraWorld w(true);
  CamJoystick* joystick = AddJoystick(w.world(), {});
  // This disables the component and not its game object, the other way to be out of play besides
  // the desktop's.
  joystick->SetEnabled(false);
  EXPECT_EQ(CamJoystick::InPlay(w.world()), nullptr);
}

TEST(CamJoystick, TheStateDumpShowsEveryValueByName) {
  // Nothing is passed on from here by hand, yet the controller's state below shows these four
  // values, so they have to be set before the controller is added.
  CameraSpeeds speeds(5, 6, 7, 8);
  TouchCamera t({4, 10, 0.5f});
  // The controller sits on the camera, the rig's child, and reads local angles: pitch 45 and yaw
  // 0, although the rig itself is turned to 90.
  t.rig->transform().GetChild(0)->gameObject().AddComponent<CamController>();
  t.w.Touch(0, TouchPhase::Began, BaseToScreen(*t.joystick, Vec2(150, 100)));
  t.w.Step();
  const nlohmann::json dump = lh::DumpWorld(t.w.world());
  const nlohmann::json* joystick = nullptr;
  const nlohmann::json* controller = nullptr;
  // The pointers refer into the dump, which is const and outlives them. The asserts after the loop
  // stop the test before a null one is used.
  for (const nlohmann::json& o : dump["objects"])
    for (const nlohmann::json& c : o["components"]) {
      if (c["type"] == "CamJoystick") joystick = &c;
      if (c["type"] == "CamController") controller = &c;
    }
  ASSERT_NE(joystick, nullptr);
  ASSERT_NE(controller, nullptr);
  for (const char* name : {"background", "knob", "sensitivity", "zoomSpeed", "rotateSpeed", "zoomIndicator"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE((*joystick)["fields"].contains(name));
  }
  // A name counts as present even when its value is null, as characterPlacer's is here.
  for (const char* name :
       {"cameraController", "direction", "characterPlacer", "start", "startRotation", "joystick", "noTouch"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE((*joystick)["state"].contains(name));
  }
  EXPECT_EQ((*joystick)["fields"]["background"], "JoystickCanvas/Joystick/Background");
  EXPECT_EQ((*joystick)["state"]["cameraController"], "Rig");
  // 0.5 is exact in binary and the JSON library compares whole and floating numbers by value, so
  // no tolerance is needed.
  EXPECT_EQ((*joystick)["state"]["direction"], nlohmann::json::array({0.5, 0, 0}));
  EXPECT_EQ((*joystick)["state"]["joystick"], true);
  EXPECT_TRUE((*joystick)["state"]["characterPlacer"].is_null());

  const nlohmann::json& state = (*controller)["state"];
  EXPECT_EQ(state["movespeed"], 5);
  EXPECT_EQ(state["zoomSpeed"], 6);
  EXPECT_EQ(state["mouseSensitivity"], 7);
  EXPECT_EQ(state["clampAngle"], 8);
  EXPECT_NEAR(state["rotationX"].get<float>(), 45, 1e-3f) << "the camera's own pitch below the rig";
  EXPECT_NEAR(state["rotationY"].get<float>(), 0, 1e-3f);
  for (const char* name : {"timescale", "characterPlacer"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(state.contains(name));
  }
}

}  // namespace
}  // namespace menus_test
