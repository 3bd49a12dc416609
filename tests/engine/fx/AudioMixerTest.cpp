#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/fx/AudioClip.h"
#include "engine/fx/AudioMixer.h"
#include "engine/fx/AudioSource.h"
#include "engine/fx/AudioSystem.h"
#include "engine/fx/MusicPlayer.h"
#include "engine/fx/MusicTrack.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

using test::TestWorld;
constexpr int kRate = AudioMixer::kRate;

float Rms(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  to = std::min(to, s.size());
  if (to <= from) return 0;
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

// The pitch of a stretch of a clean tone: upward zero crossings per second.
float Pitch(const std::vector<float>& s, std::size_t from, std::size_t to) {
  int crossings = 0;
  std::size_t first = 0, last = 0;
  for (std::size_t i = from + 1; i < to && i < s.size(); ++i)
    if (s[i - 1] < 0 && s[i] >= 0) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  return crossings < 2 ? 0 : static_cast<float>(crossings - 1) * kRate / static_cast<float>(last - first);
}

AudioClip Tone(Waveform w, float length) {
  AudioClip c;
  c.waveform = w;
  c.length = length;
  c.frequency = c.endFrequency = 440;
  c.volume = 1;
  c.attack = 0.001f;
  c.release = 0.001f;
  return c;
}

// A track of one part: its notes as (pitch, beats) pairs.
MusicTrack Track(const AudioClip& instrument, float tempo, std::vector<std::pair<int, float>> notes) {
  MusicTrack t;
  t.tempo = tempo;
  MusicPart part;
  part.instrument.resource = const_cast<AudioClip*>(&instrument);
  for (auto [pitch, beats] : notes) part.notes.push_back({pitch, beats});
  t.parts.push_back(part);
  return t;
}

TEST(MusicTrack, EachNoteSoundsAtItsPitchForItsBeatsAndRestsAreSilent) {
  const AudioClip flute = Tone(Waveform::Sine, 0);  // length 0: notes keep their own length
  // 120 bpm: half a second a beat; A4, a rest, E5 (pitch 76), A3 (57).
  const MusicTrack t = Track(flute, 120, {{69, 1}, {0, 1}, {76, 2}, {57, 1}});
  EXPECT_FLOAT_EQ(t.LoopSeconds(), 2.5f);
  const std::vector<float> s = AudioMixer::Render(t);
  ASSERT_EQ(s.size(), static_cast<std::size_t>(2.5 * kRate));
  struct Case {
    const char* what;
    float from, to, hz;  // seconds; 0 Hz: silence
  };
  for (const Case& c : {Case{"A4", 0.05f, 0.45f, 440}, Case{"rest", 0.52f, 0.98f, 0},
                        Case{"E5", 1.05f, 1.95f, 659.26f}, Case{"A3", 2.05f, 2.45f, 220}}) {
    SCOPED_TRACE(c.what);
    const auto from = static_cast<std::size_t>(c.from * kRate), to = static_cast<std::size_t>(c.to * kRate);
    if (c.hz == 0) {
      EXPECT_EQ(Rms(s, from, to), 0);
    } else {
      EXPECT_NEAR(Pitch(s, from, to), c.hz, c.hz * 0.01f);
      EXPECT_GT(Rms(s, from, to), 0.6f);  // a full sine: 0.707
    }
  }
}

// A clip shorter than the note is a pluck: it sounds for its own length and
// the rest of the beat is silent, whatever the tempo.
TEST(MusicTrack, AShortInstrumentCutsTheNote) {
  const AudioClip pluck = Tone(Waveform::Triangle, 0.1f);
  for (float tempo : {60.0f, 150.0f}) {
    SCOPED_TRACE(tempo);
    const std::vector<float> s = AudioMixer::Render(Track(pluck, tempo, {{69, 1}, {69, 1}}));
    const auto beat = static_cast<std::size_t>(60 / tempo * kRate);
    for (std::size_t start : {std::size_t{0}, beat}) {
      EXPECT_GT(Rms(s, start, start + kRate / 10), 0.3f);
      EXPECT_EQ(Rms(s, start + kRate / 10 + 2, start + beat - 2), 0);
    }
  }
}

TEST(MusicTrack, PartsOfDifferentLengthsAreRefusedWithTheirBeats) {
  const AudioClip flute = Tone(Waveform::Sine, 0);
  MusicTrack t = Track(flute, 100, {{60, 4}, {62, 4}});
  EXPECT_TRUE(t.Problems().empty());
  MusicPart shorter = t.parts[0];
  shorter.notes = {{60, 4}, {62, 3.5f}};
  t.parts.push_back(shorter);
  EXPECT_EQ(t.Problems(), std::vector<std::string>{"/parts/1/notes: the part lasts 7.5 beats; the longest part lasts 8"});
}

// A vibrato swings the pitch by its depth once: 10 % either side of 440 Hz.
TEST(AudioMixer, VibratoSwingsThePitchByItsDepth) {
  AudioClip c = Tone(Waveform::Sine, 1);
  c.vibratoRate = 2;
  c.vibratoDepth = 0.1f;
  const std::vector<float> s = AudioMixer::Synthesize(c);
  // The pitch around the wobble's peak (t = 0.125 s) and trough (0.375 s).
  EXPECT_NEAR(Pitch(s, static_cast<std::size_t>(0.10 * kRate), static_cast<std::size_t>(0.15 * kRate)), 484, 6);
  EXPECT_NEAR(Pitch(s, static_cast<std::size_t>(0.35 * kRate), static_cast<std::size_t>(0.40 * kRate)), 396, 6);
}

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override { w.world.AddSystem(&audio); }

  // The mixer's next `seconds` after following the world.
  std::vector<float> Listen(float seconds) {
    mixer.Follow(w.world);
    std::vector<float> out(static_cast<std::size_t>(seconds * kRate));
    mixer.Mix(out);
    return out;
  }

  MusicPlayer* Music() {
    instrument = Tone(Waveform::Sine, 0);
    instrument.volume = 0.8f;
    track = Track(instrument, 120, {{69, 1}, {72, 1}, {76, 1}, {72, 1}});
    MusicPlayer* m = w.world.CreateObject("Music")->AddComponent<MusicPlayer>();
    m->track.resource = &track;
    m->volume = 0.5f;
    m->Play();
    return m;
  }

  TestWorld w;
  AudioSystem audio;
  AudioMixer mixer;
  AudioClip instrument;
  MusicTrack track;
};

// The music plays at its player's volume times the master volume; volume 0,
// or the pause's mute, is silence, and the mute leaves the volume as set.
TEST_F(MixerTest, MusicFollowsTheMasterVolumeAndTheMute) {
  MusicPlayer* m = Music();
  ASSERT_TRUE(m->isPlaying());
  const float full = Rms(Listen(1));
  EXPECT_NEAR(full, 0.8f * 0.5f * 0.7071f, 0.02f);
  struct Case {
    float volume;
    bool muted;
    float share;
  };
  for (const Case& c : {Case{0.5f, false, 0.5f}, Case{0.25f, false, 0.25f}, Case{0, false, 0}, Case{0.7f, true, 0},
                        Case{1, false, 1}}) {
    SCOPED_TRACE(std::to_string(c.volume) + (c.muted ? " muted" : ""));
    audio.SetMasterVolume(c.volume);
    audio.SetMuted(c.muted);
    // a whole loop (2 s), so every note counts alike
    EXPECT_NEAR(Rms(Listen(2)), full * c.share, 0.01f);
    EXPECT_FLOAT_EQ(audio.masterVolume(), c.volume);
  }
}

TEST_F(MixerTest, MusicLoopsAndStopsWithItsPlayer) {
  MusicPlayer* m = Music();
  // Heard a frame's worth at a time, as the shell mixes it: the track as a
  // whole loop renders it, at the player's volume.
  std::vector<float> first;
  for (int frame = 0; frame < 120; ++frame) {
    const std::vector<float> part = Listen(1.0f / 60);
    first.insert(first.end(), part.begin(), part.end());
  }
  const std::vector<float> whole = AudioMixer::Render(track);
  ASSERT_EQ(first.size(), whole.size());
  for (std::size_t i = 0; i < whole.size(); i += 97) ASSERT_FLOAT_EQ(first[i], whole[i] * 0.5f) << i;
  const std::vector<float> second = Listen(2);
  EXPECT_EQ(first, second) << "the loop is 2 s long";
  m->Stop();
  EXPECT_EQ(Rms(Listen(0.5f)), 0);
  m->Play();
  const std::vector<float> again = Listen(2);
  EXPECT_EQ(again, first) << "Play starts the track from its beginning";
  w.world.Destroy(&m->gameObject());
  w.Step();
  EXPECT_EQ(Rms(Listen(0.5f)), 0);
  EXPECT_EQ(mixer.VoiceCount(), 0u);
}

TEST_F(MixerTest, AClipPlaysOnceFromEachPlayAndLoopsWhenItsSourceLoops) {
  AudioClip beep = Tone(Waveform::Square, 0.1f);
  beep.volume = 0.5f;
  AudioSource* s = w.world.CreateObject("Beep")->AddComponent<AudioSource>();
  s->clip.resource = &beep;
  s->Play();
  const std::vector<float> once = Listen(0.3f);
  EXPECT_NEAR(Rms(once, 0, kRate / 10), 0.5f, 0.02f);
  EXPECT_EQ(Rms(once, kRate / 10, once.size()), 0);
  s->loop = true;
  s->Play();
  const std::vector<float> looped = Listen(0.3f);
  EXPECT_NEAR(Rms(looped, kRate / 5, static_cast<std::size_t>(0.3 * kRate)), 0.5f, 0.02f);
  s->SetEnabled(false);
  EXPECT_EQ(Rms(Listen(0.1f)), 0);
}

TEST_F(MixerTest, LoudSoundsTogetherAreClippedNotWrapped) {
  AudioClip loud = Tone(Waveform::Square, 1);
  for (int i = 0; i < 3; ++i) {
    AudioSource* s = w.world.CreateObject("Loud")->AddComponent<AudioSource>();
    s->clip.resource = &loud;
    s->Play();
  }
  const std::vector<float> out = Listen(0.2f);
  EXPECT_FLOAT_EQ(*std::max_element(out.begin(), out.end()), 1);
  EXPECT_FLOAT_EQ(*std::min_element(out.begin(), out.end()), -1);
}

}  // namespace
}  // namespace lh
