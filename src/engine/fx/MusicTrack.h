#pragma once

#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/core/Resource.h"
#include "engine/fx/AudioClip.h"

namespace lh {

// One note of a part: a pitch held for a number of beats. Pitch 0 is a rest.
struct MusicNote {
  int pitch = 0;     // semitones, 69 = A4 = 440 Hz (MIDI numbering); 0 rests
  float beats = 1;   // > 0; the note's share of the bar, in beats of the track's tempo

  static void Describe(TypeBuilder<MusicNote>& t);
};

// One voice of a piece: its notes one after another, played on an instrument.
// The instrument is a clip recipe: its waveform, loudness, attack, release and
// vibrato shape every note, its two frequencies give the slide a note makes
// (endFrequency / frequency of the note's own pitch), and a clip shorter than
// a note cuts the note at its own length (a pluck, a drum).
struct MusicPart {
  ResourceRef<AudioClip> instrument;
  float volume = 1;  // 0..1, on top of the instrument's own
  std::vector<MusicNote> notes;

  float Beats() const;  // the part's length in beats
  static void Describe(TypeBuilder<MusicPart>& t);
};

// A short piece that loops: its parts play together at one tempo, and every
// part lasts the same number of beats, so the loop closes on the bar. Made
// by scripts/make-music (or written by hand); MusicPlayer plays it.
class MusicTrack : public Resource {
 public:
  float tempo = 100;  // beats per minute
  std::vector<MusicPart> parts;

  float SecondsPerBeat() const { return tempo > 0 ? 60.0f / tempo : 0.0f; }
  float LoopBeats() const;                          // the longest part
  float LoopSeconds() const { return LoopBeats() * SecondsPerBeat(); }
  static float PitchFrequency(int pitch);           // Hz

  std::vector<std::string> Problems() const override;
  static void Describe(TypeBuilder<MusicTrack>& t);

 private:
  static std::string FormatBeats(float beats);  // 15.5, 16
};

}  // namespace lh
