/*
 * Rewrites chosen rectangles to suit the way a touch screen is held. Awake runs Apply once, and
 * LateUpdate runs it again when ShapeOf differs from applied_. Entries are copied value by value
 * into their targets and the old values are not kept, so a return to Desktop restores nothing.
 */
#include "engine/ui/AspectLayout.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/ui/GridLayoutGroup.h"

namespace lh {

void AspectLayoutEntry::Describe(TypeBuilder<AspectLayoutEntry>& t) {
  t.Name("AspectLayoutEntry");
  t.Field<&AspectLayoutEntry::target>("target");
  t.Field<&AspectLayoutEntry::anchorMin>("anchorMin");
  t.Field<&AspectLayoutEntry::anchorMax>("anchorMax");
  t.Field<&AspectLayoutEntry::pivot>("pivot");
  t.Field<&AspectLayoutEntry::anchoredPosition>("anchoredPosition", NumberRange{-100000, 100000});
  t.Field<&AspectLayoutEntry::sizeDelta>("sizeDelta", NumberRange{-100000, 100000});
  t.Field<&AspectLayoutEntry::scale>("scale", NumberRange{-1000, 1000});
  t.Field<&AspectLayoutEntry::cellSize>("cellSize", NumberRange{0, 100000});
  t.Field<&AspectLayoutEntry::spacing>("spacing", NumberRange{-100000, 100000});
  t.Field<&AspectLayoutEntry::columns>("columns", NumberRange{0, 1000});
}

void AspectLayout::Describe(TypeBuilder<AspectLayout>& t) {
  t.Name("AspectLayout");
  t.Field<&AspectLayout::portrait>("portrait");
  t.Field<&AspectLayout::landscape>("landscape");
  t.State<&AspectLayout::applied_>("applied");
}

AspectLayout::Shape AspectLayout::ShapeOf(const World& world) {
  if (!Application::TouchScreen(world)) return Shape::Desktop;
  const Screen& screen = world.screen();
  // A square screen counts as portrait: 1000 x 1000 passes the test, 1001 x 1000 does not.
  return screen.height >= screen.width ? Shape::Portrait : Shape::Landscape;
}

void AspectLayout::Apply() {
  // Recorded before the early return and the loop, so that LateUpdate finds a match on the next
  // frame instead of applying the same entries again.
  applied_ = ShapeOf(world());
  if (applied_ == Shape::Desktop) return;
  for (const AspectLayoutEntry& e : applied_ == Shape::Portrait ? portrait : landscape) {
    RectTransform* rt = e.target.Get();
    if (!rt) continue;
    rt->anchorMin = e.anchorMin;
    rt->anchorMax = e.anchorMax;
    rt->pivot = e.pivot;
    rt->anchoredPosition = e.anchoredPosition;
    rt->sizeDelta = e.sizeDelta;
    rt->transform().SetLocalScale(e.scale);
    // Without a cell size, spacing and columns are ignored too.
    if (e.cellSize == Vec2()) continue;
    if (GridLayoutGroup* grid = rt->gameObject().GetComponent<GridLayoutGroup>()) {
      grid->cellSize = e.cellSize;
      grid->spacing = e.spacing;
      // With columns 3 the grid becomes a fixed three columns, whatever constraint it had.
      if (e.columns > 0) {
        grid->constraint = GridConstraint::FixedColumnCount;
        grid->constraintCount = e.columns;
      }
    }
  }
}

}  // namespace lh
