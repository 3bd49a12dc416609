#pragma once

#include <vector>

#include "common/Quat.h"
#include "common/Vec3.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Rect.h"

namespace lh {
class Animator;
class Camera;
class GameObject;
class RectTransform;
}  // namespace lh

namespace Game::Scripts {

class EnemySpawner;
class LevelManager;

// Where a camera with the given rotation must stand so that every point is
// seen inside `safe` (fractions of the screen, 0..1 from the lower left), as
// close to the points as that allows. fovDegrees is vertical; aspect is width
// over height. The camera looks along rotation × +z, with +x right and +y up.
// With no points the camera stays where it is (`fallback`).
Vec3 FitFraming(const Quat& rotation, const std::vector<Vec3>& points, float fovDegrees, float aspect, lh::Rect safe,
                Vec3 fallback);

// The defence camera rig. The level manager gives three cues; each only sets
// the animator's integer "State", and the controller turns the rig to that
// framing's angle (blending between angles). The rig then stands where that
// angle shows the whole battlefield of the current level on this screen:
// the king and his health bar, every gate and the ground around them (the
// field), all inside the part of the screen that the HUD's bands leave free.
// So a portrait phone sees the same battlefield as a wide monitor, from
// further back. A cue is given again even when the value is already set.
class AnimatableCamera : public lh::Component {
 public:
  static constexpr int LEVEL_LOAD_STATE = 0;    // a newly loaded level, tactic phase
  static constexpr int BATTLE_START_STATE = 1;  // the battle
  static constexpr int LEVEL_END_STATE = 2;     // victory or defeat
  static int State();                           // the animator's identifier of "State"

  lh::Ref<lh::Animator> animator;  // has the integer parameter "State"; turns the rig

  // The battlefield every framing keeps in view.
  lh::Ref<lh::GameObject> king;
  float headroom = 2.6f;           // metres above the king's and the gates' feet that stay in view (bar, lintel)
  float fieldSideMargin = 2.5f;    // ground beside the outermost gate or the king, metres
  float fieldBehindKing = 2.0f;    // ground behind the king (towards the camera)
  float fieldBeyondGates = 1.0f;   // ground beyond the farthest gate
  float minFieldHalfWidth = 6.0f;  // the field is at least this wide on each side of the king
  Vec3 groundMin{-13, 0, -16};     // the field never reaches past the ground (x, z)
  Vec3 groundMax{13, 0, 24};
  // HUD widgets that sit in a band along the top or bottom of the screen
  // (by where their centre is): the battlefield is framed between the bands.
  std::vector<lh::Ref<lh::RectTransform>> keepClearOf;
  float screenMargin = 0.02f;  // extra free space inside the bands and at the sides, fraction of the screen height
  float followSpeed = 6.0f;    // how fast the rig closes on a new place (1/s); it jumps there on the first frame
  // A screen much wider than tall (a phone held sideways) shows the field
  // across: the rig turns this far about the vertical, so the way from the
  // king to the gates runs along the screen's long side, whenever that shows
  // the battlefield closer than the level's own angle does. Screens narrower
  // than turnFromAspect (width over height) keep the level's angle.
  float sidewaysYaw = -90.0f;
  float turnFromAspect = 2.0f;

  void Start() override;
  void LateUpdate() override;

  void OnLevelLoad();
  void OnBattleStart();
  void OnLevelEnd();

  // The points framed this frame and the free part of the screen (fractions).
  const std::vector<Vec3>& FramedPoints() const { return framedPoints; }
  lh::Rect SafeArea() const { return safeArea; }
  // The turn about the vertical added to the animator's angle this frame (0 or sidewaysYaw).
  float AddedYaw() const { return addedYaw; }

  static void Describe(lh::TypeBuilder<AnimatableCamera>& t);

 private:
  void SetState(int value);
  void GatherPoints();
  lh::Rect ComputeSafeArea(float width, float height) const;

  lh::Ref<lh::Camera> camera;           // on the rig
  lh::Ref<LevelManager> levelManager;   // whose current level's gates are framed
  std::vector<Vec3> framedPoints;       // rebuilt every frame
  std::vector<EnemySpawner*> spawners;  // reused buffer
  lh::Rect safeArea{0, 0, 1, 1};
  bool placed = false;  // the rig has stood at a fitted place once
  float addedYaw = 0;   // degrees about the vertical on top of the animator's angle
  Quat animatedRotation = Quat::Identity();  // the animator's angle, without the added turn
  Quat writtenRotation = Quat::Identity();   // what this component last gave the rig
};

}  // namespace Game::Scripts
