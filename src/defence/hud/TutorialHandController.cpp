/*
 * Moves a hand picture round a circle centred near the king's screen position. Show only sets
 * flags; Update then turns the level clock into an angle, places the hand, picks its visibility
 * from the sine of that angle and stops at the first touch. Start caches the rectangle and the
 * sine threshold that the later steps rely on.
 */
#include "defence/hud/TutorialHandController.h"

#include <cmath>

#include "common/MathUtil.h"
#include "defence/deployment/TouchReader.h"
#include "defence/level/King.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Game::Scripts::UI {

void TutorialHandController::Describe(lh::TypeBuilder<TutorialHandController>& t) {
  t.Name("TutorialHandController");
  t.Field<&TutorialHandController::element>("element");
  t.Field<&TutorialHandController::king>("king");
  t.Field<&TutorialHandController::tacticsCircleRadius>("tacticsCircleRadius");
  t.Field<&TutorialHandController::battleCircleRadius>("battleCircleRadius");
  t.Field<&TutorialHandController::speed>("speed");
  t.Field<&TutorialHandController::offset>("offset");
  t.Field<&TutorialHandController::angleToChangeVisibility>("angleToChangeVisibility");
  t.Field<&TutorialHandController::startPositionOffset>("startPositionOffset");
  t.State<&TutorialHandController::camera>("camera");
  t.State<&TutorialHandController::sinToHide>("sinToHide");
  t.State<&TutorialHandController::isBattle>("isBattle");
  t.State<&TutorialHandController::shouldAnimate>("shouldAnimate");
  t.Method<&TutorialHandController::Show>("Show");
  t.Method<&TutorialHandController::Hide>("Hide");
}

void TutorialHandController::Start() {
  camera = lh::Camera::Main(world());
  rectTransform = GetComponent<lh::RectTransform>();
  // Taken once: 45 degrees gives about 0.707, and a later change of angleToChangeVisibility does
  // not reach Update.
  sinToHide = std::sin(angleToChangeVisibility * kDeg2Rad);
}

void TutorialHandController::Show(bool battle) {
  shouldAnimate = true;
  isBattle = battle;
}

void TutorialHandController::Hide() {
  shouldAnimate = false;
  if (auto* e = element.Get()) e->Hide(true);
}

void TutorialHandController::Update() {
  if (!shouldAnimate) return;
  const float r = isBattle ? battleCircleRadius : tacticsCircleRadius;
  // Looked up again whenever the reference is empty, so the hand starts moving once a main camera
  // exists.
  if (!camera) camera = lh::Camera::Main(world());
  const double clock = time().timeSinceLevelLoad;
  // With the default speed and offset, a clock of 87 s gives (87 + 3) * 1 = 90 degrees, the top of
  // the circle.
  const float a = static_cast<float>((clock + startPositionOffset) * speed * kDeg2Rad);
  King* k = king.Get();
  lh::Camera* cam = camera.Get();
  if (k && cam) {
    const Vec3 s = cam->WorldToScreenPoint(k->transform().Position());
    // The circle is laid out in the canvas's units, like the hand picture
    // itself, so it keeps its place beside the king on every screen size.
    const float scale = CanvasScale();
    // Only the radius and offset are scaled, as the king's position is already in screen pixels:
    // radius 2 at scale 1.5 puts the hand 3 pixels from the centre.
    PlaceOnScreen(Vec2(s.x + (r * std::cos(a) + offset.x) * scale, s.y + (r * std::sin(a) + offset.y) * scale));
  }
  if (auto* e = element.Get()) {
    // With the threshold at sin 45 the hand is hidden from 45 to 135 degrees, a quarter of each
    // turn.
    if (std::sin(a) >= sinToHide)
      e->Hide(true);
    else
      e->Show(true);
  }
  // Comes last so that its Hide overrides a Show sent just above in the same frame.
  if (AnyTouch(world())) Hide();
}

float TutorialHandController::CanvasScale() const {
  const lh::RectTransform* rect = rectTransform.Get();
  const lh::Canvas* canvas = rect ? rect->canvas() : nullptr;
  const float scale = canvas ? canvas->scaleFactor() : 1.0f;
  // A factor of zero would collapse the circle onto the king's position and a negative one would
  // mirror it, so both fall back to 1.
  return scale > 0 ? scale : 1.0f;
}

void TutorialHandController::PlaceOnScreen(Vec2 screenPoint) {
  // The UI draws the hand where its rectangle's pivot is; the transform keeps
  // the same point (depth 0) for objects without a rectangle.
  if (lh::RectTransform* rect = rectTransform.Get()) rect->SetScreenPosition(screenPoint);
  transform().SetPosition(Vec3(screenPoint.x, screenPoint.y, 0));
}

}  // namespace Game::Scripts::UI
