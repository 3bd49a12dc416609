#pragma once

#include <vector>

#include "common/Vec3.h"

namespace Game::Scripts {

// One soldier's new destination.
struct SoldierDestination {
  SoldierDestination(int soldierId, Vec3 destination) : soldierId(soldierId), destination(destination) {}

  int soldierId;     // index into the soldier list the matrix was built for
  Vec3 destination;  // the spawn point given to it
};

// Squared distances from every soldier to every destination, and which of
// each were already handed out. Lives for one redirection of the soldiers.
class DistanceMatrix {
 public:
  DistanceMatrix(std::vector<Vec3> from, std::vector<Vec3> to);

  // The closest free (soldier, destination) pair among soldiersIndices, both
  // then marked occupied. Ties go to the earlier soldier in soldiersIndices,
  // then to the lower destination index. With no free pair left the result
  // has soldierId -1 and nothing is marked.
  SoldierDestination GetNearestDestination(const std::vector<int>& soldiersIndices);

  float Distance(int soldier, int destination) const {
    return matrix[static_cast<std::size_t>(soldier) * to.size() + static_cast<std::size_t>(destination)];
  }

 private:
  std::vector<Vec3> from;                 // soldier positions
  std::vector<Vec3> to;                   // destinations
  std::vector<float> matrix;              // row-major: from.size() rows × to.size() columns
  std::vector<bool> occupiedToIndices;    // destinations handed out
  std::vector<bool> occupiedFromIndices;  // soldiers handed a destination
};

}  // namespace Game::Scripts
