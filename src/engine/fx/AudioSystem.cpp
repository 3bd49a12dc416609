/*
 * Keeps the master volume within [0, 1] and ignores NaN.
 */
#include "engine/fx/AudioSystem.h"

#include <cmath>
#include <stdexcept>

#include "common/MathUtil.h"

namespace lh {

AudioSystem& AudioSystem::Of(const World& world) { return world.RequireSystem<AudioSystem>("AudioSystem"); }

void AudioSystem::SetMasterVolume(float volume) {
  if (!std::isnan(volume)) masterVolume_ = Clamp01(volume);
  // Traces the kept value even if the call changed nothing; without a world yet, the trace is
  // skipped.
  if (world_ && world_->Tracing()) world_->Trace("volume", {{"value", static_cast<double>(masterVolume_)}});
}

void AudioSystem::RestoreVolume(float volume) {
  if (!std::isnan(volume)) masterVolume_ = Clamp01(volume);
}

}  // namespace lh
