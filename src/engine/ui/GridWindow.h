#pragma once

#include "common/Vec2.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/PointerEvents.h"

namespace lh {

// A window over a grid of cells too big for its place: on the object of a
// GridLayoutGroup, it shows the block of whole cells that fits inside the
// parent's rectangle (less padding), centred there, and hides every other
// cell (a CanvasGroup on the cell: no alpha, no presses). A drag across the
// cells pans the block by one cell for every cell's pitch the finger travels;
// the block never runs past the grid's first or last row and column. Every
// active child counts as a cell, in the layout's order (rows of
// constraintCount, upper left first).
//
// A hint object, when set, is on exactly while part of the grid is hidden.
//
// It is for touch screens: on a desktop (touchOnly) it switches itself off
// as it wakes, every cell stays shown and drags reach nothing.
class GridWindow : public Component, public IDragHandler, public IPointerUpHandler {
 public:
  RectOffset padding;     // the window: the parent's rectangle less these, in the parent's units
  bool touchOnly = true;  // switched off on a desktop
  Ref<GameObject> hint;   // switched on while some cells are hidden (a "drag for more"); may be null

  // The first column and row of the shown block, and the block's size in cells
  // (all 0 until the layout has placed the cells).
  int firstColumn() const { return firstColumn_; }
  int firstRow() const { return firstRow_; }
  int shownColumns() const { return shownColumns_; }
  int shownRows() const { return shownRows_; }

  void Awake() override;
  // Places the block (the layout has run by then) and shows the cells inside the window.
  void LateUpdate() override { Refresh(); }
  void Refresh();

  void OnDrag(const PointerEventData& data) override;
  void OnPointerUp(const PointerEventData& data) override;

  static void Describe(TypeBuilder<GridWindow>& t);

 private:
  int firstColumn_ = 0;
  int firstRow_ = 0;
  int shownColumns_ = 0;
  int shownRows_ = 0;
  Vec2 pitch_;  // screen pixels from one cell to the next, rightwards and downwards; 0 before the layout
  Vec2 drag_;   // screen pixels dragged and not yet turned into whole cells
};

}  // namespace lh
