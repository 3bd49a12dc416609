/*
 * Puts three gates in a row, the attack flag, the elapsed interval and a random draw; only a frame
 * that passes all three plays the effect and restarts the interval.
 */
#include "defence/units/AngerEmojiController.h"

#include "engine/core/World.h"
#include "engine/fx/ParticleEffect.h"

namespace Game::Scripts {

void AngerEmojiController::Update() {
  if (!canSpawnEmoji) return;
  const float now = static_cast<float>(time().timeSinceLevelLoad);
  // With the default interval of 1 and the last emoji at 10.0, a frame at 10.6 stops here.
  if (now - lastSpawnTime < spawnInterval) return;
  // A failed draw leaves lastSpawnTime alone, so the draw is repeated next frame.
  if (world().random().Range(0.0f, 1.0f) > angerEmojiSpawnProbability) return;
  if (lh::ParticleEffect* effect = angryEmojiEffect.Get()) effect->Play();
  // Set even when there is no effect to play.
  lastSpawnTime = now;
}

void AngerEmojiController::Describe(lh::TypeBuilder<AngerEmojiController>& t) {
  t.Name("AngerEmojiController");
  t.Field<&AngerEmojiController::angryEmojiEffect>("angryEmojiEffect");
  t.Field<&AngerEmojiController::angerEmojiSpawnProbability>("angerEmojiSpawnProbability", lh::NumberRange{0, 1});
  t.Field<&AngerEmojiController::spawnInterval>("spawnInterval", lh::kSeconds);
  t.State<&AngerEmojiController::canSpawnEmoji>("CanSpawnEmoji");
  t.State<&AngerEmojiController::lastSpawnTime>("lastSpawnTime");
}

}  // namespace Game::Scripts
