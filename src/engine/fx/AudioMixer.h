#pragma once

#include <cstddef>
#include <map>
#include <span>
#include <vector>

namespace lh {

class World;
class AudioClip;
class AudioSource;
class MusicPlayer;
class MusicTrack;

// The game's mixer, with no device of its own: it follows what the world's
// audio sources and music players play and mixes the next samples of it on
// demand, mono at kRate in [-1, 1]. The desktop and web shell queue its
// output on the sound device (SdlAudio); a headless run writes it to a file
// (--audio-out), so a test can listen to what a player would hear.
//
// Clips and tracks are synthesised once, at their first play, from their
// recipes (resources live for the whole run, so the cache never goes stale).
// A voice starts when a source starts a clip (every Play starts it again),
// follows the source's volume and loop flag while it plays, and ends when the
// source stops, is switched off or goes away.
class AudioMixer {
 public:
  static constexpr int kRate = 44100;

  // Takes in what plays now; once a frame, after the world's step.
  void Follow(const World& world);
  // The next out.size() samples of the voices taken in, scaled by the
  // world's output volume (AudioSystem: master volume, muted while paused)
  // and clamped to [-1, 1].
  void Mix(std::span<float> out);

  std::size_t VoiceCount() const { return voices_.size(); }

  // A clip as mono samples at kRate.
  static std::vector<float> Synthesize(const AudioClip& clip);
  // One loop of a track as mono samples at kRate. A note sounds within its
  // own beats, its release included, so the loop joins without a click.
  static std::vector<float> Render(const MusicTrack& track);

 private:
  struct Voice {
    const void* player;  // the AudioSource or MusicPlayer; only compared, never read
    const std::vector<float>* samples;
    std::size_t position;
    int playCount;
    bool loop;
    float volume;
    bool seen;
  };

  void Take(const void* player, int playCount, const std::vector<float>& samples, bool loop, float volume);
  const std::vector<float>& SamplesOf(const AudioClip& clip);
  const std::vector<float>& SamplesOf(const MusicTrack& track);

  std::map<const void*, std::vector<float>> cache_;  // by clip or track
  std::vector<Voice> voices_;
  float output_ = 1;
  std::vector<AudioSource*> sources_;  // scratch
  std::vector<MusicPlayer*> players_;  // scratch
};

}  // namespace lh
