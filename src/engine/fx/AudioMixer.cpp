/*
 * Turns clip recipes and note lists into float samples and sums them into one mono stream. Follow
 * matches the voice list to what the world reports as playing, and Mix then advances those voices
 * and adds them up. AddVoice does the synthesis for both whole clips and single notes. Voices hold
 * pointers into the two caches, clips_ and tracks_, so an entry must outlive each voice that uses
 * it.
 */
#include "engine/fx/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/core/World.h"
#include "engine/fx/AudioClip.h"
#include "engine/fx/AudioSource.h"
#include "engine/fx/AudioSystem.h"
#include "engine/fx/MusicPlayer.h"
#include "engine/fx/MusicTrack.h"

namespace lh {
namespace {

// Phase counts cycles, so only its fraction picks the point on the wave: 2.25 gives 0.25, where
// Triangle is 0 and Square is 1. The caller owns the noise state, which moves on once per Noise
// sample.
float Wave(Waveform w, double phase, std::uint32_t& noise) {
  const float f = static_cast<float>(phase - std::floor(phase));
  switch (w) {
    case Waveform::Sine:
      return std::sin(2 * std::numbers::pi_v<float> * f);
    case Waveform::Square:
      return f < 0.5f ? 1.0f : -1.0f;
    case Waveform::Triangle:
      return f < 0.5f ? 4 * f - 1 : 3 - 4 * f;
    case Waveform::Saw:
      return 2 * f - 1;
    case Waveform::Noise:
      // Unsigned overflow wraps, which keeps the sequence going; the top 24 bits divided by 2^23,
      // less 1, land in [-1, 1).
      noise = noise * 1664525u + 1013904223u;
      return static_cast<float>(noise >> 8) / static_cast<float>(1u << 23) - 1.0f;
  }
  return 0;
}

// Adds `recipe` sounded for `seconds`, with its pitch scaled by `pitchScale`
// and its loudness by `gain`, into out from sample `start` on (what would
// fall past its end is dropped).
void AddVoice(const AudioClip& recipe, float seconds, float pitchScale, float gain, std::size_t start,
              std::vector<float>& out) {
  if (out.empty() || seconds <= 0) return;
  // The envelope is the recipe's over the note's own length.
  AudioClip shape = recipe;
  shape.length = seconds;
  const int count = static_cast<int>(seconds * AudioMixer::kRate);
  double phase = 0;
  // A fixed seed makes a noise clip come out the same at each synthesis.
  std::uint32_t noise = 12345;
  for (int i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / AudioMixer::kRate;
    // The slide spans the sounded length; the wobble keeps its own rate.
    float f = (recipe.frequency + (recipe.endFrequency - recipe.frequency) * (t / seconds)) * pitchScale;
    // With depth 0.05, a 440 Hz tone swings between 418 and 462 Hz.
    if (recipe.vibratoRate > 0 && recipe.vibratoDepth != 0)
      f *= 1 + recipe.vibratoDepth * std::sin(2 * std::numbers::pi_v<float> * recipe.vibratoRate * t);
    // Summing the steps, rather than multiplying frequency by time, keeps the wave continuous
    // while the pitch changes.
    phase += static_cast<double>(f) / AudioMixer::kRate;
    const std::size_t at = start + static_cast<std::size_t>(i);
    if (at >= out.size()) break;
    out[at] += gain * recipe.volume * shape.Envelope(t) * Wave(recipe.waveform, phase, noise);
  }
}

}  // namespace

std::vector<float> AudioMixer::Synthesize(const AudioClip& clip) {
  // A negative length must become 0 before the cast to size_t, which would turn it into a huge
  // size.
  const int count = std::max(0, static_cast<int>(clip.length * kRate));
  std::vector<float> samples(static_cast<std::size_t>(count));
  AddVoice(clip, clip.length, 1, 1, 0, samples);
  return samples;
}

AudioMixer::TrackRender::TrackRender(const MusicTrack& track) {
  const float spb = track.SecondsPerBeat();
  samples.resize(static_cast<std::size_t>(std::max(0L, std::lround(track.LoopSeconds() * kRate))));
  for (const MusicPart& part : track.parts) {
    const AudioClip* instrument = part.instrument.Get();
    if (!instrument) continue;
    // Pitch ratios are taken from the recipe's own start frequency.
    const float base = instrument->frequency > 0 ? instrument->frequency : 440.0f;
    double beat = 0;
    // Start samples come from the running beat, so rounding does not build up from note to note.
    // At 0.5 seconds per beat, beat 3 starts at sample 66150.
    for (const MusicNote& note : part.notes) {
      if (note.pitch > 0) {
        float seconds = note.beats * spb;
        if (instrument->length > 0) seconds = std::min(seconds, instrument->length);
        notes.push_back({static_cast<std::size_t>(std::lround(beat * spb * kRate)), instrument, seconds,
                         MusicTrack::PitchFrequency(note.pitch) / base, part.volume});
      }
      // Rests and notes cut short by the instrument's length still take up their full beats.
      beat += note.beats;
    }
  }
  // Parts were appended one after another, but RenderTo stops at the first note starting at or
  // past its end, so it needs them ordered by start.
  std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.start < b.start; });
}

// Adds each due note whole, even where it rings past end. Because next persists, no note is added
// twice, and a smaller end than before does nothing.
void AudioMixer::TrackRender::RenderTo(std::size_t end) {
  for (; next < notes.size() && notes[next].start < end; ++next) {
    const Note& n = notes[next];
    AddVoice(*n.instrument, n.seconds, n.pitchScale, n.gain, n.start, samples);
  }
}

std::vector<float> AudioMixer::Render(const MusicTrack& track) {
  TrackRender r(track);
  r.RenderTo(r.samples.size());
  return std::move(r.samples);
}

const std::vector<float>& AudioMixer::SamplesOf(const AudioClip& clip) {
  auto it = clips_.find(&clip);
  if (it == clips_.end()) it = clips_.emplace(&clip, Synthesize(clip)).first;
  // Map nodes do not move on insertion, so voices can keep this address.
  return it->second;
}

AudioMixer::TrackRender& AudioMixer::RenderOf(const MusicTrack& track) {
  auto it = tracks_.find(&track);
  if (it == tracks_.end()) it = tracks_.emplace(&track, TrackRender(track)).first;
  return it->second;
}

// An unchanged playCount means the same play, so the voice keeps its position and takes only the
// new volume and loop flag. A changed count replaces it with one starting at sample 0, even for
// the same clip.
void AudioMixer::Take(const void* player, int playCount, const std::vector<float>& samples, TrackRender* track,
                      bool loop, float volume) {
  auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.player == player; });
  if (it != voices_.end() && it->playCount == playCount) {
    it->seen = true;
    it->volume = volume;
    it->loop = loop;
    return;
  }
  if (it != voices_.end()) voices_.erase(it);
  voices_.push_back({player, &samples, track, 0, playCount, loop, volume, true});
}

void AudioMixer::Follow(const World& world) {
  const AudioSystem* system = world.GetSystem<AudioSystem>();
  output_ = system ? system->OutputVolume() : 1.0f;
  // Take sets the mark again for players still sounding; voices left unmarked are dropped at the
  // end.
  for (Voice& v : voices_) v.seen = false;
  world.FindObjectsOfType(sources_);
  for (const AudioSource* source : sources_) {
    if (const AudioClip* clip = source->playingClip())
      Take(source, source->playCount(), SamplesOf(*clip), nullptr, source->loop, source->volume);
  }
  world.FindObjectsOfType(players_);
  for (const MusicPlayer* player : players_) {
    if (const MusicTrack* track = player->playingTrack()) {
      TrackRender& r = RenderOf(*track);
      Take(player, player->playCount(), r.samples, &r, true, player->volume);
    }
  }
  // a source that stopped (or was destroyed) silences its voice
  std::erase_if(voices_, [](const Voice& v) { return !v.seen; });
}

void AudioMixer::Mix(std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  for (Voice& v : voices_) {
    const std::vector<float>& s = *v.samples;
    // A looping voice with no samples would wrap to 0 and read past the end.
    if (s.empty()) continue;
    // A voice starts at 0 and moves on, so what it wraps back to is rendered.
    if (v.track) v.track->RenderTo(std::min(s.size(), v.position + out.size()));
    for (float& x : out) {
      if (v.position >= s.size()) {
        // The finished voice stays listed, since removing it here would let the next Follow start
        // it over while its source still reports the same play.
        if (!v.loop) break;
        v.position = 0;
      }
      x += s[v.position++] * v.volume;
    }
  }
  // Scaling comes before the clamp: voices summing to 1.6 at output 0.5 give 0.8, not a clipped
  // 0.5.
  for (float& x : out) x = std::clamp(x * output_, -1.0f, 1.0f);
}

}  // namespace lh
