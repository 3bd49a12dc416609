/*
 * Turns touch input into movement of the main camera's parent object and changes to the camera's
 * field of view. Pointer events on the widget only store a deflection in `direction`; Update
 * applies it on each frame, so a finger held still keeps the rig sliding. Update then hands over
 * to Zoom, which either handles a two-finger pinch or passes the frame on to Rotate. The flags
 * `joystick` and `noTouch` keep these gestures apart. Start has to run first, because it finds the
 * rig that the slide and the turn act on.
 */
#include "menus/CamJoystick.h"

#include <vector>

#include "common/Quat.h"
#include "common/Vec2.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "menus/CamController.h"
#include "placement/battle/CharacterPlacement.h"

CamJoystick::CamJoystick() = default;
CamJoystick::~CamJoystick() = default;

CamJoystick* CamJoystick::InPlay(const lh::World& world) {
  if (!lh::Application::TouchScreen(world)) return nullptr;
  std::vector<CamJoystick*> all;
  world.FindObjectsOfType<CamJoystick>(all, true);
  for (CamJoystick* j : all)
    if (j->Enabled()) return j;
  return nullptr;
}

void CamJoystick::Awake() {
  if (lh::Application::TouchScreen(world())) return;
  if (lh::Slider* indicator = zoomIndicator.Get()) indicator->gameObject().SetActive(false);
  gameObject().SetActive(false);
}

void CamJoystick::Start() {
  const lh::Camera* camera = lh::Camera::Main(world());
  // A main camera without a parent leaves no rig: sliding and turning then do nothing, while
  // pinching still works because Zoom looks the camera up itself.
  const lh::Transform* rig = camera ? camera->transform().Parent() : nullptr;
  cameraController = rig ? &rig->gameObject() : nullptr;
  direction = Vec3();
  characterPlacer = world().FindObjectOfType<CharacterPlacement>();
}

bool CamJoystick::leftPanelOpen() const {
  const CharacterPlacement* placer = characterPlacer.Get();
  const lh::Animator* panel = placer ? placer->leftPanelAnimator.Get() : nullptr;
  // A missing placer or animator counts as a closed panel, so zoom and turning stay available in
  // scenes without one.
  return panel && !panel->GetBool("hide panel") && panel->gameObject().ActiveInHierarchy();
}

CamController* CamJoystick::keyboardCamera() const {
  lh::GameObject* rig = cameraController.Get();
  return rig ? rig->GetComponent<CamController>() : nullptr;
}

void CamJoystick::playerMoved() const {
  if (CamController* keyboard = keyboardCamera()) keyboard->TakeOver();
}

void CamJoystick::Update() {
  if (lh::GameObject* rig = cameraController.Get()) {
    lh::Transform& t = rig->transform();
    // With direction.x 0.5, sensitivity 10 and a frame of 0.02 s, the local x step is 0.5 × (0.02
    // × −10) = −0.1.
    const Vec3 local = direction * (time().deltaTime * -sensitivity);
    // A centred knob gives no step, so an idle joystick never reports that the player has taken
    // over.
    if (local != Vec3()) {
      // The rig's own camera keeps it above and around the field.
      const Vec3 from = t.Position(), to = from + t.TransformDirection(local);
      const CamController* keyboard = keyboardCamera();
      t.SetPosition(keyboard ? keyboard->Confine(from, to) : to);
      playerMoved();
    }
  }
  if (leftPanelOpen()) return;
  Zoom();
}

void CamJoystick::OnDrag(const lh::PointerEventData& data) {
  const lh::RectTransform* base = background ? background->GetComponent<lh::RectTransform>() : nullptr;
  if (!base) return;
  Vec2 local;
  // A point that cannot be mapped keeps the previous deflection.
  if (!base->ScreenPointToLocalPoint(data.position, local)) return;
  const lh::Rect area = base->rect();
  // A base of no size has no points to map: the same as a failed conversion.
  if (area.width == 0 || area.height == 0) return;
  joystick = true;
  // The local point is measured from the pivot, hence the two formulas below. On a base 200 wide,
  // the same place is local x −50 with pivot 1 (2 × −0.25 + 1 = 0.5) and 150 with pivot 0 (2 ×
  // 0.75 − 1 = 0.5).
  const float x = local.x / area.width;
  const float y = local.y / area.height;
  // With the pivot in a corner the finger's place across the base maps to −1 … 1.
  const float dx = base->pivot.x == 1.0f ? 2 * x + 1 : 2 * x - 1;
  const float dz = base->pivot.y == 1.0f ? 2 * y + 1 : 2 * y - 1;
  direction = Vec3(dx, 0, dz);
  // Limits the corners to the unit circle: (1, 0, 1) becomes about (0.71, 0, 0.71). Shorter
  // deflections keep their length, so a small push slides slowly.
  if (direction.Length() > 1) direction = direction.Normalized();
  if (lh::RectTransform* k = knob ? knob->GetComponent<lh::RectTransform>() : nullptr)
    k->anchoredPosition = Vec2(direction.x * area.width / kKnobTravel, direction.z * area.height / kKnobTravel);
}

void CamJoystick::OnPointerUp(const lh::PointerEventData& /*data*/) {
  direction = Vec3();
  if (lh::RectTransform* k = knob ? knob->GetComponent<lh::RectTransform>() : nullptr) k->anchoredPosition = Vec2();
  joystick = false;
}

void CamJoystick::showZoomIndicator(bool shown) {
  if (lh::Slider* indicator = zoomIndicator.Get()) indicator->gameObject().SetActive(shown);
}

void CamJoystick::Zoom() {
  const lh::Input& input = lh::Input::Of(world());
  if (input.touchCount() == 0) noTouch = true;
  if (input.touchCount() != 2) {
    if (!joystick && noTouch) Rotate();
    showZoomIndicator(false);
    return;
  }
  const lh::Touch& t0 = input.GetTouch(0);
  const lh::Touch& t1 = input.GetTouch(1);
  // Subtracting each finger's last movement recovers the distance of the frame before. From 300 to
  // 200 pixels apart with zoomSpeed 50, delta is 50 × (100 × 0.001) = 5 degrees wider.
  const float before = ((t0.position - t0.deltaPosition) - (t1.position - t1.deltaPosition)).Length();
  const float now = (t0.position - t1.position).Length();
  const float delta = zoomSpeed * ((before - now) * kPinchScale);
  // Not clamped after the step: the view may pass a limit by less than a
  // step, and then stops moving further that way.
  lh::Camera* camera = lh::Camera::Main(world());
  // Testing the sign with the limit lets a view beyond one end come back: at 102 degrees widening
  // is refused but narrowing still applies.
  if (camera && ((delta > 0 && camera->fieldOfView < kWidestFieldOfView) ||
                 (delta < 0 && camera->fieldOfView > kNarrowestFieldOfView)))
    camera->fieldOfView += delta;
  if (delta != 0) playerMoved();
  // When one of the two fingers lifts, the other would otherwise reach Rotate without a new press
  // and turn the rig from an outdated `start`.
  noTouch = false;
  showZoomIndicator(true);
  if (lh::Slider* indicator = zoomIndicator.Get(); indicator && camera) indicator->SetValue(camera->fieldOfView);
}

void CamJoystick::Rotate() {
  lh::GameObject* rig = cameraController.Get();
  if (!rig) return;
  const lh::Input& input = lh::Input::Of(world());
  // The primary pointer: the first finger on a touch screen, else the mouse's
  // left button. A finger in its last frame (ended) no longer holds.
  bool down = false, held = false;
  float x = 0;
  if (input.touchCount() > 0) {
    const lh::Touch& first = input.GetTouch(0);
    down = first.phase == lh::TouchPhase::Began;
    held = first.phase != lh::TouchPhase::Ended && first.phase != lh::TouchPhase::Canceled;
    x = first.position.x;
  } else {
    down = input.GetMouseButtonDown(0);
    held = input.GetMouseButton(0);
    x = input.mousePosition().x;
  }
  if (down) {
    start = x;
    startRotation = rig->transform().EulerAngles().y;
  }
  if (!held) return;
  // The yaw is worked out from the values at the press, not added up per frame. With start 400, x
  // 500, rotateSpeed 0.2 and startRotation 30 it becomes 50 degrees. Pitch and roll of the rig are
  // set to 0.
  rig->transform().SetRotation(Quat::Euler(0, startRotation + (x - start) * rotateSpeed, 0));
  // A press that has not moved sideways is no turn, so it does not take the camera over.
  if (x != start) playerMoved();
}

void CamJoystick::Describe(lh::TypeBuilder<CamJoystick>& t) {
  t.Name("CamJoystick");
  t.Field<&CamJoystick::background>("background");
  t.Field<&CamJoystick::knob>("knob");
  t.Field<&CamJoystick::sensitivity>("sensitivity");
  t.Field<&CamJoystick::zoomSpeed>("zoomSpeed");
  t.Field<&CamJoystick::rotateSpeed>("rotateSpeed");
  t.Field<&CamJoystick::zoomIndicator>("zoomIndicator");
  t.State<&CamJoystick::cameraController>("cameraController");
  t.State<&CamJoystick::direction>("direction");
  t.State<&CamJoystick::characterPlacer>("characterPlacer");
  t.State<&CamJoystick::start>("start");
  t.State<&CamJoystick::startRotation>("startRotation");
  t.State<&CamJoystick::joystick>("joystick");
  t.State<&CamJoystick::noTouch>("noTouch");
}
