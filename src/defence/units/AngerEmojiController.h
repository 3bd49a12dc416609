#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"

namespace lh {
class ParticleEffect;
}

namespace Game::Scripts {

// While its unit attacks, now and then plays an angry emoji above it: once
// spawnInterval has passed since the last one, each frame plays it with
// probability angerEmojiSpawnProbability, so roughly one per interval.
class AngerEmojiController : public lh::Component {
 public:
  lh::Ref<lh::ParticleEffect> angryEmojiEffect;
  float angerEmojiSpawnProbability = 0.3f;  // chance per frame once the interval has passed, 0..1
  float spawnInterval = 1;                  // seconds at least between two emojis

  bool CanSpawnEmoji() const { return canSpawnEmoji; }
  void SetCanSpawnEmoji(bool value) { canSpawnEmoji = value; }  // the unit: true while attacking

  void Update() override;

  static void Describe(lh::TypeBuilder<AngerEmojiController>& t);

 private:
  bool canSpawnEmoji = false;
  float lastSpawnTime = 0;  // scene clock at the last emoji; survives sleeping in a pool
};

}  // namespace Game::Scripts
