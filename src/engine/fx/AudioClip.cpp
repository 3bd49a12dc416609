/*
 * Computes a clip's loudness and pitch at a given moment from its few numbers, and describes those
 * fields with their ranges for reflection. The two calculations depend only on the fields and t,
 * and change nothing.
 */
#include "engine/fx/AudioClip.h"

#include <algorithm>
#include <cmath>

#include "common/MathUtil.h"

namespace lh {

float AudioClip::Envelope(float t) const {
  if (t < 0 || t > length || length <= 0) return 0;
  float e = 1;
  // With length 0.2, attack 0.01 and release 0.05, both t = 0.005 and t = 0.175 give 0.5. Where
  // the ramps overlap, the lower one counts.
  if (attack > 0 && t < attack) e = std::min(e, t / attack);
  if (release > 0 && t > length - release) e = std::min(e, (length - t) / release);
  return Clamp01(e);
}

float AudioClip::FrequencyAt(float t) const {
  // A clip without length keeps its start frequency, which avoids a division by zero.
  const float f = length > 0 ? LerpUnclamped(frequency, endFrequency, Clamp01(t / length)) : frequency;
  if (vibratoRate <= 0 || vibratoDepth == 0) return f;
  // A depth of 0.1 around 440 swings between 396 and 484.
  return f * (1 + vibratoDepth * std::sin(2 * kPi * vibratoRate * t));
}

void AudioClip::Describe(TypeBuilder<AudioClip>& t) {
  t.Name("AudioClip");
  t.Field<&AudioClip::length>("length", NumberRange{0, 600});
  t.Field<&AudioClip::waveform>("waveform");
  t.Field<&AudioClip::frequency>("frequency", NumberRange{0, 100000});
  t.Field<&AudioClip::endFrequency>("endFrequency", NumberRange{0, 100000});
  t.Field<&AudioClip::volume>("volume", NumberRange{0, 1});
  t.Field<&AudioClip::attack>("attack", NumberRange{0, 600});
  t.Field<&AudioClip::release>("release", NumberRange{0, 600});
  t.Field<&AudioClip::vibratoRate>("vibratoRate", NumberRange{0, 10000});
  t.Field<&AudioClip::vibratoDepth>("vibratoDepth", NumberRange{0, 1});
}

}  // namespace lh
