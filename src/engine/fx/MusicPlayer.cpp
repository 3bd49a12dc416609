/*
 * Keeps the play state and loop clock of a music track; it produces no samples itself, and the
 * mixer reads its state.
 */
#include "engine/fx/MusicPlayer.h"

#include <cmath>

#include "engine/core/World.h"

namespace lh {

void MusicPlayer::Play() {
  if (!track || !IsActiveAndEnabled()) return;
  playing_ = track.Get();
  isPlaying_ = true;
  time_ = 0;
  // Tells the mixer to restart even when the track is the same.
  ++playCount_;
}

void MusicPlayer::Stop() {
  isPlaying_ = false;
  time_ = 0;
}

void MusicPlayer::OnEnable() {
  if (playOnAwake) Play();
}

void MusicPlayer::OnDisable() { Stop(); }

void MusicPlayer::Update() {
  if (!isPlaying_ || !playing_) return;
  const float loop = playing_->LoopSeconds();
  // At 59.5 seconds of a 60 second loop, a 1 second step gives 0.5; fmod by zero would give NaN.
  time_ = loop > 0 ? std::fmod(time_ + time().unscaledDeltaTime, loop) : 0.0f;
}

void MusicPlayer::Describe(TypeBuilder<MusicPlayer>& t) {
  t.Name("MusicPlayer");
  t.Field<&MusicPlayer::track>("track");
  t.Field<&MusicPlayer::volume>("volume", NumberRange{0, 1});
  t.Field<&MusicPlayer::playOnAwake>("playOnAwake");
  t.State<&MusicPlayer::isPlaying_>("isPlaying");
  t.State<&MusicPlayer::time_>("time");
  t.Method<&MusicPlayer::Play>("Play");
  t.Method<&MusicPlayer::Stop>("Stop");
}

}  // namespace lh
