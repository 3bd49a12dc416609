#pragma once

#include "common/Vec2.h"
#include "defence/hud/UiAnimatableElement.h"

namespace lh {
class Camera;
class RectTransform;
}  // namespace lh

namespace Game::Scripts {
class King;
}

namespace Game::Scripts::UI {

// Circles a hand picture around the king's place on screen to show where to
// draw: a wide circle in the tactic phase, a narrow one in battle. It fades
// out over the top of its circle and goes for good at the first touch.
// The controller moves its own object, which sits on the HUD canvas.
class TutorialHandController : public lh::Component {
 public:
  lh::Ref<ui::UiAnimatableElement> element;  // the hand picture
  lh::Ref<King> king;                        // whose screen position the hand circles
  float tacticsCircleRadius = 2;             // canvas units (pixels at the canvas's reference size)
  float battleCircleRadius = 1;              // canvas units
  float speed = 1;                           // degrees per second along the circle
  Vec2 offset;                               // canvas units from the king's screen position to the centre
  float angleToChangeVisibility = 45;        // degrees; hidden while sin(angle) >= sin(this)
  float startPositionOffset = 3;             // seconds added to the clock before it becomes an angle

  void Start() override;
  void Update() override;

  void Show(bool isBattle);  // starts circling; the next update shows the picture
  void Hide();               // stops circling and hides the picture

  bool ShouldAnimate() const { return shouldAnimate; }
  bool IsBattle() const { return isBattle; }

  static void Describe(lh::TypeBuilder<TutorialHandController>& t);

 private:
  void PlaceOnScreen(Vec2 screenPoint);
  float CanvasScale() const;  // screen pixels per canvas unit of the hand's canvas (1 without one)

  lh::Ref<lh::Camera> camera;                // the main camera, taken at the first run
  lh::Ref<lh::RectTransform> rectTransform;  // on this object, taken at the first run; may be none
  float sinToHide = 0;                       // sin(angleToChangeVisibility)
  bool isBattle = false;                     // selects battleCircleRadius
  bool shouldAnimate = false;                // whether the hand moves this frame
};

}  // namespace Game::Scripts::UI
