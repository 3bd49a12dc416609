#pragma once

#include "common/Quat.h"
#include "common/Vec3.h"
#include "defence/units/Health.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"

namespace lh {
class Slider;
}

namespace Game::Scripts {

class AnimatableCamera;

// A world-space slider that hovers above one Health and shows its hit points.
// Its rotation is the scene's, turned about the vertical as far as the
// level camera turns on a sideways screen, so it keeps facing the camera. Hidden and shown by switching
// its own scene object (the king does that).
class HealthBar : public lh::Component {
 public:
  lh::Ref<lh::Slider> healthBar;  // the drawn slider; its minimum comes from the scene
  lh::Ref<Health> health;         // the hit points shown
  Vec3 offset{0, 2, 0};           // world displacement from health's object
  lh::Ref<AnimatableCamera> camera;  // optional: the level camera whose added turn the bar follows

  // Takes the slider's maximum from maxHitPoints, once.
  void Start() override;
  // Follows the unit and shows its hit points. Late in the frame, so the bar
  // sits above where navigation moved the unit this frame.
  void LateUpdate() override;

  static void Describe(lh::TypeBuilder<HealthBar>& t);

 private:
  Quat sceneRotation = Quat::Identity();
};

}  // namespace Game::Scripts
