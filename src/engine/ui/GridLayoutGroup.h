#pragma once

#include <vector>

#include "common/Vec2.h"
#include "engine/core/Reflect.h"
#include "engine/ui/TextAnchor.h"

namespace lh {

// Inner margins of a layout group, in canvas units.
struct RectOffset {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;

  static void Describe(TypeBuilder<RectOffset>& t) {
    t.Name("RectOffset");
    t.Field<&RectOffset::left>("left", NumberRange{-100000, 100000});
    t.Field<&RectOffset::right>("right", NumberRange{-100000, 100000});
    t.Field<&RectOffset::top>("top", NumberRange{-100000, 100000});
    t.Field<&RectOffset::bottom>("bottom", NumberRange{-100000, 100000});
  }
};

enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridAxis { Horizontal, Vertical };
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

template <>
struct EnumTraits<GridCorner> {
  static constexpr EnumEntry entries[] = {{"UpperLeft", 0}, {"UpperRight", 1}, {"LowerLeft", 2}, {"LowerRight", 3}};
};
template <>
struct EnumTraits<GridAxis> {
  static constexpr EnumEntry entries[] = {{"Horizontal", 0}, {"Vertical", 1}};
};
template <>
struct EnumTraits<GridConstraint> {
  static constexpr EnumEntry entries[] = {{"Flexible", 0}, {"FixedColumnCount", 1}, {"FixedRowCount", 2}};
};

// Places the active children (those with a RectTransform, in sibling order)
// in cells of cellSize with spacing between them, filling rows (startAxis
// Horizontal) or columns from startCorner. FixedColumnCount and FixedRowCount
// fix the count along one side to constraintCount; Flexible fits as many as
// the group's width (or height) holds. The block of cells is placed inside
// the padding by childAlignment. The children get top-left anchors, the cell
// size and the cell's position; the UI system lays out every group before it
// hit-tests and before it draws, SetLayout does it at once.
class GridLayoutGroup : public Component {
 public:
  RectOffset padding;
  Vec2 cellSize{100, 100};
  Vec2 spacing;
  GridCorner startCorner = GridCorner::UpperLeft;
  GridAxis startAxis = GridAxis::Horizontal;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;

  GridLayoutGroup();
  ~GridLayoutGroup() override;
  GridLayoutGroup(const GridLayoutGroup&) = delete;
  GridLayoutGroup& operator=(const GridLayoutGroup&) = delete;

  void SetLayout();

  // Every GridLayoutGroup that exists, in any world or template or none yet,
  // in no order: the UI system picks its world's from these instead of
  // walking every object of the scene twice a frame.
  static const std::vector<GridLayoutGroup*>& AllAlive();

  static void Describe(TypeBuilder<GridLayoutGroup>& t) {
    t.Name("GridLayoutGroup");
    t.Field<&GridLayoutGroup::padding>("padding");
    t.Field<&GridLayoutGroup::cellSize>("cellSize", NumberRange{0, 100000});
    t.Field<&GridLayoutGroup::spacing>("spacing", NumberRange{-100000, 100000});
    t.Field<&GridLayoutGroup::startCorner>("startCorner");
    t.Field<&GridLayoutGroup::startAxis>("startAxis");
    t.Field<&GridLayoutGroup::childAlignment>("childAlignment");
    t.Field<&GridLayoutGroup::constraint>("constraint");
    t.Field<&GridLayoutGroup::constraintCount>("constraintCount", NumberRange{0, 10000});
  }
};

}  // namespace lh
