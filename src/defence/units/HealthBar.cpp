/*
 * Keeps a slider above one unit: Start takes the maximum and the resting rotation, then each
 * LateUpdate places, turns and fills the bar from the current Health.
 */
#include "defence/units/HealthBar.h"

#include "defence/level/AnimatableCamera.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Slider.h"

namespace Game::Scripts {

void HealthBar::Start() {
  lh::Slider* slider = healthBar.Get();
  const Health* shown = health.Get();
  if (slider && shown) slider->SetMaxValue(static_cast<float>(shown->maxHitPoints));
  // The fixed base for every later turn: LateUpdate multiplies this, not the current rotation, so
  // an added yaw of 90 stays 90 on the next frame instead of growing to 180.
  sceneRotation = transform().Rotation();
}

void HealthBar::LateUpdate() {
  const Health* shown = health.Get();
  if (!shown) return;
  transform().SetPosition(shown->transform().Position() + offset);
  if (const AnimatableCamera* level = camera.Get())
    transform().SetRotation(Quat::Euler(0, level->AddedYaw(), 0) * sceneRotation);
  // Passed on unclamped, so an overkilled unit hands the slider a negative number.
  if (lh::Slider* slider = healthBar.Get()) slider->SetValue(shown->CurrentHitPoints());
}

void HealthBar::Describe(lh::TypeBuilder<HealthBar>& t) {
  t.Name("HealthBar");
  t.Field<&HealthBar::healthBar>("healthBar", lh::kRequired);
  t.Field<&HealthBar::health>("health", lh::kRequired);
  t.Field<&HealthBar::offset>("offset");
  // Not required: without a camera the bar's rotation is left alone.
  t.Field<&HealthBar::camera>("camera");
}

}  // namespace Game::Scripts
