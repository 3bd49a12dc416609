#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/fx/MusicTrack.h"

namespace lh {

// Plays a scene's music: one track, looped, on real time (a paused game keeps
// its music; the pause control mutes the output, see AudioSystem). The mixer
// renders the track once and plays it from the start at every Play.
class MusicPlayer : public Component {
 public:
  ResourceRef<MusicTrack> track;
  float volume = 0.5f;     // 0..1, before the master volume
  bool playOnAwake = true;

  // Starts the track from its beginning; without a track, or while switched
  // off, nothing plays.
  void Play();
  void Stop();
  bool isPlaying() const { return isPlaying_; }
  const MusicTrack* playingTrack() const { return isPlaying_ ? playing_ : nullptr; }
  int playCount() const { return playCount_; }  // times Play started the track, for the mixer
  float playbackTime() const { return time_; }  // seconds into the loop

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  static void Describe(TypeBuilder<MusicPlayer>& t);

 private:
  const MusicTrack* playing_ = nullptr;
  bool isPlaying_ = false;
  float time_ = 0;
  int playCount_ = 0;
};

}  // namespace lh
