/*
 * Computes where UI rectangles lie and converts points between a rectangle's units, canvas units,
 * screen pixels and the world. SpaceOf and ParentSpace call each other up the hierarchy until they
 * reach a root canvas or the bare screen, then combine offset and scale on the way back down.
 * Nothing is cached, so each query sees the current anchors and scales but costs a climb through
 * the parents. The public methods take the resulting space, map local points to the canvas, and
 * then branch on whether that canvas is in world space.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace lh {
namespace ui_detail {
namespace {

Vec2 ScreenSizeOf(const GameObject& object) {
  const World* world = object.GetWorld();
  const Screen screen = world ? world->screen() : Screen{};
  return Vec2(static_cast<float>(screen.width), static_cast<float>(screen.height));
}

Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

// The rectangle a root canvas lays its children out in.
RectSpace CanvasSpace(const Canvas& canvas, const GameObject& object, Vec2 screenSize) {
  RectSpace space;
  space.canvas = &canvas;
  space.screenSize = screenSize;
  if (canvas.renderMode == CanvasRenderMode::ScreenSpaceOverlay) {
    // The canvas origin is the centre of the screen: 1920x1080 pixels at scale factor 2 give a
    // rectangle from (-480, -270) sized 960x540. Offset 0 and scale 1 are kept, so the root's
    // local units are the canvas units.
    const Vec2 size = screenSize / canvas.scaleFactor();
    space.rect = Rect(-size.x * 0.5f, -size.y * 0.5f, size.x, size.y);
  } else if (const auto* rt = object.GetComponent<RectTransform>()) {
    // Other canvases have no parent rectangle to stretch with, so sizeDelta alone is the size and
    // the anchors are ignored.
    space.rect = Rect(-rt->pivot.x * rt->sizeDelta.x, -rt->pivot.y * rt->sizeDelta.y, rt->sizeDelta.x, rt->sizeDelta.y);
  } else {
    space.rect = Rect(-50, -50, 100, 100);
  }
  return space;
}

// A canvas nested under another one is not a root; it is laid out like an ordinary rectangle of
// the outer canvas.
bool IsRootCanvasObject(const GameObject& object) {
  if (!object.GetComponent<Canvas>()) return false;
  for (const Transform* t = object.transform().Parent(); t; t = t->Parent())
    if (t->gameObject().GetComponent<Canvas>()) return false;
  return true;
}

bool HasOwnSpace(const GameObject& object) {
  return object.GetComponent<RectTransform>() || IsRootCanvasObject(object);
}

}  // namespace

RectSpace ParentSpace(const GameObject& object) {
  // Objects without a rectangle are stepped over, so plain grouping objects do not break the
  // layout chain, and their localScale has no effect on it.
  for (const Transform* t = object.transform().Parent(); t; t = t->Parent())
    if (HasOwnSpace(t->gameObject())) return SpaceOf(t->gameObject());
  RectSpace screen;
  screen.screenSize = ScreenSizeOf(object);
  screen.rect = Rect(0, 0, screen.screenSize.x, screen.screenSize.y);
  return screen;
}

RectSpace SpaceOf(const GameObject& object) {
  if (IsRootCanvasObject(object)) return CanvasSpace(*object.GetComponent<Canvas>(), object, ScreenSizeOf(object));
  const auto* rt = object.GetComponent<RectTransform>();
  RectSpace parent = ParentSpace(object);
  if (!rt) return parent;

  const Rect& pr = parent.rect;
  // Along x, with a parent from -50 to 50, anchors 0 and 1, pivot 0.5, sizeDelta -20 and
  // anchoredPosition 0: the stretch is 100, the size 80, the pivot lands at 0 in the parent, and
  // the rectangle runs from -40 to 40.
  const Vec2 anchorMinPoint = pr.min() + Mul(pr.size(), rt->anchorMin);
  const Vec2 anchorMaxPoint = pr.min() + Mul(pr.size(), rt->anchorMax);
  const Vec2 stretch = anchorMaxPoint - anchorMinPoint;
  const Vec2 size = stretch + rt->sizeDelta;
  const Vec2 pivotInParent = anchorMinPoint + Mul(stretch, rt->pivot) + rt->anchoredPosition;
  const Vec3 s = object.transform().LocalScale();

  RectSpace space;
  space.rect = Rect(-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y);
  // The offset uses only the parent's scale, while the object's own scale enters on the next line.
  // That is what keeps the pivot fixed when the object is scaled.
  space.offset = parent.offset + Mul(parent.scale, pivotInParent);
  space.scale = Mul(parent.scale, Vec2(s.x, s.y));
  space.canvas = parent.canvas;
  space.screenSize = parent.screenSize;
  return space;
}

Canvas* RootCanvasOf(const GameObject& object) {
  Canvas* found = nullptr;
  // Does not stop at the first canvas: each one found higher up replaces the last, leaving the
  // outermost.
  for (const Transform* t = &object.transform(); t; t = t->Parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>()) found = c;
  return found;
}

}  // namespace ui_detail

namespace {

using ui_detail::RectSpace;

Vec2 ToCanvas(const RectSpace& s, Vec2 local) {
  return {s.offset.x + s.scale.x * local.x, s.offset.y + s.scale.y * local.y};
}

bool IsWorldSpace(const RectSpace& s) { return s.canvas && s.canvas->renderMode == CanvasRenderMode::WorldSpace; }

// Canvas units to screen pixels for screen-space canvases (and the screen itself).
Vec2 CanvasToScreen(const RectSpace& s, Vec2 p) {
  if (!s.canvas) return p;
  return s.screenSize * 0.5f + p * s.canvas->scaleFactor();
}

Vec3 CanvasToWorld(const RectSpace& s, Vec2 p) {
  return s.canvas->gameObject().transform().TransformPoint(Vec3(p.x, p.y, 0));
}

// Needs a space with a canvas, so callers test IsWorldSpace first. Empty when the canvas is in no
// world or that world has no UI system.
std::optional<Vec2> Project(const RectSpace& s, Vec2 canvasPoint) {
  const GameObject& canvasObject = s.canvas->gameObject();
  World* world = canvasObject.GetWorld();
  UiSystem* ui = world ? UiSystem::Find(*world) : nullptr;
  if (!ui) return std::nullopt;
  return ui->WorldToScreen(CanvasToWorld(s, canvasPoint));
}

}  // namespace

Rect RectTransform::rect() const { return ui_detail::SpaceOf(gameObject()).rect; }

Rect RectTransform::ScreenRect() const {
  const RectSpace s = ui_detail::SpaceOf(gameObject());
  const Vec2 a = ToCanvas(s, s.rect.min());
  const Vec2 b = ToCanvas(s, s.rect.max());
  if (!IsWorldSpace(s)) {
    const Vec2 sa = CanvasToScreen(s, a);
    const Vec2 sb = CanvasToScreen(s, b);
    // A negative scale or size swaps the corners, so they are sorted to keep width and height
    // non-negative.
    return Rect::MinMax(Vec2(std::min(sa.x, sb.x), std::min(sa.y, sb.y)),
                        Vec2(std::max(sa.x, sb.x), std::max(sa.y, sb.y)));
  }
  // World space: the screen bounds of the projected corners.
  const Vec2 corners[4] = {a, Vec2(a.x, b.y), b, Vec2(b.x, a.y)};
  // All four corners are needed, because a turned or tilted canvas can put any of them at an
  // extreme. The infinite start values let the first corner set both bounds.
  Vec2 lo(INFINITY, INFINITY), hi(-INFINITY, -INFINITY);
  for (Vec2 c : corners) {
    std::optional<Vec2> p = Project(s, c);
    // One corner that cannot be projected makes the whole result an empty rectangle, not a partial
    // bound.
    if (!p) return Rect();
    lo = Vec2(std::min(lo.x, p->x), std::min(lo.y, p->y));
    hi = Vec2(std::max(hi.x, p->x), std::max(hi.y, p->y));
  }
  return Rect::MinMax(lo, hi);
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
  Vec2 local;
  if (!ScreenPointToLocalPoint(screen, local)) return false;
  // A sizeDelta below minus the stretch gives a negative size, and Contains would then reject
  // every point without Normalized.
  return rect().Normalized().Contains(local);
}

bool RectTransform::ScreenPointToLocalPoint(Vec2 screen, Vec2& local) const {
  const RectSpace s = ui_detail::SpaceOf(gameObject());
  if (IsWorldSpace(s)) return false;
  Vec2 p = screen;
  if (s.canvas) p = (screen - s.screenSize * 0.5f) / s.canvas->scaleFactor();
  // A rectangle scaled to zero has no inverse mapping; leaving here avoids the division and keeps
  // local unchanged.
  if (s.scale.x == 0 || s.scale.y == 0) return false;
  local = Vec2((p.x - s.offset.x) / s.scale.x, (p.y - s.offset.y) / s.scale.y);
  return true;
}

Vec2 RectTransform::LocalPointToScreenPoint(Vec2 local) const {
  const RectSpace s = ui_detail::SpaceOf(gameObject());
  const Vec2 p = ToCanvas(s, local);
  // A failed projection reads as (0, 0), which callers cannot tell from the real lower-left corner
  // of the screen.
  if (IsWorldSpace(s)) return Project(s, p).value_or(Vec2());
  return CanvasToScreen(s, p);
}

void RectTransform::SetScreenPosition(Vec2 screen) {
  const RectSpace s = ui_detail::SpaceOf(gameObject());
  if (IsWorldSpace(s) || (s.canvas && &s.canvas->gameObject() == &gameObject())) return;  // a canvas places itself
  Vec2 target = screen;                                                                   // in canvas units
  if (s.canvas) target = (screen - s.screenSize * 0.5f) / s.canvas->scaleFactor();
  const Vec2 now = ToCanvas(s, Vec2());
  // The pivot moves by the parent's scale per unit of anchoredPosition.
  const RectSpace parent = ui_detail::ParentSpace(gameObject());
  // With a parent scale of 2, a pivot 30 canvas units short of the target needs anchoredPosition
  // raised by 15. An axis whose parent scale is 0 cannot move the pivot, so it is left as it is.
  if (parent.scale.x != 0) anchoredPosition.x += (target.x - now.x) / parent.scale.x;
  if (parent.scale.y != 0) anchoredPosition.y += (target.y - now.y) / parent.scale.y;
}

void RectTransform::GetWorldCorners(Vec3 (&corners)[4]) const {
  const RectSpace s = ui_detail::SpaceOf(gameObject());
  const Rect& r = s.rect;
  const Vec2 local[4] = {r.min(), Vec2(r.xMin(), r.yMax()), r.max(), Vec2(r.xMax(), r.yMin())};
  for (int i = 0; i < 4; ++i) {
    const Vec2 p = ToCanvas(s, local[i]);
    if (IsWorldSpace(s)) {
      corners[i] = CanvasToWorld(s, p);
    } else {
      const Vec2 q = CanvasToScreen(s, p);
      corners[i] = Vec3(q.x, q.y, 0);
    }
  }
}

Canvas* RectTransform::canvas() const { return ui_detail::RootCanvasOf(gameObject()); }

}  // namespace lh
