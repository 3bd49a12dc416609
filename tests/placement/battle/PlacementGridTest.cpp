/*
 * Checks the arithmetic of the player's grid: its place opposite the army, the mapping between
 * cell index and world position, snapping, bounds, view layout and border posts. No asset is
 * loaded and no world is stepped; most tests ask the constant kField, a grid of 6 by 6 cells that
 * are 2 units wide. The parts lean on one another: Snap yields odd coordinates, cell centres are
 * odd when the grid's centre is even, and PositionToGridIndex names the right cell for such
 * points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/MathExpect.h"
#include "placement/battle/PlacementGrid.h"

namespace {

// The field of an army at (−10, 0, 4) with an asset grid size of 3: G = 6,
// C = (10, 0, 4), covering x 4..16 and z −2..10.
const PlacementGrid kField = PlacementGrid::FromArmy(3, Vec3(-10, 0, 4));

// The asset size is doubled, 2 × 3 = 6 cells per side, and the army's x changes sign.
TEST(PlacementGrid, TheFieldMirrorsTheArmyAcrossXZero) {
  EXPECT_EQ(kField.CellsPerSide(), 6);
  EXPECT_EQ(kField.CellCount(), 36);
  EXPECT_EQ(kField.Center(), Vec3(10, 0, 4));
  EXPECT_EQ(PlacementGrid::CenterFromArmy(Vec3(-8, 1.5f, -6)), Vec3(8, 1.5f, -6)) << "y and z are kept";
}

// The index is row × 6 + column. Index 7 is row 1, column 1: x = 10 − 6 + 1 + 2 = 7 and z = 4 − 6
// + 1 + 2 = 1. Index 35 is row 5, column 5: x = 5 + 10 = 15 and z = −1 + 10 = 9.
TEST(PlacementGrid, CellCentresAndIndicesMapBothWays) {
  struct Case {
    int index;
    Vec3 centre;
  };
  // Rows step along x, columns along z.
  const Case cases[] = {
      {0, {5, 0, -1}}, {1, {5, 0, 1}},    {5, {5, 0, 9}},   {6, {7, 0, -1}},
      {7, {7, 0, 1}},  {30, {15, 0, -1}}, {35, {15, 0, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(kField.CellCenter(c.index), c.centre);
    EXPECT_EQ(kField.ProbeOrigin(c.index), c.centre + Vec3(0, 100, 0)) << "probes start 100 above the centre";
    EXPECT_EQ(kField.PositionToGridIndex(c.centre), c.index);
    EXPECT_EQ(kField.PositionToGridIndex(c.centre + Vec3(0, 37, 0)), c.index) << "height does not matter";
  }
  for (int k = 0; k < kField.CellCount(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(kField.PositionToGridIndex(kField.CellCenter(k)), k);
  }
}

TEST(PlacementGrid, PointsInsideACellRoundToItsCentreFirst) {
  struct Case {
    Vec3 point;
    int index;
  };
  // The third point rounds to (15, 9), row 5 and column 5, so 5 × 6 + 5 = 35. In the last, the row
  // is (6 − 5) / 2 = 0.5 and 0.5 × 6 + 0 = 3.
  const Case cases[] = {
      {{5.4f, 0, -1.3f}, 0},  // rounds to (5, −1)
      {{7.2f, 0, 0.6f}, 7},   // rounds to (7, 1)
      {{14.6f, 0, 9.4f}, 35},
      // x 5.5 rounds to the even 6, between rows: the half row, times G, lands
      // on column 3. Only points that round to odd coordinates (snapped ones)
      // name their own cell.
      {{5.5f, 0, -1}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.point));
    EXPECT_EQ(kField.PositionToGridIndex(c.point), c.index);
  }
}

TEST(PlacementGrid, BoundsTestKeepsTheEdgesInside) {
  struct Case {
    Vec3 point;
    bool inside;
  };
  // G serves as the half width in world units, since 6 cells of 2 units are 12 across. nextafter
  // gives the nearest float beyond an edge, which shows that the test has no tolerance.
  const Case cases[] = {
      {{10, 0, 4}, true},
      {{16, 0, 4}, true},   // x = C.x + G
      {{4, 0, 4}, true},    // x = C.x − G
      {{10, 0, 10}, true},  // z = C.z + G
      {{10, 0, -2}, true},  // z = C.z − G
      {{16, 0, 10}, true},  // a corner
      {{std::nextafter(16.0f, 17.0f), 0, 4}, false},
      {{std::nextafter(4.0f, 3.0f), 0, 4}, false},
      {{10, 0, std::nextafter(10.0f, 11.0f)}, false},
      {{10, 0, std::nextafter(-2.0f, -3.0f)}, false},
      {{10, -500, 4}, true},  // y ignored
      {{-10, 0, 4}, false},   // the army's side
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.point));
    EXPECT_EQ(kField.Contains(c.point), c.inside);
  }
}

// Ties do not go one way: a seam between cells falls to the upper cell at 4 and 8 and to the lower
// one at 2 and 6.
TEST(PlacementGrid, SnapGoesToOddWholeNumbersWithHalvesToEven) {
  struct Case {
    float in;
    float out;
  };
  // x' = R((x − 1) / 2) × 2 + 1; (x − 1) / 2 exactly half way between whole numbers at even x.
  const Case cases[] = {
      {5, 5},      {5.9f, 5}, {6.1f, 7}, {7, 7}, {2, 1},  // (2 − 1) / 2 = 0.5 → 0 → 1
      {4, 5},                                             // 1.5 → 2 → 5
      {6, 5},                                             // 2.5 → 2 → 5
      {8, 9},                                             // 3.5 → 4 → 9
      {0, 1},                                             // −0.5 → −0 → 1
      {-2, -3},                                           // −1.5 → −2 → −3
      {-4, -3},                                           // −2.5 → −2 → −3
      {-0.9f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const Vec3 snapped = PlacementGrid::Snap(Vec3(c.in, 2.25f, c.in));
    EXPECT_EQ(snapped.x, c.out);
    EXPECT_EQ(snapped.z, c.out);
    EXPECT_EQ(snapped.y, 2.25f) << "y is carried through";
  }
}

// This rests on the even centre: the first cell centre is 10 − 6 + 1 = 5, odd like the output of
// Snap. With a centre at x 9 it would be 4 and no snapped point could match it, which is why the
// army must stand on even coordinates.
TEST(PlacementGrid, SnappedPointsAreCellCentresOnAnEvenCentre) {
  // Any point of the field snaps onto the centre of the cell it lies in.
  for (float x = 4.1f; x < 16; x += 0.7f)
    for (float z = -1.9f; z < 10; z += 0.7f) {
      SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(z));
      const Vec3 snapped = PlacementGrid::Snap(Vec3(x, 0, z));
      const int k = kField.PositionToGridIndex(snapped);
      ASSERT_GE(k, 0);
      ASSERT_LT(k, kField.CellCount());
      EXPECT_EQ(kField.CellCenter(k), snapped);
    }
}

// std::round would take 2.5 to 3 and −2.5 to −3. A result of −0 for −0.5 passes, since −0 equals 0
// in a float compare.
TEST(PlacementGrid, RoundHalfToEven) {
  struct Case {
    float in;
    float out;
  };
  const Case cases[] = {{0.5f, 0},   {1.5f, 2},    {2.5f, 2},    {-0.5f, 0},  {-1.5f, -2},
                        {-2.5f, -2}, {2.4999f, 2}, {2.5001f, 3}, {-3.2f, -3}, {7, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(PlacementGrid::RoundHalfToEven(c.in), c.out);
  }
}

TEST(PlacementGrid, GridViewLayoutForSixCells) {
  EXPECT_NEAR(kField.ViewCellSize().x, 66.667f, 1e-3f);
  EXPECT_NEAR(kField.ViewCellSize().y, 66.667f, 1e-3f);
  EXPECT_NEAR(kField.ViewSpacing().x, 8.254f, 1e-3f);
  EXPECT_NEAR(kField.ViewSpacing().y, 7.879f, 1e-3f);
}

TEST(PlacementGrid, BorderPostsRunAroundThePerimeterEveryTwoUnits) {
  // A side of 12 units holds 7 posts, corners included. The two edges along x give 2 × (7 − 2) =
  // 10 dashes, the two along z another 10, and the 4 corners make 24.
  const auto posts = kField.BorderPosts();
  ASSERT_EQ(posts.size(), 24u) << "(G + 1) × 4 − 4";
  int corners = 0, alongX = 0, alongZ = 0;
  for (const PlacementGrid::BorderPost& p : posts) {
    SCOPED_TRACE(::testing::PrintToString(p.probeOrigin));
    EXPECT_EQ(p.probeOrigin.y, 100);
    const bool edgeX = p.probeOrigin.x == 4 || p.probeOrigin.x == 16;
    const bool edgeZ = p.probeOrigin.z == -2 || p.probeOrigin.z == 10;
    ASSERT_TRUE(edgeX || edgeZ) << "on the perimeter";
    EXPECT_EQ(std::fmod(p.probeOrigin.x, 2.0f), 0.0f) << "every 2 units";
    EXPECT_EQ(std::fmod(p.probeOrigin.z, 2.0f), 0.0f);
    if (edgeX && edgeZ) {
      ++corners;
      EXPECT_EQ(p.scale, Vec3(0.4f, 0.4f, 0.4f));
    } else if (edgeZ) {
      ++alongX;
      EXPECT_EQ(p.scale, Vec3(0.7f, 0.2f, 0.1f)) << "a dash along the edge at constant z";
    } else {
      ++alongZ;
      EXPECT_EQ(p.scale, Vec3(0.1f, 0.2f, 0.7f));
    }
  }
  EXPECT_EQ(corners, 4);
  EXPECT_EQ(alongX, 10);
  EXPECT_EQ(alongZ, 10);
  // x runs fastest and z moves from row to row, so the second post is 2 further along x.
  EXPECT_EQ(posts.front().probeOrigin, Vec3(4, 100, -2)) << "row by row from (−G, −G)";
  EXPECT_EQ(posts[1].probeOrigin, Vec3(6, 100, -2));
  EXPECT_EQ(posts.back().probeOrigin, Vec3(16, 100, 10));
  // (0 + 1) × 4 − 4 = 0: a grid without cells has no posts, not even one at its centre.
  EXPECT_TRUE(PlacementGrid(0, Vec3()).BorderPosts().empty());
}

}  // namespace
