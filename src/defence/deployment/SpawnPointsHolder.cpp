/*
 * Keeps a stroke's spawn points evenly spaced by walking from the last one towards the newest line
 * position.
 */
#include "defence/deployment/SpawnPointsHolder.h"

namespace Game::Scripts {

void SpawnPointsHolder::Describe(lh::TypeBuilder<SpawnPointsHolder>& t) {
  t.Name("SpawnPointsHolder");
  t.State<&SpawnPointsHolder::spawnPointDistance>("spawnPointDistance");
  t.State<&SpawnPointsHolder::spawnPointDistanceSquare>("spawnPointDistanceSquare");
  t.State<&SpawnPointsHolder::SpawnPoints>("SpawnPoints");
}

SpawnPointsHolder::SpawnPointsHolder(float spawnPointDistance)
    : spawnPointDistance(spawnPointDistance), spawnPointDistanceSquare(spawnPointDistance * spawnPointDistance) {
  SpawnPoints.reserve(64);
}

bool SpawnPointsHolder::ShouldAddSpawnPoint(Vec3 linePosition, int pointsToSpawnLimit) const {
  return pointsToSpawnLimit > 0 && Vec3::SqrDistance(SpawnPoints.back(), linePosition) >= spawnPointDistanceSquare;
}

int SpawnPointsHolder::AddSpawnPointsIfNeed(Vec3 linePosition, int pointsToSpawnLimit) {
  // The first point ignores the limit, so the caller must check it.
  if (SpawnPoints.empty()) {
    SpawnPoints.push_back(linePosition);
    return 1;
  }
  if (!ShouldAddSpawnPoint(linePosition, pointsToSpawnLimit)) return 0;
  int added = 0;
  do {
    Vec3 last = SpawnPoints.back();
    float dist = Vec3::Distance(last, linePosition);
    // Interpolates back from the line position. With spacing 0.5, last point 0 and line position
    // 1.2, the factor 0.7 / 1.2 gives 0.5; the next pass gives 1.0, and the remaining 0.2 is too
    // short for another.
    SpawnPoints.push_back(Vec3::LerpUnclamped(linePosition, last, (dist - spawnPointDistance) / dist));
    ++added;
  } while (ShouldAddSpawnPoint(linePosition, pointsToSpawnLimit - added));
  return added;
}

}  // namespace Game::Scripts
