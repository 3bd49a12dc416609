/*
 * Converts between cell indices and world positions on a square field, and lays out its border and
 * its on-screen view. Indices run along z first and step along x after every G cells. CellCenter
 * and PositionToGridIndex undo each other at cell centres; other points go through Snap and
 * Contains first.
 */
#include "placement/battle/PlacementGrid.h"

#include <cmath>

Vec3 PlacementGrid::CellCenter(int index) const {
  // A default-built grid has no cells; its centre is returned rather than dividing by zero.
  if (cells_ <= 0) return center_;
  const int r = index / cells_;
  // With G = 4 around the origin, index 6 gives r = 1 and c = 2, so x = 2 − 4 + 1 = −1 and z = 4 −
  // 4 + 1 = 1.
  const int c = index - cells_ * r;
  const float g = static_cast<float>(cells_);
  return Vec3(center_.x + kCellSpacing * static_cast<float>(r) - g + 1, center_.y,
              center_.z + kCellSpacing * static_cast<float>(c) - g + 1);
}

int PlacementGrid::PositionToGridIndex(Vec3 position) const {
  const float g = static_cast<float>(cells_);
  const float x = RoundHalfToEven(position.x) - center_.x;
  const float z = RoundHalfToEven(position.z) - center_.z;
  // |1 − G − x'| is twice the row at a cell centre; multiplied by G first, then halved.
  const float row = std::abs(1 - g - x) * g * 0.5f;
  const float column = std::abs(1 - g - z) * 0.5f;
  // For that cell, (−1, 1), the row part is 2 × 4 / 2 = 4 and the column part 4 / 2 = 2, together
  // 6. The absolute value folds points beyond the low edge back in: x = −5 also gives 4.
  return static_cast<int>(std::trunc(row)) + static_cast<int>(std::trunc(column));
}

bool PlacementGrid::Contains(Vec3 position) const {
  const float g = static_cast<float>(cells_);
  return center_.x - g <= position.x && position.x <= center_.x + g && center_.z - g <= position.z &&
         position.z <= center_.z + g;
}

float PlacementGrid::RoundHalfToEven(float v) {
  const float down = std::floor(v);
  const float fraction = v - down;
  if (fraction < 0.5f) return down;
  if (fraction > 0.5f) return down + 1;
  return std::fmod(down, 2.0f) == 0 ? down : down + 1;
}

Vec3 PlacementGrid::Snap(Vec3 position) {
  // Shifting and halving turns odd numbers into whole ones: 2 becomes 0.5, rounds to 0 and returns
  // as 1, while 4 becomes 1.5, rounds to 2 and returns as 5.
  auto odd = [](float v) { return RoundHalfToEven((v - 1) / 2) * 2 + 1; };
  return Vec3(odd(position.x), position.y, odd(position.z));
}

Vec2 PlacementGrid::ViewCellSize() const {
  const float g = static_cast<float>(cells_);
  return Vec2(kViewPanelSize / g, kViewPanelSize / g);
}

Vec2 PlacementGrid::ViewSpacing() const {
  const float g = static_cast<float>(cells_);
  return Vec2(2.6f / (g * 1.05f) * 20, 2.6f / (g * 1.1f) * 20);
}

std::vector<PlacementGrid::BorderPost> PlacementGrid::BorderPosts() const {
  std::vector<BorderPost> posts;
  if (cells_ <= 0) return posts;
  const float g = static_cast<float>(cells_);
  const Vec3 start = center_ + Vec3(-g, kProbeHeight, -g);
  for (int a = 0; a <= cells_; ++a) {
    const bool edgeRow = a == 0 || a == cells_;  // z at the field's edge
    for (int b = 0; b <= cells_; ++b) {
      const bool edgeColumn = b == 0 || b == cells_;  // x at the field's edge
      // Inner points get no post: with G = 2, nine points less the middle one leave 8.
      if (!edgeRow && !edgeColumn) continue;
      const Vec3 origin = start + Vec3(kCellSpacing * static_cast<float>(b), 0, kCellSpacing * static_cast<float>(a));
      Vec3 scale;
      if (edgeRow && edgeColumn)
        scale = Vec3(0.4f, 0.4f, 0.4f);
      else if (edgeRow)
        scale = Vec3(0.7f, 0.2f, 0.1f);  // a dash along x
      else
        scale = Vec3(0.1f, 0.2f, 0.7f);  // a dash along z
      posts.push_back(BorderPost{origin, scale});
    }
  }
  return posts;
}
