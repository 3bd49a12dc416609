#pragma once

#include <vector>

#include "common/Vec2.h"
#include "common/Vec3.h"

// The geometry of the player's placement field: G × G cells of 2 × 2 world
// units around a centre C that mirrors the enemy army across the x = 0 plane,
// so the field lies at positive x where pointer placement is accepted.
// Cell index k = r × G + c; rows step along x, columns along z, and cell
// (r, c) is centred at (C.x + 2r − G + 1, C.z + 2c − G + 1). G is even, so
// the centres lie at C plus odd whole numbers.
//
// Pure arithmetic, no scene: the placement controller probes the ground from
// the points given here and owns the grid view and the border objects.
class PlacementGrid {
 public:
  static constexpr float kCellSpacing = 2;      // world units between neighbouring cell centres
  static constexpr float kProbeHeight = 100;    // probes start this far above the centre's height
  static constexpr float kViewPanelSize = 400;  // the grid view's cells are sized for a panel this wide

  // One cube of the dashed border: where its downward probe starts and its scale.
  struct BorderPost {
    Vec3 probeOrigin;
    Vec3 scale;
  };

  PlacementGrid() = default;
  PlacementGrid(int cellsPerSide, Vec3 center) : cells_(cellsPerSide), center_(center) {}
  // The field of a level: the asset's gridSize is half the cells per side,
  // and the centre is the enemy army's position with x negated.
  static PlacementGrid FromArmy(int assetGridSize, Vec3 armyPosition) {
    return PlacementGrid(2 * assetGridSize, CenterFromArmy(armyPosition));
  }
  static Vec3 CenterFromArmy(Vec3 armyPosition) { return Vec3(-armyPosition.x, armyPosition.y, armyPosition.z); }

  int CellsPerSide() const { return cells_; }  // G
  int CellCount() const { return cells_ * cells_; }
  Vec3 Center() const { return center_; }

  // The centre of cell index at the centre's height; meaningful for
  // 0 <= index < CellCount().
  Vec3 CellCenter(int index) const;
  // Where the downward probe that finds cell index's ground point starts.
  Vec3 ProbeOrigin(int index) const { return CellCenter(index) + Vec3(0, kProbeHeight, 0); }

  // The index of the cell at a position. Exact at cell centres and at points
  // whose x and z round to the same odd numbers as a centre (so snap first);
  // a point that rounds to an even coordinate, between two rows or columns,
  // or one outside the field may name a wrong cell or none (below 0 or past
  // the last), so callers snap, test Contains and check the range.
  int PositionToGridIndex(Vec3 position) const;
  // The bounds test: C.x − G <= x <= C.x + G and the same for z, edges
  // inside, y ignored. (With grid mode off the controller accepts any point.)
  bool Contains(Vec3 position) const;

  // Snaps x and z to the nearest odd whole number (halves to the even
  // neighbour of (v − 1) / 2); y is carried through. The results are cell
  // centres exactly when C.x and C.z are even whole numbers.
  static Vec3 Snap(Vec3 position);
  // v rounded to the nearest whole number, halves to the even neighbour.
  static float RoundHalfToEven(float v);

  // The grid view's layout: cells of 400 / G units and the spacing that
  // leaves room for the arrow beside them.
  Vec2 ViewCellSize() const;
  Vec2 ViewSpacing() const;

  // The dashed border's cubes, one every 2 units along the perimeter of the
  // field, row by row from (−G, −G): corners small cubes, dashes along the
  // edge they lie on. (G + 1) × 4 − 4 posts.
  std::vector<BorderPost> BorderPosts() const;

 private:
  int cells_ = 0;  // G, even
  Vec3 center_;    // C
};
