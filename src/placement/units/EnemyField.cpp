#include "placement/units/EnemyField.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/core/GameObject.h"

namespace {

// Coordinates beyond this (metres) are left to the plain walk: their squares
// stay far from float overflow, and the ring bounds far from rounding trouble.
constexpr float kFarthest = 1e15f;
// Cells per object wanted (about two objects a cell), and the most cells
// along one side.
constexpr double kObjectsPerCell = 4;
constexpr double kMostCellsAlong = 1024;

bool Near(float v) { return std::isfinite(v) && std::fabs(v) <= kFarthest; }

std::size_t SlotOf(const lh::GameObject* o, std::size_t mask) {
  const auto bits = reinterpret_cast<std::uintptr_t>(o) >> 4;  // heap blocks: the low bits say nothing
  return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 17) & mask;
}

}  // namespace

bool EnemyField::Searchable(Vec3 own) { return Near(own.x) && Near(own.y) && Near(own.z); }

void EnemyField::Build(std::span<lh::GameObject* const> enemies) {
  objects_.assign(enemies.begin(), enemies.end());
  const std::size_t n = objects_.size();
  positions_.resize(n);
  bound_ = false;
  usable_ = true;
  double minX = 0, maxX = 0, minZ = 0, maxZ = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec3 p = objects_[i]->transform().Position();
    positions_[i] = p;
    if (!Searchable(p)) usable_ = false;
    if (i == 0 || p.x < minX) minX = p.x;
    if (i == 0 || p.x > maxX) maxX = p.x;
    if (i == 0 || p.z < minZ) minZ = p.z;
    if (i == 0 || p.z > maxZ) maxZ = p.z;
  }
  if (!usable_) return;

  // Square cells of about kObjectsPerCell objects each over the objects' box;
  // a flat box (a line of objects) gets cells along its length.
  const double width = maxX - minX, depth = maxZ - minZ;
  const double count = static_cast<double>(std::max<std::size_t>(n, 1));
  double size = std::sqrt(width * depth * kObjectsPerCell / count);
  size = std::max({size, std::max(width, depth) * kObjectsPerCell / count,
                   std::max(width, depth) / kMostCellsAlong});
  if (!(size > 0)) size = 1;  // every object on one spot
  cellSize_ = size;
  originX_ = minX;
  originZ_ = minZ;
  columns_ = static_cast<int>(width / size) + 1;
  rows_ = static_cast<int>(depth / size) + 1;
  slack_ = size * 1e-4 + (std::fabs(minX) + std::fabs(maxX) + std::fabs(minZ) + std::fabs(maxZ)) * 1e-6;

  const std::size_t cells = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
  // With those sizes there are at most 3n/4 + 1 cells whatever the box's shape,
  // so room for n + 2 from the first build on lets the later passes of a
  // battle (never more enemies than at its start, mostly) build without
  // reaching the heap.
  cellStart_.reserve(n + 2);
  cellLeast_.reserve(n + 2);
  cellOf_.resize(n);
  cellStart_.assign(cells + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<std::uint32_t>(CellZ(positions_[i].z) * columns_ + CellX(positions_[i].x));
    cellOf_[i] = c;
    ++cellStart_[c + 1];
  }
  for (std::size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
  items_.resize(n);
  // Filled in index order, so each cell's objects stay ascending; cellLeast_
  // is the running fill position until RefreshCellLeast.
  std::vector<int>& fill = cellLeast_;
  fill.assign(cells, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t c = cellOf_[i];
    items_[cellStart_[c] + static_cast<std::uint32_t>(fill[c]++)] = static_cast<std::uint32_t>(i);
  }

  index_.assign(std::bit_ceil(std::max<std::size_t>(16, n * 2)), IndexSlot{});
  const std::size_t mask = index_.size() - 1;
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t s = SlotOf(objects_[i], mask);
    while (index_[s].object) s = (s + 1) & mask;
    index_[s] = IndexSlot{objects_[i], static_cast<std::uint32_t>(i)};
  }
}

int EnemyField::CellX(float x) const {
  const double c = std::floor((x - originX_) / cellSize_);
  return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(columns_ - 1)));
}

int EnemyField::CellZ(float z) const {
  const double c = std::floor((z - originZ_) / cellSize_);
  return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(rows_ - 1)));
}

std::uint32_t EnemyField::Nearest(Vec3 own, int limit) const {
  constexpr float kFar = std::numeric_limits<float>::infinity();
  const int* taken = bound_ ? taken_.data() : nullptr;
  float best = kFar;
  std::uint32_t bestIndex = kNone;
  // Nothing whose horizontal distance is above sqrt(cutoff) can be as near as
  // the best so far: a float distance may round below the exact one by a few
  // parts in 10^7, and a cell's edge be off by the slack.
  double cutoff = std::numeric_limits<double>::infinity();
  const auto beyondBest = [&](double across, double along) { return across * across + along * along > cutoff; };
  // How far own lies outside the span [lo, hi], 0 inside it.
  const auto outside = [](double v, double lo, double hi) { return std::max({0.0, lo - v, v - hi}); };
  const auto visit = [&](int column, int row) {
    const std::size_t c = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                          static_cast<std::size_t>(column);
    if (taken && cellLeast_[c] >= limit) return;  // every object of the cell is full
    const double x = originX_ + column * cellSize_, z = originZ_ + row * cellSize_;
    if (beyondBest(outside(own.x, x, x + cellSize_), outside(own.z, z, z + cellSize_))) return;
    for (std::uint32_t k = cellStart_[c], end = cellStart_[c + 1]; k < end; ++k) {
      const std::uint32_t i = items_[k];
      if (taken && taken[i] >= limit) continue;
      const float d = Vec3::Distance(own, positions_[i]);
      // The walk's strict "<" in lookup order, as the lowest index among equals.
      if (d < best || (d == best && d < kFar && i < bestIndex)) {
        best = d;
        bestIndex = i;
        const double reach = best / (1 - 1e-5) + slack_;
        cutoff = reach * reach;
      }
    }
  };

  // How far own is from the grid's span along each axis (0 within it): every
  // cell is at least that far along that axis.
  const double offX = outside(own.x, originX_, originX_ + columns_ * cellSize_);
  const double offZ = outside(own.z, originZ_, originZ_ + rows_ * cellSize_);
  const int homeX = CellX(own.x), homeZ = CellZ(own.z);
  for (int r = 0;; ++r) {
    const int x0 = homeX - r, x1 = homeX + r, z0 = homeZ - r, z1 = homeZ + r;
    const int left = std::max(x0, 0), right = std::min(x1, columns_ - 1);
    for (int z = std::max(z0, 0); z <= std::min(z1, rows_ - 1); ++z) {
      if (z == z0 || z == z1) {
        for (int x = left; x <= right; ++x) visit(x, z);
      } else {
        if (x0 >= 0) visit(x0, z);
        if (x1 < columns_ && x1 != x0) visit(x1, z);
      }
    }
    // Cells not yet visited lie beyond one of the block's sides that has
    // cells beyond it; the nearest such region bounds every distance left
    // (the horizontal distance alone, the height only adds).
    bool more = false, within = false;  // cells left; some of them perhaps as near as the best
    const auto beyond = [&](double across, double along) {
      more = true;
      if (!beyondBest(std::max(across, 0.0), along)) within = true;
    };
    if (x0 > 0) beyond(own.x - (originX_ + x0 * cellSize_), offZ);
    if (x1 < columns_ - 1) beyond(originX_ + (x1 + 1) * cellSize_ - own.x, offZ);
    if (z0 > 0) beyond(own.z - (originZ_ + z0 * cellSize_), offX);
    if (z1 < rows_ - 1) beyond(originZ_ + (z1 + 1) * cellSize_ - own.z, offX);
    if (!more || !within) break;
  }
  return bestIndex;
}

std::uint32_t EnemyField::IndexOf(const lh::GameObject& o) const {
  if (index_.empty()) return kNone;
  const std::size_t mask = index_.size() - 1;
  for (std::size_t s = SlotOf(&o, mask);; s = (s + 1) & mask) {
    if (index_[s].object == &o) return index_[s].index;
    if (!index_[s].object) return kNone;
  }
}

int EnemyField::LeastTaken() const {
  int least = std::numeric_limits<int>::max();
  for (int l : cellLeast_) least = std::min(least, l);
  return least;
}

void EnemyField::Retake(const lh::GameObject& target, int delta) {
  if (!bound_) return;
  const std::uint32_t i = IndexOf(target);
  if (i == kNone) return;
  taken_[i] += delta;
  const std::uint32_t c = cellOf_[i];
  if (delta < 0)
    cellLeast_[c] = std::min(cellLeast_[c], taken_[i]);
  else if (taken_[i] - delta == cellLeast_[c])
    RefreshCellLeast(c);
}

void EnemyField::RefreshCellLeast() {
  cellLeast_.resize(cellStart_.size() - 1);
  for (std::size_t c = 0; c + 1 < cellStart_.size(); ++c) RefreshCellLeast(static_cast<std::uint32_t>(c));
}

void EnemyField::RefreshCellLeast(std::uint32_t cell) {
  int least = std::numeric_limits<int>::max();
  for (std::uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) least = std::min(least, taken_[items_[k]]);
  cellLeast_[cell] = least;
}
