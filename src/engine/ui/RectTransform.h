#pragma once

#include "common/Vec2.h"
#include "common/Vec3.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Rect.h"

namespace lh {

class Canvas;
class GameObject;

// The rectangle of a UI object, placed relative to its parent's rectangle.
//
// The anchors are fractions of the parent rectangle (0,0 lower left, 1,1 upper
// right). With both anchors at one point the object has the size sizeDelta;
// with anchors apart it stretches with the parent, sizeDelta being added to
// the stretched size. anchoredPosition is where the pivot sits relative to the
// anchor point (the anchors blended by the pivot). The object's normal
// Transform still counts through its localScale, which scales the rectangle
// about the pivot; its local position and rotation are not used by the UI.
//
// A screen-space canvas covers the screen; its units are pixels divided by the
// canvas scale factor. Objects outside any canvas are laid out against the
// whole screen in pixels. A world-space canvas places its rectangle in the
// world through its object's transform; its screen rectangle needs the UI
// system's projector (see UiSystem::SetWorldToScreen).
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};

  // The rectangle in its own units, relative to the pivot: x = -pivot.x × width.
  Rect rect() const;
  // The rectangle on the screen in pixels (lower-left corner and size).
  Rect ScreenRect() const;
  bool ContainsScreenPoint(Vec2 screen) const;
  // Screen pixels to this rectangle's own units (relative to the pivot);
  // false when there is no such point (a zero scale, a world-space canvas
  // without a projector) and local is then left alone.
  bool ScreenPointToLocalPoint(Vec2 screen, Vec2& local) const;
  Vec2 LocalPointToScreenPoint(Vec2 local) const;

  // The pivot on the screen; setting it moves anchoredPosition.
  Vec2 ScreenPosition() const { return LocalPointToScreenPoint(Vec2()); }
  void SetScreenPosition(Vec2 screen);

  // The four corners lower left, upper left, upper right, lower right: in the
  // world for a world-space canvas, else screen pixels with z 0.
  void GetWorldCorners(Vec3 (&corners)[4]) const;

  // The canvas this rectangle is drawn on (the outermost one above it), or null.
  Canvas* canvas() const;

  static void Describe(TypeBuilder<RectTransform>& t) {
    t.Name("RectTransform");
    t.Field<&RectTransform::anchorMin>("anchorMin");
    t.Field<&RectTransform::anchorMax>("anchorMax");
    t.Field<&RectTransform::pivot>("pivot");
    t.Field<&RectTransform::anchoredPosition>("anchoredPosition", NumberRange{-100000, 100000});
    t.Field<&RectTransform::sizeDelta>("sizeDelta", NumberRange{-100000, 100000});
  }
};

namespace ui_detail {

// A rectangle and the map from its units to its canvas's own units
// (canvasPoint = offset + scale × local), plus the canvas (null: the screen).
struct RectSpace {
  Rect rect;
  Vec2 offset;
  Vec2 scale{1, 1};
  const Canvas* canvas = nullptr;
  Vec2 screenSize;
};

// The space of an object: its own rectangle when it has a RectTransform or is
// a canvas, else the nearest one above it.
RectSpace SpaceOf(const GameObject& object);
// The space object's rectangle is placed in: the nearest object above it with
// a rectangle of its own, else the whole screen in pixels.
RectSpace ParentSpace(const GameObject& object);

// The outermost canvas at or above object, or null.
Canvas* RootCanvasOf(const GameObject& object);

}  // namespace ui_detail

}  // namespace lh
