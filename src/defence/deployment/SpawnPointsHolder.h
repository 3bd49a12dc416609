#pragma once

#include <vector>

#include "common/Vec3.h"
#include "engine/core/Reflect.h"

namespace Game::Scripts {

// Turns the points of a drawn stroke into spawn points spaced
// spawnPointDistance apart along chords from the newest spawn point. Owned by
// the soldier spawn manager, which clears SpawnPoints when a stroke ends.
class SpawnPointsHolder {
 public:
  explicit SpawnPointsHolder(float spawnPointDistance);

  // Appends the spawn points a new stroke point calls for, at most
  // pointsToSpawnLimit of them (the first point of a stroke is always taken),
  // and returns how many were appended: the last that many of SpawnPoints.
  int AddSpawnPointsIfNeed(Vec3 linePosition, int pointsToSpawnLimit);

  // True when the limit allows one more and linePosition is at least one
  // spacing from the newest spawn point. SpawnPoints must not be empty.
  bool ShouldAddSpawnPoint(Vec3 linePosition, int pointsToSpawnLimit) const;

  float SpawnPointDistance() const { return spawnPointDistance; }

  std::vector<Vec3> SpawnPoints;  // oldest first; each one spacing from the one before

  static void Describe(lh::TypeBuilder<SpawnPointsHolder>& t);

 private:
  float spawnPointDistance;        // > 0
  float spawnPointDistanceSquare;  // spawnPointDistance²
};

}  // namespace Game::Scripts
