#pragma once

#include <vector>

#include "common/Quat.h"
#include "common/Vec3.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Rect.h"
#include "placement/battle/CharacterPlacement.h"

namespace lh {
class GameObject;
class RectTransform;
}  // namespace lh

// The keyboard-and-mouse camera of placement scenes, on the camera rig (or on
// the camera itself) it moves. Every frame, in the object's own axes: "a" and
// "d" move it left and right, "w" and "s" up and down (along its up axis, not
// forward), the mouse wheel ("Mouse ScrollWheel") forward and back; while the
// middle button is held the mouse ("Mouse X", "Mouse Y") turns it.
//
// What the player sees is held in place:
//   - the pitch seen (the rig's own pitch plus the tilt of the main camera
//     under it) stays within ±clampAngle, and never past straight down or up
//     (kMaxViewPitch), whatever the setting;
//   - no move takes the camera below the ground (groundClearance above the
//     "Battle ground" object's top), past its edges (by more than fieldMargin)
//     or higher than ceiling; a camera already outside that box may only
//     come back towards it.
// "c" (kRecentreKey) or the recentre button brings back the level's camera.
//
// When the battle starts the camera frames both armies, between the HUD's
// bands (keepClearOf), at the level's own angle, and follows the fight as it
// moves; the first camera input of the player (here or on the touch
// joystick) stops the following until the next recentre.
//
// It stands still while the placement controller shows its grid view (the
// bool "show" of CharacterPlacement::grid), and hides the recentre button
// then.
//
// The keys move by a rate per second, so their step is the game's frame time,
// or 1/30 s while game time is stopped (the settings menu pauses the game).
// The mouse and the wheel already give an amount per frame and need no time.
class CamController : public lh::Component {
 public:
  static constexpr float kStoppedTimeStep = 1.0f / 30.0f;  // seconds per frame at time scale 0
  static constexpr float kMaxViewPitch = 89.0f;            // degrees: the steepest view up or down
  // Degrees of turn per unit of mouse movement per unit of sensitivity: the
  // turn a frame of 1/60 s gave when turning was a rate per second.
  static constexpr float kMouseTurnScale = 1.0f / 60.0f;
  static constexpr const char* kRecentreKey = "c";

  // Class-wide speeds, shared by every instance and kept across scene loads.
  // 0 until the settings menu first runs; only the settings menu writes them.
  static inline float movespeed = 0;         // world units per second of a held key
  static inline float zoomSpeed = 0;         // world units per unit of wheel input (a notch is 0.1)
  static inline float mouseSensitivity = 0;  // degrees per unit of mouse movement ÷ kMouseTurnScale
  static inline float clampAngle = 0;        // degrees: the largest pitch seen, up or down

  // Scene values.
  lh::Ref<lh::GameObject> recentreButton;             // shown while the camera can move
  std::vector<lh::Ref<lh::RectTransform>> keepClearOf;  // HUD widgets the battle is framed between
  float groundClearance = 1.0f;                       // metres above the ground's top the camera keeps
  float fieldMargin = 0.0f;                           // metres beyond the ground's edges the camera may go
  float ceiling = 45.0f;                              // metres above the ground's top the camera may rise to
  float followSpeed = 4.0f;                           // how fast the battle view closes on the fight (1/s)
  float unitHeight = 2.2f;                            // metres above a unit's feet that stay in view
  float minFieldHalfWidth = 5.0f;                     // the framed ground reaches this far around the armies' middle
  float screenMargin = 0.03f;  // free space inside the bands and at the sides, fraction of the screen height

  CamController();
  ~CamController() override;

  // Reads the starting pose (the level's camera) and finds the scene's
  // placement controller, the ground and the main camera's tilt.
  void Start() override;
  void Update() override;
  // Frames and follows the battle once the units have moved this frame.
  void LateUpdate() override;

  // One frame's turn by mouse movement: mouseX turns the yaw, mouseY the
  // pitch (positive looks down), scaled by the sensitivity.
  void rotateCamera(float mouseX, float mouseY);

  // Brings back the level's camera: before or after the battle its starting
  // pose and field of view; during the battle the view that follows the fight.
  void recentre();
  // The player moved the camera: the battle view stops following.
  void TakeOver() { following = false; }
  // Where a move of the camera from `from` towards `to` may end (the box
  // above; without a ground, `to`).
  Vec3 Confine(Vec3 from, Vec3 to) const;

  float RotationY() const { return rotationY; }
  float RotationX() const { return rotationX; }
  float CameraTilt() const { return cameraTilt; }
  float Timescale() const { return timescale; }
  bool Following() const { return following; }
  lh::Rect SafeArea() const { return safeArea; }
  CharacterPlacement* CharacterPlacer() const { return characterPlacer.Get(); }

  static void Describe(lh::TypeBuilder<CamController>& t);

 private:
  bool gridViewShown() const;
  bool battleRunning() const;
  void move(float right, float up, float forward);  // in the object's own axes, world units
  void readRotation();                              // rotationX and rotationY from the object's rotation
  void findBounds();
  void follow(float dt);
  lh::Rect computeSafeArea(float width, float height) const;

  float rotationY = 0;   // yaw, degrees; starts in [0, 360)
  float rotationX = 0;   // the object's own pitch, degrees; starts in (−180, 180]
  float cameraTilt = 0;  // the main camera's pitch under this object, degrees (0 when it is this object)
  float timescale = 0;   // this frame's step for the keys, seconds
  lh::Ref<CharacterPlacement> characterPlacer;  // the scene's; none when the scene has none

  // The level's camera, as the scene starts.
  Vec3 homePosition;
  Quat homeRotation;
  float homeFieldOfView = 0;
  Vec3 cameraOffset;  // the main camera's place in this object's axes
  Quat cameraTurn;    // the main camera's rotation relative to this object

  bool hasBounds = false;  // a ground was found
  Vec3 boundsMin, boundsMax;
  bool battleSeen = false;  // the battle was running last frame
  bool following = false;   // the battle view follows the fight
  lh::Rect safeArea{0, 0, 1, 1};
  std::vector<Vec3> framedPoints;  // rebuilt every frame of the battle view
};
