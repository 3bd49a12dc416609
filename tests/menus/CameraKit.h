#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "common/Quat.h"
#include "common/Vec2.h"
#include "common/Vec3.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/ManualInput.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiSystem.h"
#include "menus/CamController.h"
#include "menus/CamJoystick.h"
#include "support/TestWorld.h"

namespace menus_test {

// The keyboard camera's class-wide speeds for one test, put back as they were
// afterwards (they outlive scenes, so they would outlive the test too).
class CameraSpeeds {
 public:
  CameraSpeeds(float move, float zoom, float sensitivity, float clamp)
      : move_(CamController::movespeed),
        zoom_(CamController::zoomSpeed),
        sensitivity_(CamController::mouseSensitivity),
        clamp_(CamController::clampAngle) {
    CamController::movespeed = move;
    CamController::zoomSpeed = zoom;
    CamController::mouseSensitivity = sensitivity;
    CamController::clampAngle = clamp;
  }
  ~CameraSpeeds() {
    CamController::movespeed = move_;
    CamController::zoomSpeed = zoom_;
    CamController::mouseSensitivity = sensitivity_;
    CamController::clampAngle = clamp_;
  }
  CameraSpeeds(const CameraSpeeds&) = delete;
  CameraSpeeds& operator=(const CameraSpeeds&) = delete;

 private:
  float move_, zoom_, sensitivity_, clamp_;
};

// The joystick's scene values of one test.
struct JoystickSpeeds {
  float sensitivity = 0;
  float zoomSpeed = 0;
  float rotateSpeed = 0;
};

inline void Place(lh::GameObject& o, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
  auto* rt = o.AddComponent<lh::RectTransform>();
  rt->anchorMin = rt->anchorMax = anchor;
  rt->pivot = pivot;
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
}

// A main camera at a local pose, on an object of its own.
inline lh::GameObject* AddMainCamera(lh::World& world, Vec3 position, Vec3 euler, lh::Transform* parent = nullptr) {
  lh::GameObject* o = world.CreateObject("Main Camera", parent);
  o->SetTag(lh::Camera::kMainCameraTag);
  o->transform().SetLocalPosition(position);
  o->transform().SetLocalEulerAngles(euler);
  o->AddComponent<lh::Camera>();
  return o;
}

// The touch camera's rig at a pose, the main camera below it looking down at
// 45 degrees; or, given a camera, the rig put above that one.
inline lh::GameObject* AddRig(lh::World& world, Vec3 position, float yaw, lh::GameObject* camera = nullptr) {
  lh::GameObject* rig = world.CreateObject("Rig");
  rig->transform().SetPosition(position);
  rig->transform().SetEulerAngles(Vec3(0, yaw, 0));
  if (camera)
    camera->transform().SetParent(&rig->transform(), true);
  else
    AddMainCamera(world, Vec3(0, 10, -10), Vec3(45, 0, 0), &rig->transform());
  return rig;
}

// The joystick widget on a screen canvas of its own: a 200 × 200 base with
// its pivot at `pivot` and its lower-left corner at screen (100, 50), the knob
// (40 × 40) at its centre, and a zoom slider from 10 to 120 at the top right,
// authored shown. On a desktop the joystick's Awake switches both off.
inline CamJoystick* AddJoystick(lh::World& world, JoystickSpeeds speeds, Vec2 pivot = Vec2(0, 0)) {
  lh::GameObject* canvas = world.CreateObject("JoystickCanvas");
  canvas->AddComponent<lh::RectTransform>();
  canvas->AddComponent<lh::Canvas>()->sortingOrder = 10;  // over the scene's own widgets
  lh::GameObject* zoom = world.CreateObject("Zoom", &canvas->transform());
  Place(*zoom, Vec2(1, 1), Vec2(1, 1), Vec2(-20, -20), Vec2(300, 30));
  lh::Slider* slider = zoom->AddComponent<lh::Slider>();
  slider->minValue = 10;
  slider->maxValue = 120;
  lh::GameObject* widget = world.CreateObject("Joystick", &canvas->transform());
  widget->SetActive(false);  // wakes once its values are set
  Place(*widget, Vec2(0, 0), Vec2(0, 0), Vec2(100, 50), Vec2(200, 200));
  lh::GameObject* base = world.CreateObject("Background", &widget->transform());
  Place(*base, Vec2(0, 0), pivot, Vec2(200 * pivot.x, 200 * pivot.y), Vec2(200, 200));
  lh::Image* baseImage = base->AddComponent<lh::Image>();
  lh::GameObject* knob = world.CreateObject("Knob", &base->transform());
  Place(*knob, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(), Vec2(40, 40));
  lh::Image* knobImage = knob->AddComponent<lh::Image>();

  CamJoystick* joystick = widget->AddComponent<CamJoystick>();
  joystick->background = baseImage;
  joystick->knob = knobImage;
  joystick->zoomIndicator = slider;
  joystick->sensitivity = speeds.sensitivity;
  joystick->zoomSpeed = speeds.zoomSpeed;
  joystick->rotateSpeed = speeds.rotateSpeed;
  widget->SetActive(true);
  return joystick;
}

// The screen point of a point in the joystick base's own units (relative to its pivot).
inline Vec2 BaseToScreen(const CamJoystick& joystick, Vec2 local) {
  return joystick.background->GetComponent<lh::RectTransform>()->LocalPointToScreenPoint(local);
}

inline Vec2 KnobPosition(const CamJoystick& joystick) {
  return joystick.knob->GetComponent<lh::RectTransform>()->anchoredPosition;
}

// A 1280 × 720 world stepped by hand at 60 frames a second, with input fed by
// the test, the UI reading it, and the application's touch-screen flag.
class CameraWorld {
 public:
  explicit CameraWorld(bool touchScreen = true) {
    w.world.SetScreenSize(1280, 720);
    application.SetTouchScreen(touchScreen);
    w.world.AddSystem(&input);
    w.world.AddSystem(&ui);  // after the input it reads
    w.world.AddSystem(&application);
  }

  lh::World& world() { return w.world; }
  void Step(int frames = 1, float dt = lh::test::TestWorld::kFrame) { w.Step(frames, dt); }

  void Touch(int finger, lh::TouchPhase phase, Vec2 at) { manual.TouchAt(finger, phase, at); }
  void Key(const char* key, bool down) { manual.Key(key, down); }
  void MouseButton(int button, bool down) { manual.MouseButton(button, down); }
  void MoveMouse(Vec2 to) { manual.MoveMouse(to); }
  void Wheel(float amount) { manual.Wheel(amount); }

  // Systems first: they outlive the world, which tells them about every object it destroys.
  lh::ManualInput manual;
  lh::Input input{&manual};
  lh::UiSystem ui;
  lh::Application application;
  lh::test::TestWorld w;
};

// The placement scenes' ground: a slab tagged "Battle ground" whose top is
// y = 0, reaching ±halfX and ±halfZ, like the meadow's 60 × 40 field.
inline lh::GameObject* AddGround(lh::World& world, float halfX = 30, float halfZ = 20) {
  lh::GameObject* ground = world.CreateObject("Battle ground");
  ground->SetTag("Battle ground");
  ground->transform().SetPosition(Vec3(0, -0.5f, 0));
  ground->transform().SetLocalScale(Vec3(2 * halfX, 1, 2 * halfZ));
  return ground;
}

// The pitch a camera's view has, degrees (positive: looking down), and
// whether the view is upright (the world's up is up on the screen).
inline float ViewPitch(const lh::Transform& view) {
  return std::asin(std::clamp(-view.Forward().y, -1.0f, 1.0f)) * 57.29578f;
}
inline bool ViewUpright(const lh::Transform& view) { return view.Up().y > 0; }

// Degrees a − b folded into (−180, 180]: yaw compared across the 0/360 seam.
inline float AngleBetween(float a, float b) {
  float d = std::fmod(a - b, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

}  // namespace menus_test
