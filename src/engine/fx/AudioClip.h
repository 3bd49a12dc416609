#pragma once

#include "engine/core/Reflect.h"
#include "engine/core/Resource.h"

namespace lh {

// The basic wave a synthesised clip is made of.
enum class Waveform { Sine, Square, Triangle, Saw, Noise };

template <>
struct EnumTraits<Waveform> {
  static constexpr EnumEntry entries[] = {{"Sine", 0}, {"Square", 1}, {"Triangle", 2}, {"Saw", 3}, {"Noise", 4}};
};

// A sound: the game's sounds are synthesised from a short recipe rather than
// read from recordings. The pitch slides from `frequency` to `endFrequency`
// over the clip; the loudness rises over `attack` seconds, holds, and falls
// away over the last `release` seconds.
class AudioClip : public Resource {
 public:
  float length = 0.2f;  // seconds
  Waveform waveform = Waveform::Square;
  float frequency = 440;     // Hz at the start
  float endFrequency = 440;  // Hz at the end
  float volume = 0.5f;       // 0..1, before the source's and the master volume
  float attack = 0.01f;      // seconds
  float release = 0.05f;     // seconds
  float vibratoRate = 0;     // Hz of a pitch wobble; 0 none
  float vibratoDepth = 0;    // fraction of the frequency the wobble swings by

  // The clip's loudness envelope at t seconds (0 outside the clip).
  float Envelope(float t) const;
  // The clip's frequency at t seconds.
  float FrequencyAt(float t) const;

  static void Describe(TypeBuilder<AudioClip>& t);
};

}  // namespace lh
