#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "placement/battle/CharacterPlacement.h"

// The keyboard-and-mouse camera of placement scenes, on the camera (or the
// rig) it moves. Every frame, in the object's own axes: "a" and "d" move it
// left and right, "w" and "s" up and down (along its up axis, not forward),
// the mouse wheel ("Mouse ScrollWheel") forward and back; while the middle
// button is held the mouse ("Mouse X", "Mouse Y") turns it, the pitch held
// within ±clampAngle.
//
// It stands still while the placement controller shows its grid view (the
// bool "show" of CharacterPlacement::grid).
//
// The step is the game's frame time, or 1/30 s while game time is stopped
// (the settings menu pauses the game), so the camera still moves then.
class CamController : public lh::Component {
 public:
  static constexpr float kStoppedTimeStep = 1.0f / 30.0f;  // seconds per frame at time scale 0

  // Class-wide speeds, shared by every instance and kept across scene loads.
  // 0 until the settings menu first runs; only the settings menu writes them.
  static inline float movespeed = 0;         // world units per second of a held key
  static inline float zoomSpeed = 0;         // world units per second per unit of wheel input
  static inline float mouseSensitivity = 0;  // degrees per second per unit of mouse movement
  static inline float clampAngle = 0;        // degrees: the largest pitch up or down

  CamController();
  ~CamController() override;

  // Reads the starting yaw and pitch and finds the scene's placement controller.
  void Start() override;
  void Update() override;

  // One frame's turn by mouse movement: mouseX turns the yaw, mouseY the
  // pitch (positive looks down), both scaled by the sensitivity and this
  // frame's step.
  void rotateCamera(float mouseX, float mouseY);

  float RotationY() const { return rotationY; }
  float RotationX() const { return rotationX; }
  float Timescale() const { return timescale; }
  CharacterPlacement* CharacterPlacer() const { return characterPlacer.Get(); }

  static void Describe(lh::TypeBuilder<CamController>& t);

 private:
  bool gridViewShown() const;
  void move(float right, float up, float forward);  // in the object's own axes, world units

  float rotationY = 0;  // yaw, degrees; starts in [0, 360)
  float rotationX = 0;  // pitch, degrees, within ±clampAngle once turned; starts in (−180, 180]
  float timescale = 0;  // this frame's step, seconds
  lh::Ref<CharacterPlacement> characterPlacer;  // the scene's; none when the scene has none
};
