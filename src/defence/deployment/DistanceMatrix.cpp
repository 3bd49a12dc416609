/*
 * Pairs soldiers with destinations greedily. The constructor fills a table of squared distances,
 * and each GetNearestDestination call takes the shortest pair still free and marks both sides, so
 * repeated calls work through the remaining pairs.
 */
#include "defence/deployment/DistanceMatrix.h"

#include <limits>

namespace Game::Scripts {

DistanceMatrix::DistanceMatrix(std::vector<Vec3> fromPositions, std::vector<Vec3> toPositions)
    : from(std::move(fromPositions)),
      to(std::move(toPositions)),
      matrix(from.size() * to.size()),
      occupiedToIndices(to.size(), false),
      occupiedFromIndices(from.size(), false) {
  // Each soldier owns one row of to.size() cells: with 3 destinations, soldier 1 and destination 2
  // meet at cell 1 * 3 + 2 = 5, the place Distance reads.
  for (std::size_t i = 0; i < from.size(); ++i)
    for (std::size_t j = 0; j < to.size(); ++j) matrix[i * to.size() + j] = Vec3::SqrDistance(from[i], to[j]);
}

SoldierDestination DistanceMatrix::GetNearestDestination(const std::vector<int>& soldiersIndices) {
  float best = std::numeric_limits<float>::max();
  int bestSoldier = -1;
  int bestDestination = -1;
  for (int s : soldiersIndices) {
    if (s < 0 || static_cast<std::size_t>(s) >= from.size() || occupiedFromIndices[static_cast<std::size_t>(s)])
      continue;
    for (std::size_t j = 0; j < to.size(); ++j) {
      if (occupiedToIndices[j]) continue;
      float d = Distance(s, static_cast<int>(j));
      if (d < best) {
        best = d;
        bestSoldier = s;
        bestDestination = static_cast<int>(j);
      }
    }
  }
  if (bestSoldier < 0) return SoldierDestination(-1, Vec3());
  occupiedToIndices[static_cast<std::size_t>(bestDestination)] = true;
  occupiedFromIndices[static_cast<std::size_t>(bestSoldier)] = true;
  return SoldierDestination(bestSoldier, to[static_cast<std::size_t>(bestDestination)]);
}

}  // namespace Game::Scripts
