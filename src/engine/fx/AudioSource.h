#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/fx/AudioClip.h"

namespace lh {

// Plays one clip at a time on its object: footsteps, sword hits, clicks.
// Sound runs on real time, so it goes on while the game is paused. A clip
// that does not loop stops by itself at its end. Switching the object or the
// component off stops it; switching it on plays again when playOnAwake is set.
// Changing `clip` while playing goes on with the new clip only after Play.
class AudioSource : public Component {
 public:
  ResourceRef<AudioClip> clip;
  float volume = 1;  // 0..1 (SetVolume clamps)
  float pitch = 1;   // playback speed; > 0
  bool loop = false;
  bool playOnAwake = false;

  // Starts the clip from its beginning (also when playing). Without a clip,
  // or while switched off, nothing plays.
  void Play();
  void Stop();
  bool isPlaying() const { return isPlaying_; }
  float playbackTime() const { return time_; }  // seconds into the clip
  const AudioClip* playingClip() const { return isPlaying_ ? playing_ : nullptr; }
  int playCount() const { return playCount_; }  // times Play started a clip, for the mixer and tests
  void SetVolume(float v);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Moves playback on by dt real seconds (Update does this every frame).
  void Advance(float dt);

  static void Describe(TypeBuilder<AudioSource>& t);

 private:
  const AudioClip* playing_ = nullptr;
  bool isPlaying_ = false;
  float time_ = 0;
  int playCount_ = 0;
};

}  // namespace lh
