#pragma once

#include "common/Vec3.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Slider.h"
#include "placement/battle/CharacterPlacement.h"

class CamController;

namespace lh {
class World;
}

// The touch camera of placement scenes, on the joystick widget (its
// background image, with the knob inside it, is the touch area). It moves the
// camera rig, the parent of the main camera:
//   - the joystick slides the rig over the ground every frame, by the
//     knob's deflection (−1 … 1 on each axis) × sensitivity per game second,
//     against the deflection for a positive sensitivity, in the rig's own axes;
//   - two fingers pinching change the main camera's field of view by
//     zoomSpeed per unit of pinch (together widens, apart narrows), shown by
//     zoomIndicator while they pinch;
//   - one finger dragged across the screen turns the rig about the vertical
//     axis by rotateSpeed degrees per pixel.
// Zoom and turning stand still while the placement controller's left troop
// panel is open; turning also while the joystick is held, and after a pinch
// until every finger has left the screen.
//
// Where the rig also carries the keyboard camera (CamController), the slide
// keeps within its bounds, and a slide, a pinch or a turn tells it that the
// player has taken the camera over (the battle view stops following).
//
// It is there for touch screens only. On a desktop (the application is not on
// a touch screen) it switches its own object off as it wakes, and
// InPlay says so to the placement controller, which then keeps its desktop
// layout: a switched-on joystick is in play exactly when its object stays on.
class CamJoystick : public lh::Component,
                    public lh::IPointerDownHandler,
                    public lh::IDragHandler,
                    public lh::IPointerUpHandler {
 public:
  static constexpr float kKnobTravel = 2.5f;             // the knob's full deflection is the base's size ÷ this
  static constexpr float kPinchScale = 0.001f;           // pinch units per pixel of change in the fingers' distance
  static constexpr float kWidestFieldOfView = 100.0f;    // degrees; widening stops once the view reaches it
  static constexpr float kNarrowestFieldOfView = 15.0f;  // degrees; narrowing stops once the view reaches it

  lh::Ref<lh::Image> background;      // the base; its rectangle is the touch area
  lh::Ref<lh::Image> knob;            // moved inside the base, relative to its anchor
  float sensitivity = 0;              // rig movement per game second at full deflection; positive: against it
  float zoomSpeed = 0;                // field-of-view degrees per unit of pinch
  float rotateSpeed = 0;              // degrees of yaw per pixel of horizontal drag
  lh::Ref<lh::Slider> zoomIndicator;  // shows the field of view while pinching; hidden otherwise

  CamJoystick();
  ~CamJoystick() override;

  // The scene's joystick when it is in play: one whose component is switched
  // on, with the game on a touch screen; null otherwise. Objects still waking
  // count (the placement controller asks during its own set-up, while the
  // scene's later objects are still off).
  static CamJoystick* InPlay(const lh::World& world);

  // On a desktop, switches the joystick's object (and the zoom indicator) off.
  void Awake() override;
  // Finds the rig and the placement controller.
  void Start() override;
  // Slides the rig; then, unless the left panel is open, pinch zoom and turning.
  void Update() override;

  // The widget's pointer: a press does what a drag does, so the knob jumps to
  // the finger at once; the release lets the knob go back to the centre.
  void OnPointerDown(const lh::PointerEventData& data) override { OnDrag(data); }
  void OnDrag(const lh::PointerEventData& data) override;
  void OnPointerUp(const lh::PointerEventData& data) override;

  void Zoom();
  void Rotate();

  lh::GameObject* CameraController() const { return cameraController.Get(); }
  Vec3 Direction() const { return direction; }
  CharacterPlacement* CharacterPlacer() const { return characterPlacer.Get(); }
  bool Joystick() const { return joystick; }
  bool NoTouch() const { return noTouch; }

  static void Describe(lh::TypeBuilder<CamJoystick>& t);

 private:
  bool leftPanelOpen() const;
  CamController* keyboardCamera() const;  // the rig's keyboard camera, if it has one
  void playerMoved() const;               // tells it the player took the camera over
  void showZoomIndicator(bool shown);

  lh::Ref<lh::GameObject> cameraController;     // the rig: the main camera's parent; none without one
  Vec3 direction;                               // deflection (x, 0, z), length at most 1
  lh::Ref<CharacterPlacement> characterPlacer;  // the scene's; none when the scene has none
  float start = 0;                              // pointer x, pixels, when the turning drag began
  float startRotation = 0;                      // the rig's yaw, degrees, when the turning drag began
  bool joystick = false;                        // from the first drag on the joystick until the pointer lifts
  bool noTouch = false;                         // every finger has left the screen since the last pinch
};
