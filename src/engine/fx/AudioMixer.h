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
// Clips are synthesised once, at their first play, from their recipes, and
// tracks as far as they have been heard (resources live for the whole run,
// so the caches never go stale).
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
  // A track rendered as it is heard: its notes are added in the order they
  // start, only as far as the mix has reached, so a scene's first frame does
  // not wait for a whole loop of music. Every sample before the start of the
  // next note still to add is final.
  struct TrackRender {
    struct Note {
      std::size_t start;  // sample
      const AudioClip* instrument;
      float seconds, pitchScale, gain;
    };
    std::vector<float> samples;  // one loop
    std::vector<Note> notes;     // by start
    std::size_t next = 0;        // the first note not yet added

    explicit TrackRender(const MusicTrack& track);
    void RenderTo(std::size_t end);  // makes samples [0, end) final
  };

  struct Voice {
    const void* player;  // the AudioSource or MusicPlayer; only compared, never read
    const std::vector<float>* samples;
    TrackRender* track;  // rendered on demand; null for a clip
    std::size_t position;
    int playCount;
    bool loop;
    float volume;
    bool seen;
  };

  void Take(const void* player, int playCount, const std::vector<float>& samples, TrackRender* track, bool loop,
            float volume);
  const std::vector<float>& SamplesOf(const AudioClip& clip);
  TrackRender& RenderOf(const MusicTrack& track);

  std::map<const AudioClip*, std::vector<float>> clips_;
  std::map<const MusicTrack*, TrackRender> tracks_;  // nodes stay put: voices point at them
  std::vector<Voice> voices_;
  float output_ = 1;
  std::vector<AudioSource*> sources_;  // scratch
  std::vector<MusicPlayer*> players_;  // scratch
};

}  // namespace lh
