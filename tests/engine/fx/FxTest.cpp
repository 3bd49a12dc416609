/*
 * Checks the timing rules of particle effects and audio sources, the master volume, and the shape
 * of a clip's envelope and pitch. Effects follow game time and freeze at time scale zero, while
 * sounds run on real time and go on. Some tests step a whole world, others call Simulate on an
 * effect directly to pick exact time spans. Both kinds of component stop when switched off, refuse
 * to play while off, and start by themselves on being switched on if playOnAwake is set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/fx/AudioClip.h"
#include "engine/fx/AudioSource.h"
#include "engine/fx/AudioSystem.h"
#include "engine/fx/FxTypes.h"
#include "engine/fx/ParticleEffect.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

using test::TestWorld;

class ParticleEffectTest : public ::testing::Test {
 protected:
  ParticleEffect* Make(float duration, bool looping, ParticleShape shape = ParticleShape::Cone) {
    GameObject* o = w.world.CreateObject("Puff");
    ParticleEffect* fx = o->AddComponent<ParticleEffect>();
    fx->duration = duration;
    fx->looping = looping;
    fx->shape = shape;
    return fx;
  }
  TestWorld w;
};

TEST_F(ParticleEffectTest, NonLoopingEffectStopsAfterItsDurationLoopingOneGoesOn) {
  ParticleEffect* once = Make(0.5f, false);
  ParticleEffect* looping = Make(0.5f, true);
  once->Play();
  looping->Play();
  // 0.4 seconds lies inside the 0.5 second cycle; the next 0.2 carry both effects past its end,
  // where one stops emitting and the other wraps its cycle time.
  w.StepSeconds(0.4);
  EXPECT_TRUE(once->isPlaying());
  w.StepSeconds(0.2);
  EXPECT_FALSE(once->isPlaying());
  EXPECT_TRUE(once->IsAlive());  // its particles live on for their lifetime
  w.StepSeconds(2);
  EXPECT_TRUE(looping->isPlaying());
  EXPECT_LT(looping->cycleTime(), 0.5f);
  EXPECT_FALSE(once->IsAlive());

  looping->Stop();
  EXPECT_FALSE(looping->isPlaying());
  looping->looping = false;
  looping->Play();  // a second play starts a fresh cycle
  EXPECT_FLOAT_EQ(looping->cycleTime(), 0);
  EXPECT_TRUE(looping->isPlaying());
}

TEST_F(ParticleEffectTest, EmitsAtItsRateUpToTheCap) {
  ParticleEffect* fx = Make(10, false);
  fx->emissionRate = 30;
  // Long enough that no particle dies during the test, so the counts show emission alone: 30 x 0.5
  // = 15, then 30 more would make 45 but the cap holds them at 20.
  fx->startLifetime = 100;
  fx->maxParticles = 20;
  fx->Play();
  fx->Simulate(0.5f);
  EXPECT_EQ(fx->Particles().size(), 15u);
  fx->Simulate(1.0f);
  EXPECT_EQ(fx->Particles().size(), 20u);

  ParticleEffect* burst = Make(1, false, ParticleShape::Burst);
  burst->maxParticles = 12;
  burst->startLifetime = 0.25f;
  burst->Play();
  burst->Simulate(0.1f);
  EXPECT_EQ(burst->Particles().size(), 12u);
  // The age is now 0.1 + 0.3 = 0.4 seconds, past the lifetime of 0.25 but still inside the cycle
  // of 1 second.
  burst->Simulate(0.3f);  // outlived, and no second burst within the cycle
  EXPECT_TRUE(burst->Particles().empty());
}

TEST_F(ParticleEffectTest, SwitchedOffEffectStopsAndRefusesToPlay) {
  ParticleEffect* fx = Make(1, true);
  fx->Play();
  fx->Simulate(0.5f);
  ASSERT_FALSE(fx->Particles().empty());
  fx->gameObject().SetActive(false);
  EXPECT_FALSE(fx->isPlaying());
  // Switching off removes the living particles at once, unlike running out of duration, which lets
  // them live on.
  EXPECT_TRUE(fx->Particles().empty());
  fx->Play();
  EXPECT_FALSE(fx->isPlaying());

  fx->playOnAwake = true;
  fx->gameObject().SetActive(true);
  EXPECT_TRUE(fx->isPlaying());
}

TEST_F(ParticleEffectTest, FreezesAtTimeScaleZero) {
  ParticleEffect* fx = Make(0.5f, false);
  fx->Play();
  w.Step(3);
  const float t = fx->cycleTime();
  w.world.SetTimeScale(0);
  w.StepSeconds(0);  // a no-op
  // 120 frames are two seconds, four times the duration, so an effect that still ran would have
  // stopped by now.
  w.Step(120);
  EXPECT_FLOAT_EQ(fx->cycleTime(), t);
  EXPECT_TRUE(fx->isPlaying());
}

class AudioTest : public ::testing::Test {
 protected:
  AudioSource* Make(float length, bool loop) {
    // The one clip is shared by all sources of the test, so the length given last holds for each
    // of them.
    clip.length = length;
    GameObject* o = w.world.CreateObject("Speaker");
    AudioSource* s = o->AddComponent<AudioSource>();
    s->clip.resource = &clip;
    s->loop = loop;
    return s;
  }
  AudioClip clip;
  TestWorld w;
};

TEST_F(AudioTest, ClipPlaysToItsEndOnRealTimeOrLoops) {
  AudioSource* once = Make(0.5f, false);
  AudioSource* looping = Make(0.5f, true);
  once->Play();
  looping->Play();
  w.world.SetTimeScale(0);  // a paused game still sounds
  // 24 frames are 0.4 seconds and the 12 after them make 0.6, on either side of the clip's 0.5
  // second end.
  w.Step(24);
  EXPECT_TRUE(once->isPlaying());
  w.Step(12);
  EXPECT_FALSE(once->isPlaying());
  EXPECT_TRUE(looping->isPlaying());
  EXPECT_LT(looping->playbackTime(), 0.5f);
  looping->Stop();
  EXPECT_FALSE(looping->isPlaying());
  EXPECT_EQ(once->playCount(), 1);
}

TEST_F(AudioTest, NothingPlaysWithoutClipOrWhileSwitchedOff) {
  AudioSource* s = Make(1, true);
  s->clip = {};
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  s->clip.resource = &clip;
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  s->SetEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  s->playOnAwake = true;
  s->SetEnabled(true);
  EXPECT_TRUE(s->isPlaying());
}

TEST(AudioSystem, MasterVolumeIsClampedAndTraced) {
  TestWorld w;
  AudioSystem audio;
  w.world.AddSystem(&audio);
  std::vector<double> traced;
  w.world.SetTraceSink([&](std::string_view event, std::span<const TraceField> fields) {
    // A failed ASSERT returns from this lambda, which keeps the lines below from indexing an empty
    // span; the test itself goes on.
    ASSERT_EQ(event, "volume");
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_STREQ(fields[0].first, "value");
    traced.push_back(std::get<double>(fields[0].second));
  });
  w.Step();
  EXPECT_FLOAT_EQ(audio.masterVolume(), 1);
  struct Case {
    float in, kept;
  };
  const Case cases[] = {{0.25f, 0.25f}, {1.5f, 1}, {-2, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {1, 1}};
  for (const Case& c : cases) {
    audio.SetMasterVolume(c.in);
    EXPECT_FLOAT_EQ(audio.masterVolume(), c.kept) << c.in;
  }
  // Every call is traced with the kept value, even when it changes nothing: -2 and NaN each give a
  // 0.
  EXPECT_EQ(traced, (std::vector<double>{0.25, 1, 0, 0, 1}));
  EXPECT_EQ(&AudioSystem::Of(w.world), &audio);
}

TEST(AudioClipRecipe, EnvelopeRisesHoldsAndFalls) {
  AudioClip c;
  c.length = 1;
  c.attack = 0.1f;
  c.release = 0.2f;
  // Halfway up the attack: 0.05 / 0.1 = 0.5. The release starts at 1 - 0.2 = 0.8, so 0.9 is
  // halfway down, and past the clip's length the envelope is 0.
  EXPECT_FLOAT_EQ(c.Envelope(0.05f), 0.5f);
  EXPECT_FLOAT_EQ(c.Envelope(0.5f), 1);
  EXPECT_NEAR(c.Envelope(0.9f), 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(c.Envelope(1.5f), 0);
  c.frequency = 200;
  c.endFrequency = 400;
  EXPECT_FLOAT_EQ(c.FrequencyAt(0.5f), 300);
}

TEST(FxTypes, Registered) {
  TypeRegistry registry;
  RegisterFxTypes(registry);
  for (const char* name : {"ParticleEffect", "AudioClip", "AudioSource"}) EXPECT_NE(registry.Find(name), nullptr);
  EXPECT_NE(registry.Find("ParticleEffect")->FindField("looping"), nullptr);
}

}  // namespace
}  // namespace lh
