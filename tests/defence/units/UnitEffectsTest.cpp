/*
 * Checks the timing of the anger emoji and which effects a ParticlesBatch plays. The emoji tests
 * run a small world for a given time and collect the scene times at which the controller's last
 * spawn time changed, then compare the gaps with the 1 s interval.
 */
#include <gtest/gtest.h>

#include <vector>

#include "defence/units/AngerEmojiController.h"
#include "defence/units/ParticlesBatch.h"
#include "engine/core/GameObject.h"
#include "engine/fx/ParticleEffect.h"
#include "support/TestWorld.h"

namespace Game::Scripts {
namespace {

// The controller's lastSpawnTime, as the state dump shows it.
float LastSpawnTime(AngerEmojiController& c) {
  // The field is found by its registered name, so renaming it there breaks this lookup. The
  // address function takes the Component base, hence the inner cast, and the result is readable as
  // float only while the field has that type.
  const lh::FieldInfo* f = lh::TypeOf<AngerEmojiController>().FindField("lastSpawnTime");
  return *static_cast<float*>(f->address(static_cast<lh::Component*>(&c)));
}

// Scene times (0.25 s frames) at which the emoji played, over `seconds`.
std::vector<float> EmojiTimes(float probability, bool canSpawn, double seconds) {
  lh::test::TestWorld w;
  lh::GameObject* unit = w.world.CreateObject("Unit");
  auto* anger = unit->AddComponent<AngerEmojiController>();
  anger->angryEmojiEffect = w.world.CreateObject("Emoji", &unit->transform())->AddComponent<lh::ParticleEffect>();
  anger->angerEmojiSpawnProbability = probability;
  anger->SetCanSpawnEmoji(canSpawn);
  std::vector<float> times;
  float last = LastSpawnTime(*anger);
  while (w.world.time().timeSinceLevelLoad < seconds) {
    w.Step(1, 0.25f);
    if (LastSpawnTime(*anger) != last) {
      last = LastSpawnTime(*anger);
      times.push_back(last);
      EXPECT_TRUE(anger->angryEmojiEffect->isPlaying());
    }
  }
  return times;
}

TEST(AngerEmojiController, PlaysOncePerIntervalWhileAllowed) {
  EXPECT_TRUE(EmojiTimes(1, false, 5).empty()) << "not attacking: never";
  EXPECT_EQ(EmojiTimes(1, true, 3.1), (std::vector<float>{1, 2, 3})) << "certain: exactly at each interval";
  // Retrying every 0.25 s after the interval gives a gap of about 1.6 s on average, so some 19
  // emojis in 30 s. One draw per interval would give about 9, which the lower bound of 10 is there
  // to tell apart.
  const std::vector<float> likely = EmojiTimes(0.3f, true, 30);
  ASSERT_FALSE(likely.empty());
  EXPECT_GE(likely.front(), 1.0f) << "the first emoji waits out the interval from scene time 0";
  for (std::size_t i = 1; i < likely.size(); ++i) EXPECT_GE(likely[i] - likely[i - 1], 1.0f);
  EXPECT_GE(likely.size(), 10u) << "a failed draw is retried every frame, so about one per interval";
}

TEST(ParticlesBatch, PlaysEveryActiveEffectBelowIt) {
  lh::test::TestWorld w;
  lh::GameObject* root = w.world.CreateObject("Fireworks");
  auto* batch = root->AddComponent<ParticlesBatch>();
  auto* own = root->AddComponent<lh::ParticleEffect>();
  lh::GameObject* child = w.world.CreateObject("Child", &root->transform());
  auto* nested = w.world.CreateObject("Nested", &child->transform())->AddComponent<lh::ParticleEffect>();
  lh::GameObject* off = w.world.CreateObject("Off", &root->transform());
  off->AddComponent<lh::ParticleEffect>();
  off->SetActive(false);
  for (auto* e : {own, nested}) e->duration = 10;
  // The batch has its list after this step. The effect under the inactive object is left out, so
  // two of the three remain.
  w.Step();
  ASSERT_EQ(batch->Systems().size(), 2u);
  EXPECT_FALSE(own->isPlaying());
  batch->PlayAll();
  EXPECT_TRUE(own->isPlaying());
  EXPECT_TRUE(nested->isPlaying());
}

}  // namespace
}  // namespace Game::Scripts
