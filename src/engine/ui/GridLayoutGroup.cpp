/*
 * Computes a grid inside the group's rectangle and writes the result into the active children.
 * SetLayout settles the cell counts from the constraint, trims them to what the children fill,
 * aligns that block inside the padding, then places each child. The constructor and destructor
 * keep the shared list behind AllAlive, so creating or destroying a group while looping over that
 * list breaks the loop.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace lh {
namespace {

// Rounds up for positive values: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

std::vector<GridLayoutGroup*>& Alive() {
  static std::vector<GridLayoutGroup*> alive;
  return alive;
}

}  // namespace

GridLayoutGroup::GridLayoutGroup() { Alive().push_back(this); }

GridLayoutGroup::~GridLayoutGroup() { std::erase(Alive(), this); }

const std::vector<GridLayoutGroup*>& GridLayoutGroup::AllAlive() { return Alive(); }

void GridLayoutGroup::SetLayout() {
  const auto* self = GetComponent<RectTransform>();
  if (!self) return;
  std::vector<RectTransform*> children;
  for (Transform* child : transform().Children()) {
    if (!child->gameObject().ActiveSelf()) continue;
    if (auto* rt = child->gameObject().GetComponent<RectTransform>()) children.push_back(rt);
  }
  const int n = static_cast<int>(children.size());
  if (n == 0) return;

  const Rect area = self->rect();
  const float padH = static_cast<float>(padding.left + padding.right);
  const float padV = static_cast<float>(padding.top + padding.bottom);
  // At least 1, because CeilDiv and the index arithmetic below divide by it.
  const int count = std::max(constraintCount, 1);

  int cellsX = 1;
  int cellsY = 1;
  if (constraint == GridConstraint::FixedColumnCount) {
    cellsX = count;
    cellsY = CeilDiv(n, cellsX);
  } else if (constraint == GridConstraint::FixedRowCount) {
    cellsY = count;
    cellsX = CeilDiv(n, cellsY);
  } else {
    auto fit = [](float space, float cell, float gap) {
      const float step = cell + gap;
      if (!(step > 0)) return 1;
      // A row of k cells has k - 1 gaps, so one gap is added to the space: 320 with cells of 100
      // and gaps of 10 gives 330 / 110 = 3. The 0.001 keeps an exact fit from rounding down.
      const float k = std::floor((space + gap + 0.001f) / step);
      return k >= 1 ? static_cast<int>(std::min(k, 1e6f)) : 1;
    };
    cellsX = fit(area.width - padH, cellSize.x, spacing.x);
    cellsY = fit(area.height - padV, cellSize.y, spacing.y);
  }

  int perMainAxis, actualX, actualY;
  if (startAxis == GridAxis::Horizontal) {
    perMainAxis = cellsX;
    // Two children in five columns make a block two wide, so alignment ignores the empty cells.
    actualX = std::clamp(cellsX, 1, n);
    actualY = std::clamp(cellsY, 1, CeilDiv(n, perMainAxis));
  } else {
    perMainAxis = cellsY;
    actualY = std::clamp(cellsY, 1, n);
    actualX = std::clamp(cellsX, 1, CeilDiv(n, perMainAxis));
  }

  const Vec2 required(static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x,
                      static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y);
  const int align = static_cast<int>(childAlignment);
  // The remainder picks the column and the quotient the row: 5 gives alignX 1 and alignY 0.5.
  const float alignX = static_cast<float>(align % 3) * 0.5f;
  const float alignY = static_cast<float>(align / 3) * 0.5f;
  const float startLeft = static_cast<float>(padding.left) + (area.width - padH - required.x) * alignX;
  const float startTop = static_cast<float>(padding.top) + (area.height - padV - required.y) * alignY;

  const int corner = static_cast<int>(startCorner);
  for (int i = 0; i < n; ++i) {
    int x, y;
    if (startAxis == GridAxis::Horizontal) {
      x = i % perMainAxis;
      y = i / perMainAxis;
    } else {
      x = i / perMainAxis;
      y = i % perMainAxis;
    }
    // Odd corners are the right ones, 2 and 3 the lower ones; in three columns x 0 becomes 2.
    if (corner % 2 == 1) x = actualX - 1 - x;
    if (corner / 2 == 1) y = actualY - 1 - y;
    const float left = startLeft + (cellSize.x + spacing.x) * static_cast<float>(x);
    const float top = startTop + (cellSize.y + spacing.y) * static_cast<float>(y);

    RectTransform& c = *children[static_cast<std::size_t>(i)];
    c.anchorMin = Vec2(0, 1);
    c.anchorMax = Vec2(0, 1);
    c.sizeDelta = cellSize;
    // The position is that of the child's pivot, and top counts downwards, hence the minus: left
    // 110, top 0, cells of 100 and a centred pivot give (160, -50).
    c.anchoredPosition = Vec2(left + c.pivot.x * cellSize.x, -(top + (1 - c.pivot.y) * cellSize.y));
  }
}

}  // namespace lh
