#include "engine/fx/AudioClip.h"

#include <algorithm>
#include <cmath>

#include "common/MathUtil.h"

namespace lh {

float AudioClip::Envelope(float t) const {
  if (t < 0 || t > length || length <= 0) return 0;
  float e = 1;
  if (attack > 0 && t < attack) e = std::min(e, t / attack);
  if (release > 0 && t > length - release) e = std::min(e, (length - t) / release);
  return Clamp01(e);
}

float AudioClip::FrequencyAt(float t) const {
  const float f = length > 0 ? LerpUnclamped(frequency, endFrequency, Clamp01(t / length)) : frequency;
  if (vibratoRate <= 0 || vibratoDepth == 0) return f;
  return f * (1 + vibratoDepth * std::sin(2 * kPi * vibratoRate * t));
}

void AudioClip::Describe(TypeBuilder<AudioClip>& t) {
  t.Name("AudioClip");
  t.Field<&AudioClip::length>("length");
  t.Field<&AudioClip::waveform>("waveform");
  t.Field<&AudioClip::frequency>("frequency");
  t.Field<&AudioClip::endFrequency>("endFrequency");
  t.Field<&AudioClip::volume>("volume");
  t.Field<&AudioClip::attack>("attack");
  t.Field<&AudioClip::release>("release");
  t.Field<&AudioClip::vibratoRate>("vibratoRate");
  t.Field<&AudioClip::vibratoDepth>("vibratoDepth");
}

}  // namespace lh
