/*
 * Pins how DistanceMatrix hands out pairs: each GetNearestDestination call returns the closest
 * pair still free among the candidates, and that pair's soldier and point are then both used up.
 */
#include "defence/deployment/DistanceMatrix.h"

#include <gtest/gtest.h>

namespace Game::Scripts {
namespace {

TEST(DistanceMatrix, GreedyPairsTakeTheGloballyClosestFirst) {
  struct Case {
    const char* name;
    std::vector<Vec3> soldiers;
    std::vector<Vec3> points;
    std::vector<int> candidates;
    std::vector<int> expectedSoldiers;  // in hand-out order
    std::vector<int> expectedPoints;    // index into points
  };
  // First case in squared distances: A-P 1, B-P 4, B-Q 49, A-Q 100. A-P goes first, which takes P
  // away from B and leaves it Q at 49.
  const Case cases[] = {
      {"A-P shortest: A to P, B to Q even though B-P < B-Q",
       {{0, 0, 0}, {3, 0, 0}}, {{1, 0, 0}, {10, 0, 0}}, {0, 1}, {0, 1}, {0, 1}},
      {"equal distances: the earlier soldier wins", {{-1, 0, 0}, {1, 0, 0}}, {{0, 0, 0}}, {0, 1}, {0}, {0}},
      {"one soldier equidistant from two points: the point made first", {{0, 0, 0}}, {{0, 0, 2}, {0, 0, -2}}, {0}, {0}, {0}},
      {"candidate order decides ties, not the index", {{-1, 0, 0}, {1, 0, 0}}, {{0, 0, 0}}, {1, 0}, {1}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DistanceMatrix matrix(c.soldiers, c.points);
    for (std::size_t k = 0; k < c.expectedSoldiers.size(); ++k) {
      // The same candidate list is passed every round, so the matrix itself has to remember who
      // was already sent.
      SoldierDestination d = matrix.GetNearestDestination(c.candidates);
      EXPECT_EQ(d.soldierId, c.expectedSoldiers[k]);
      const Vec3& p = c.points[static_cast<std::size_t>(c.expectedPoints[k])];
      EXPECT_EQ(d.destination, p);
    }
  }
}

TEST(DistanceMatrix, NoFreePairLeftGivesNoSoldier) {
  DistanceMatrix matrix({{0, 0, 0}}, {{1, 0, 0}, {2, 0, 0}});
  EXPECT_EQ(matrix.GetNearestDestination({0}).soldierId, 0);
  // The point at x = 2 is still free; it is the soldier that has run out.
  EXPECT_EQ(matrix.GetNearestDestination({0}).soldierId, -1);
  EXPECT_EQ(matrix.GetNearestDestination({}).soldierId, -1);
}

TEST(DistanceMatrix, HoldsSquaredDistances) {
  DistanceMatrix matrix({{0, 0, 0}, {1, 1, 1}}, {{3, 0, 4}});
  EXPECT_FLOAT_EQ(matrix.Distance(0, 0), 25);
  EXPECT_FLOAT_EQ(matrix.Distance(1, 0), 4 + 1 + 9);
}

}  // namespace
}  // namespace Game::Scripts
