#include "menus/CamController.h"

#include <algorithm>

#include "common/Quat.h"
#include "common/Vec3.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "placement/battle/CharacterPlacement.h"

namespace {

constexpr int kMiddleButton = 2;

// An angle of [0, 360) as the signed angle a player means: 350 is 10 degrees
// up (−10), not 350 degrees down, so a camera that starts pitched up is not
// flung to the lowest pitch by its first turn.
float Signed(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

// The class-wide speeds, shown with each instance's state in the dump.
float MovespeedOf(const CamController&) { return CamController::movespeed; }
float ZoomSpeedOf(const CamController&) { return CamController::zoomSpeed; }
float MouseSensitivityOf(const CamController&) { return CamController::mouseSensitivity; }
float ClampAngleOf(const CamController&) { return CamController::clampAngle; }

}  // namespace

CamController::CamController() = default;
CamController::~CamController() = default;

void CamController::Start() {
  const Vec3 euler = transform().LocalEulerAngles();
  rotationY = euler.y;
  rotationX = Signed(euler.x);
  characterPlacer = world().FindObjectOfType<CharacterPlacement>();
}

bool CamController::gridViewShown() const {
  const CharacterPlacement* placer = characterPlacer.Get();
  const lh::Animator* view = placer ? placer->grid.Get() : nullptr;
  return view && view->GetBool("show");
}

void CamController::Update() {
  if (gridViewShown()) return;
  const lh::Time& clock = time();
  timescale = clock.timeScale == 0 ? kStoppedTimeStep : clock.deltaTime;

  const lh::Input& input = lh::Input::Of(world());
  const float step = movespeed * timescale;
  if (input.GetKey("a")) move(-step, 0, 0);
  if (input.GetKey("d")) move(step, 0, 0);
  if (input.GetKey("w")) move(0, step, 0);
  if (input.GetKey("s")) move(0, -step, 0);
  if (input.GetMouseButton(kMiddleButton)) rotateCamera(input.GetAxis("Mouse X"), -input.GetAxis("Mouse Y"));
  move(0, 0, input.GetAxis("Mouse ScrollWheel") * zoomSpeed * timescale);
}

void CamController::move(float right, float up, float forward) {
  if (right == 0 && up == 0 && forward == 0) return;
  lh::Transform& t = transform();
  t.SetPosition(t.Position() + t.TransformDirection(Vec3(right, up, forward)));
}

void CamController::rotateCamera(float mouseX, float mouseY) {
  rotationY += mouseSensitivity * mouseX * timescale;
  rotationX += timescale * mouseSensitivity * mouseY;
  // std::clamp needs low <= high; a negative limit from a damaged setting holds the pitch at 0.
  const float limit = std::max(clampAngle, 0.0f);
  rotationX = std::clamp(rotationX, -limit, limit);
  transform().SetRotation(Quat::Euler(rotationX, rotationY, 0));
}

void CamController::Describe(lh::TypeBuilder<CamController>& t) {
  t.Name("CamController");
  t.Computed<&MovespeedOf>("movespeed");
  t.Computed<&ZoomSpeedOf>("zoomSpeed");
  t.Computed<&MouseSensitivityOf>("mouseSensitivity");
  t.Computed<&ClampAngleOf>("clampAngle");
  t.State<&CamController::rotationY>("rotationY");
  t.State<&CamController::rotationX>("rotationX");
  t.State<&CamController::timescale>("timescale");
  t.State<&CamController::characterPlacer>("characterPlacer");
}
