/*
 * Moves and turns a camera rig from keyboard and mouse, and frames the battle by itself while one
 * runs. Start records the level's pose and the main camera's place relative to the rig; recentre
 * and follow later rebuild the view from these. Update handles the player's input, and LateUpdate
 * then applies the battle view, so one flag, following, decides which of them leads. The player's
 * moves pass through Confine, and turns through a pitch limit. Yaw and pitch are kept as numbers
 * beside the transform and are read back whenever code sets the pose.
 */
#include "menus/CamController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/Quat.h"
#include "common/Vec2.h"
#include "common/Vec3.h"
#include "defence/level/AnimatableCamera.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "placement/battle/CharacterPlacement.h"

namespace {

constexpr int kMiddleButton = 2;

// An angle of [0, 360) as the signed angle a player means: 350 is 10 degrees
// up (−10), not 350 degrees down, so a camera that starts pitched up is not
// flung to the lowest pitch by its first turn.
float Signed(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

// The class-wide speeds, shown with each instance's state in the dump.
float MovespeedOf(const CamController&) { return CamController::movespeed; }
// The speeds are static, so these small functions give Describe something that takes an instance;
// every instance reports the same value.
float ZoomSpeedOf(const CamController&) { return CamController::zoomSpeed; }
float MouseSensitivityOf(const CamController&) { return CamController::mouseSensitivity; }
float ClampAngleOf(const CamController&) { return CamController::clampAngle; }
// The battle view's free part of the screen, fractions from the lower left.
Vec2 SafeAreaMinOf(const CamController& c) { return Vec2(c.SafeArea().xMin(), c.SafeArea().yMin()); }
Vec2 SafeAreaMaxOf(const CamController& c) { return Vec2(c.SafeArea().xMax(), c.SafeArea().yMax()); }

// The main camera when it is this object or under it; null otherwise.
lh::Camera* OwnCamera(const lh::World& world, const lh::Transform& self) {
  lh::Camera* camera = lh::Camera::Main(world);
  return camera && camera->transform().IsChildOf(self) ? camera : nullptr;
}

}  // namespace

CamController::CamController() = default;
CamController::~CamController() = default;

void CamController::Start() {
  lh::Transform& t = transform();
  const Vec3 euler = t.LocalEulerAngles();
  rotationY = euler.y;
  rotationX = Signed(euler.x);
  characterPlacer = world().FindObjectOfType<CharacterPlacement>();
  homePosition = t.Position();
  homeRotation = t.Rotation();
  if (const lh::Camera* camera = OwnCamera(world(), t)) {
    const lh::Transform& view = camera->transform();
    // The camera's rotation with the level's rig rotation taken out. Multiplying homeRotation by
    // it gives back the level's view, as follow does, however the rig has turned since.
    cameraTurn = homeRotation.Inverse() * view.Rotation();
    // Kept in the rig's own axes, so follow can turn it by homeRotation and get the world offset
    // again.
    cameraOffset = t.InverseTransformDirection(view.Position() - homePosition);
    // A tilt read as 350 degrees is stored as -10, which the pitch limit can add to the rig's own
    // pitch.
    cameraTilt = Signed(cameraTurn.EulerAngles().x);
    homeFieldOfView = camera->fieldOfView;
  }
  findBounds();
}

void CamController::findBounds() {
  hasBounds = false;
  // Without a tagged ground hasBounds stays false and Confine lets every move through.
  const lh::GameObject* ground = world().FindWithTag(CharacterPlacement::kBattleGroundTag);
  if (!ground) return;
  // The ground's box: its collider's, or the unit cube its mesh is made of.
  Vec3 centre, size(1, 1, 1);
  if (const lh::BoxCollider* box = ground->GetComponent<lh::BoxCollider>()) {
    centre = box->center;
    size = box->size;
  }
  // The ranges start inside out, so the first corner replaces both ends of each.
  float lowY = std::numeric_limits<float>::max(), topY = -lowY;
  float x0 = lowY, x1 = -lowY, z0 = lowY, z1 = -lowY;
  for (float sx : {-0.5f, 0.5f})
    for (float sy : {-0.5f, 0.5f})
      for (float sz : {-0.5f, 0.5f}) {
        // All eight corners go through the transform, so a scaled or turned ground is still
        // covered by a box along the world axes. A unit cube scaled to 20 wide at the origin gives
        // x from -10 to 10.
        const Vec3 p = ground->transform().TransformPoint(centre + Vec3(size.x * sx, size.y * sy, size.z * sz));
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        z0 = std::min(z0, p.z);
        z1 = std::max(z1, p.z);
        lowY = std::min(lowY, p.y);
        topY = std::max(topY, p.y);
      }
  boundsMin = Vec3(x0 - fieldMargin, topY + groundClearance, z0 - fieldMargin);
  // Taking the larger of the two keeps the top of the box from falling below its bottom when
  // ceiling is set under groundClearance.
  boundsMax = Vec3(x1 + fieldMargin, topY + std::max(ceiling, groundClearance), z1 + fieldMargin);
  hasBounds = true;
}

Vec3 CamController::Confine(Vec3 from, Vec3 to) const {
  if (!hasBounds) return to;
  // Each axis within the box, or no further out than it already was.
  auto axis = [](float was, float want, float lo, float hi) {
    // The range is widened to include the old position, which also keeps its ends in order. With a
    // lower bound of 1 and the camera at -3, a wish for -5 stays at -3, while a wish for 0 is
    // granted.
    return std::clamp(want, std::min(lo, was), std::max(hi, was));
  };
  return Vec3(axis(from.x, to.x, boundsMin.x, boundsMax.x), axis(from.y, to.y, boundsMin.y, boundsMax.y),
              axis(from.z, to.z, boundsMin.z, boundsMax.z));
}

bool CamController::gridViewShown() const {
  const CharacterPlacement* placer = characterPlacer.Get();
  // A missing controller or animator counts as no grid view, so the camera stays usable.
  const lh::Animator* view = placer ? placer->grid.Get() : nullptr;
  return view && view->GetBool("show");
}

bool CamController::battleRunning() const {
  const CharacterPlacement* placer = characterPlacer.Get();
  return placer && placer->BattleStarted();
}

void CamController::Update() {
  const bool gridView = gridViewShown();
  // The button should be active exactly when the grid is hidden; equal values mean it is in the
  // wrong state, and only then is it switched.
  if (lh::GameObject* button = recentreButton.Get(); button && button->ActiveSelf() == gridView)
    button->SetActive(!gridView);
  // Leaves before any input is read, so the recentre key is ignored in the grid view too.
  if (gridView) return;
  const lh::Time& clock = time();
  // While time is stopped deltaTime cannot drive the keys, so a fixed step does: a speed of 6
  // moves 0.2 units per frame.
  timescale = clock.timeScale == 0 ? kStoppedTimeStep : clock.deltaTime;

  const lh::Input& input = lh::Input::Of(world());
  if (input.GetKeyDown(kRecentreKey)) {
    recentre();
    // Stops here so that a movement key held in the same frame does not cancel the following that
    // recentre may just have switched on.
    return;
  }
  const float step = movespeed * timescale;
  float right = 0, up = 0;
  // Opposite keys add up to zero, so holding both neither moves the camera nor stops the
  // following.
  if (input.GetKey("a")) right -= step;
  if (input.GetKey("d")) right += step;
  if (input.GetKey("w")) up += step;
  if (input.GetKey("s")) up -= step;
  // A notch is a step of its own, not a rate: the same at every frame rate.
  const float forward = input.GetAxis("Mouse ScrollWheel") * zoomSpeed;
  bool turned = false;
  if (input.GetMouseButton(kMiddleButton)) {
    // The vertical movement is negated because a positive pitch looks down.
    const float mx = input.GetAxis("Mouse X"), my = -input.GetAxis("Mouse Y");
    rotateCamera(mx, my);
    // Holding the button without moving the mouse does not count as taking over.
    turned = mx != 0 || my != 0;
  }
  if (turned || right != 0 || up != 0 || forward != 0) TakeOver();
  move(right, up, forward);
}

void CamController::move(float right, float up, float forward) {
  if (right == 0 && up == 0 && forward == 0) return;
  lh::Transform& t = transform();
  const Vec3 from = t.Position();
  t.SetPosition(Confine(from, from + t.TransformDirection(Vec3(right, up, forward))));
}

void CamController::rotateCamera(float mouseX, float mouseY) {
  rotationY += mouseSensitivity * mouseX * kMouseTurnScale;
  rotationX += mouseSensitivity * mouseY * kMouseTurnScale;
  // The limit is on the pitch seen: this object's own plus the camera's tilt
  // under it. std::clamp needs low <= high; a negative limit from a damaged
  // setting holds the view level.
  const float limit = std::clamp(clampAngle, 0.0f, kMaxViewPitch);
  // The tilt is added for the check and taken off again. With a tilt of 30 and a limit of 60, the
  // rig's own pitch may run from -90 to 30.
  rotationX = std::clamp(rotationX + cameraTilt, -limit, limit) - cameraTilt;
  transform().SetRotation(Quat::Euler(rotationX, rotationY, 0));
}

// Needed after code sets the pose: rotateCamera adds to these stored angles, and stale ones would
// make the next turn jump.
void CamController::readRotation() {
  const Vec3 euler = transform().LocalEulerAngles();
  rotationY = euler.y;
  rotationX = Signed(euler.x);
}

void CamController::recentre() {
  if (battleRunning()) {
    // Only the flag is set; the next LateUpdate starts the glide back to the fight.
    following = true;
    return;
  }
  following = false;
  transform().SetPositionAndRotation(homePosition, homeRotation);
  readRotation();
  // A stored field of view of 0 means Start found no camera of its own, so there is nothing to
  // restore.
  if (lh::Camera* camera = OwnCamera(world(), transform()); camera && homeFieldOfView > 0)
    camera->fieldOfView = homeFieldOfView;
}

void CamController::LateUpdate() {
  const bool battle = battleRunning();
  // Only the first frame of a battle switches the following on. Doing so each frame would undo the
  // player's TakeOver at once.
  if (battle && !battleSeen) following = true;
  battleSeen = battle;
  if (!battle) following = false;
  if (following) follow(time().deltaTime);
}

lh::Rect CamController::computeSafeArea(float width, float height) const {
  float top = 0, bottom = 0;  // pixels taken by the bands
  for (const lh::Ref<lh::RectTransform>& ref : keepClearOf) {
    const lh::RectTransform* rect = ref.Get();
    if (!rect || !rect->gameObject().ActiveInHierarchy()) continue;
    const lh::Rect shown = rect->ScreenRect();
    if (shown.yMax() <= 0 || shown.yMin() >= height) continue;  // off the screen
    // A widget belongs to the half its centre lies in. One at the top takes everything from its
    // lower edge up, one at the bottom everything up to its upper edge; the deepest of each
    // counts.
    if ((shown.yMin() + shown.yMax()) * 0.5f >= height * 0.5f)
      top = std::max(top, height - shown.yMin());
    else
      bottom = std::max(bottom, shown.yMax());
  }
  const float m = screenMargin * height;
  // On a 1920 by 1080 screen a margin of 0.03 is 32.4 pixels, about 0.017 of the width. The cap
  // leaves at least 60 percent of the width on a very narrow screen.
  const float side = std::min(m / width, 0.2f);
  // However tall the bands, the fight keeps at least a tenth of the screen.
  const float yLow = std::min((bottom + m) / height, 0.45f);
  // With the lower edge at most 0.45 and the upper at least 0.55, the height cannot shrink below
  // 0.1 or turn negative.
  const float yHigh = std::max(1.0f - (top + m) / height, 0.55f);
  return lh::Rect(side, yLow, 1 - 2 * side, yHigh - yLow);
}

void CamController::follow(float dt) {
  lh::Camera* camera = OwnCamera(world(), transform());
  // Without a main camera on or under the rig there is no view to frame, and the rig stays where
  // it is.
  if (!camera) return;
  framedPoints.clear();
  constexpr float kFar = std::numeric_limits<float>::max();
  Vec3 low(kFar, kFar, kFar), high(-kFar, -kFar, -kFar);
  for (const char* tag : {CharacterPlacement::kKnightTag, CharacterPlacement::kEnemyTag})
    for (const lh::GameObject* unit : world().FindGameObjectsWithTag(tag)) {
      if (!unit->ActiveInHierarchy()) continue;
      const Vec3 feet = unit->transform().Position();
      framedPoints.push_back(feet);
      // Feet and head are both framed, while low and high collect the feet alone, as they place
      // the ground points below.
      framedPoints.push_back(feet + Vec3(0, unitHeight, 0));
      low = Vec3(std::min(low.x, feet.x), std::min(low.y, feet.y), std::min(low.z, feet.z));
      high = Vec3(std::max(high.x, feet.x), std::max(high.y, feet.y), std::max(high.z, feet.z));
    }
  // With no active unit the middle would come from the unset extremes, so the view holds still.
  if (framedPoints.empty()) return;
  // Some ground around the fight, so a small clash is not filled to the edges.
  const Vec3 middle = (low + high) * 0.5f;
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f})
      framedPoints.emplace_back(middle.x + sx * minFieldHalfWidth, low.y, middle.z + sz * minFieldHalfWidth);

  const float width = static_cast<float>(camera->pixelWidth()), height = static_cast<float>(camera->pixelHeight());
  // Written as a negated test so that a NaN is turned away as well as zero; both sizes are
  // divisors later.
  if (!(width > 0) || !(height > 0)) return;
  safeArea = computeSafeArea(width, height);
  // The level's own angle; the rig stands where that view holds every point.
  const Quat view = homeRotation * cameraTurn;
  const Vec3 viewAt = Game::Scripts::FitFraming(view, framedPoints, camera->fieldOfView, camera->aspect(), safeArea,
                                                camera->transform().Position());
  // FitFraming's result is used as the camera's place, so the offset is taken off to get the
  // rig's. It is turned by homeRotation because the rig is heading for that rotation.
  const Vec3 target = viewAt - homeRotation * cameraOffset;
  lh::Transform& t = transform();
  // The share of the remaining way covered this frame. At speed 4 and 1/60 s it is about 0.064;
  // the exponential makes two half steps cover as much as one whole, and a stopped clock gives 0.
  const float k = 1.0f - std::exp(-followSpeed * dt);
  t.SetPositionAndRotation(Vec3::Lerp(t.Position(), target, k), Quat::Slerp(t.Rotation(), homeRotation, k));
  // Keeps yaw and pitch in step with the glide, so a player who takes over turns on from the view
  // on screen.
  readRotation();
}

void CamController::Describe(lh::TypeBuilder<CamController>& t) {
  t.Name("CamController");
  t.Field<&CamController::recentreButton>("recentreButton");
  t.Field<&CamController::keepClearOf>("keepClearOf");
  t.Field<&CamController::groundClearance>("groundClearance");
  t.Field<&CamController::fieldMargin>("fieldMargin");
  t.Field<&CamController::ceiling>("ceiling");
  t.Field<&CamController::followSpeed>("followSpeed");
  t.Field<&CamController::unitHeight>("unitHeight");
  t.Field<&CamController::minFieldHalfWidth>("minFieldHalfWidth");
  t.Field<&CamController::screenMargin>("screenMargin");
  t.Computed<&MovespeedOf>("movespeed");
  t.Computed<&ZoomSpeedOf>("zoomSpeed");
  t.Computed<&MouseSensitivityOf>("mouseSensitivity");
  t.Computed<&ClampAngleOf>("clampAngle");
  t.State<&CamController::rotationY>("rotationY");
  t.State<&CamController::rotationX>("rotationX");
  t.State<&CamController::cameraTilt>("cameraTilt");
  t.State<&CamController::timescale>("timescale");
  t.State<&CamController::characterPlacer>("characterPlacer");
  t.State<&CamController::following>("following");
  t.Computed<&SafeAreaMinOf>("safeAreaMin");
  t.Computed<&SafeAreaMaxOf>("safeAreaMax");
  t.Method<&CamController::recentre>("recentre");
}
