/*
 * Checks how a stroke is turned into evenly spaced spawn points. Each table case feeds a new
 * holder a series of stroke points, comparing the count returned by every call and then the whole
 * list of points laid.
 */
#include "defence/deployment/SpawnPointsHolder.h"

#include <gtest/gtest.h>

namespace Game::Scripts {
namespace {

void ExpectPoints(const std::vector<Vec3>& actual, const std::vector<Vec3>& expected) {
  // Fatal, so that the loop below never indexes past a shorter actual list.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(actual[i].x, expected[i].x, 1e-5);
    EXPECT_NEAR(actual[i].y, expected[i].y, 1e-5);
    EXPECT_NEAR(actual[i].z, expected[i].z, 1e-5);
  }
}

TEST(SpawnPointsHolder, SpacesPointsAlongChordsAndCarriesTheRemainder) {
  struct Step {
    Vec3 stroke;
    int limit;
    int added;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<Vec3> points;
  };
  // With spacing 0.5, a move from 0 to 1.25 lays 0.5 and 1.0. Moving on to 1.4 is only 0.4 past
  // the last laid point and adds none; 1.5 completes the spacing and adds one.
  const Case cases[] = {
      {"first point is always taken, even with limit 0", {{{3, 0, 4}, 0, 1}}, {{3, 0, 4}}},
      {"exactly one spacing away", {{{0, 0, 0}, 5, 1}, {{0.5f, 0, 0}, 5, 1}}, {{0, 0, 0}, {0.5f, 0, 0}}},
      {"a long move lays several, the rest carries over",
       {{{0, 0, 0}, 10, 1}, {{1.25f, 0, 0}, 10, 2}, {{1.4f, 0, 0}, 10, 0}, {{1.5f, 0, 0}, 10, 1}},
       {{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {1.5f, 0, 0}}},
      {"the limit caps one call", {{{0, 0, 0}, 10, 1}, {{1.25f, 0, 0}, 1, 1}}, {{0, 0, 0}, {0.5f, 0, 0}}},
      {"no limit left, no point", {{{0, 0, 0}, 10, 1}, {{5, 0, 0}, 0, 0}}, {{0, 0, 0}}},
      {"spacing is measured on the chord to the stroke point",
       {{{0, 0, 0}, 10, 1}, {{0.3f, 0, 0.4f}, 10, 1}},
       {{0, 0, 0}, {0.3f, 0, 0.4f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpawnPointsHolder holder(0.5f);
    for (const Step& s : c.steps) EXPECT_EQ(holder.AddSpawnPointsIfNeed(s.stroke, s.limit), s.added);
    ExpectPoints(holder.SpawnPoints, c.points);
  }
}

TEST(SpawnPointsHolder, ShouldAddAdmitsExactlyOneSpacing) {
  SpawnPointsHolder holder(2);
  holder.SpawnPoints.push_back({0, 0, 0});
  EXPECT_TRUE(holder.ShouldAddSpawnPoint({2, 0, 0}, 1));
  EXPECT_FALSE(holder.ShouldAddSpawnPoint({1.99f, 0, 0}, 1));
  // Distance alone is not enough: 5 exceeds the spacing of 2, but the limit is used up.
  EXPECT_FALSE(holder.ShouldAddSpawnPoint({5, 0, 0}, 0));
}

}  // namespace
}  // namespace Game::Scripts
