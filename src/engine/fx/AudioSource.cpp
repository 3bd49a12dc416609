/*
 * Keeps track of whether a clip is playing and how far into it playback is; it makes no sound
 * itself. Play latches the clip and rewinds, Update moves the position on by unscaled time until
 * the end wraps or stops it, and disabling the component stops it at once.
 */
#include "engine/fx/AudioSource.h"

#include <cmath>

#include "common/MathUtil.h"
#include "engine/core/World.h"

namespace lh {

void AudioSource::Play() {
  if (!clip || !IsActiveAndEnabled()) return;
  playing_ = clip.Get();
  isPlaying_ = true;
  time_ = 0;
  ++playCount_;
}

void AudioSource::Stop() {
  isPlaying_ = false;
  time_ = 0;
}

void AudioSource::SetVolume(float v) { volume = std::isnan(v) ? volume : Clamp01(v); }

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Update() { Advance(time().unscaledDeltaTime); }

void AudioSource::Advance(float dt) {
  if (!isPlaying_ || !playing_ || dt <= 0) return;
  // A pitch of zero or below holds the position still instead of running backwards.
  time_ += dt * (pitch > 0 ? pitch : 0.0f);
  const float length = playing_->length;
  // Settled before the fmod below, which would give NaN for a length of 0.
  if (length <= 0) {
    isPlaying_ = loop;
    time_ = 0;
    return;
  }
  if (time_ >= length) {
    if (loop) {
      // Keeps the overshoot: 0.5 in a clip of length 0.2 goes on at 0.1.
      time_ = std::fmod(time_, length);
    } else {
      isPlaying_ = false;
      time_ = 0;
    }
  }
}

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
  t.Name("AudioSource");
  t.Field<&AudioSource::clip>("clip");
  t.Field<&AudioSource::volume>("volume", NumberRange{0, 1});
  t.Field<&AudioSource::pitch>("pitch", NumberRange{0, 10});
  t.Field<&AudioSource::loop>("loop");
  t.Field<&AudioSource::playOnAwake>("playOnAwake");
  t.State<&AudioSource::isPlaying_>("isPlaying");
  t.State<&AudioSource::time_>("time");
  t.Method<&AudioSource::Play>("Play");
  t.Method<&AudioSource::Stop>("Stop");
}

}  // namespace lh
