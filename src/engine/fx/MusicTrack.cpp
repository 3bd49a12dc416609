/*
 * Measures a looping piece in beats, turns pitches into frequencies and registers the fields of
 * notes, parts and tracks. Problems compares each part's sum of beats with LoopBeats, the largest
 * such sum, and reports a part that differs with both lengths written by FormatBeats.
 */
#include "engine/fx/MusicTrack.h"

#include <algorithm>
#include <cmath>

namespace lh {

void MusicNote::Describe(TypeBuilder<MusicNote>& t) {
  t.Name("MusicNote");
  t.Field<&MusicNote::pitch>("pitch", NumberRange{0, 127});
  t.Field<&MusicNote::beats>("beats", NumberRange{0, 64}, kPositive);
}

float MusicPart::Beats() const {
  float beats = 0;
  for (const MusicNote& n : notes) beats += n.beats;
  return beats;
}

void MusicPart::Describe(TypeBuilder<MusicPart>& t) {
  t.Name("MusicPart");
  t.Field<&MusicPart::instrument>("instrument", kRequired);
  t.Field<&MusicPart::volume>("volume", NumberRange{0, 1});
  t.Field<&MusicPart::notes>("notes", kRequired | kNonEmpty);
}

// With no parts this is 0, which makes LoopSeconds 0 as well.
float MusicTrack::LoopBeats() const {
  float beats = 0;
  for (const MusicPart& p : parts) beats = std::max(beats, p.Beats());
  return beats;
}

// Twelve semitones double the frequency: 69 gives 440 Hz, 81 gives 880 and 57 gives 220. Pitch 0
// gives about 8.18 Hz here, not silence, so the caller has to handle rests.
float MusicTrack::PitchFrequency(int pitch) { return 440.0f * std::pow(2.0f, static_cast<float>(pitch - 69) / 12.0f); }

std::vector<std::string> MusicTrack::Problems() const {
  std::vector<std::string> problems;
  const float loop = LoopBeats();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const float beats = parts[i].Beats();
    // A shorter part would fall silent before the loop closes; a quarter of
    // a sixteenth is far below any note written.
    if (std::abs(beats - loop) > 1.0f / 64)
      problems.push_back("/parts/" + std::to_string(i) + "/notes: the part lasts " + FormatBeats(beats) +
                         " beats; the longest part lasts " + FormatBeats(loop));
  }
  return problems;
}

std::string MusicTrack::FormatBeats(float beats) {
  std::string s = std::to_string(beats);
  // to_string writes six decimals, so 15.500000 becomes 15.5 and 16.000000 becomes "16.", which
  // loses its point below. The point stops the trimming, so 100.000000 keeps the zeros of 100.
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

void MusicTrack::Describe(TypeBuilder<MusicTrack>& t) {
  t.Name("MusicTrack");
  t.Field<&MusicTrack::tempo>("tempo", NumberRange{0, 400}, kPositive);
  t.Field<&MusicTrack::parts>("parts", kRequired | kNonEmpty);
}

}  // namespace lh
