#pragma once

#include <string>

namespace lh {
class Prefs;
}

// Placement mode's progress in the stored settings, read afresh on every
// call (no copy is kept, so a value set by the level menu in another scene
// is always seen):
//   "level"         the index of the level to play (0-based); at or past the
//                   level count once the last level has been won
//   "level" + i     1 when level i is unlocked ("level12" for index 12)
// A key never written reads as 0. Stored under another type (a float where
// an int belongs, from a damaged or hand-edited file) a key also reads as 0.
class PlacementProgress {
 public:
  static constexpr const char* kLevelKey = "level";

  explicit PlacementProgress(lh::Prefs& prefs) : prefs_(prefs) {}

  // The stored "level"; a value below 0 is played as the first level.
  int Level() const;
  // Stores the level the player opens (the level menu).
  void SetLevel(int index);
  // Level 0 is always open; level N >= 1 exactly when its key holds 1.
  bool IsUnlocked(int index) const;
  // A won battle in the level now stored: unlocks the one after it (also
  // past the last level, a key nothing reads) and moves "level" on by one.
  void RecordVictory();

  // "level" followed by index in decimal, no separator, no leading zeros.
  static std::string UnlockKey(int index);

 private:
  static int OneMore(int level);

  lh::Prefs& prefs_;
};
