#include "placement/battle/PlacementProgress.h"

#include <algorithm>
#include <limits>

#include "engine/prefs/Prefs.h"

int PlacementProgress::Level() const { return std::max(prefs_.GetInt(kLevelKey, 0), 0); }

void PlacementProgress::SetLevel(int index) { prefs_.SetInt(kLevelKey, index); }

bool PlacementProgress::IsUnlocked(int index) const {
  if (index == 0) return true;
  return index > 0 && prefs_.GetInt(UnlockKey(index), 0) == 1;
}

void PlacementProgress::RecordVictory() {
  // The won level is read before anything is written, and "level" is read
  // again for the step forward: the two keys are written in this order.
  const int won = Level();
  prefs_.SetInt(UnlockKey(OneMore(won)), 1);
  prefs_.SetInt(kLevelKey, OneMore(Level()));
}

// A hand-edited file may hold the largest int: stay there rather than wrap.
int PlacementProgress::OneMore(int level) { return level < std::numeric_limits<int>::max() ? level + 1 : level; }

std::string PlacementProgress::UnlockKey(int index) { return kLevelKey + std::to_string(index); }
