/*
 * Finds the rectangle and root canvas of a graphic, and fades a copy of its colour by the canvas
 * groups, leaving color unchanged.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace lh {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const { return ui_detail::RootCanvasOf(gameObject()); }

Color Graphic::EffectiveColor() const {
  Color c = color;
  c.a *= GroupAlpha(gameObject());
  return c;
}

}  // namespace lh
