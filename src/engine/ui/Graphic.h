#pragma once

#include "common/Color.h"
#include "engine/core/Reflect.h"

namespace lh {

class Canvas;
class RectTransform;

// Something drawn in a UI rectangle (Text, Image). raycastTarget makes it
// catch the pointer: the UI system hit-tests graphics, not rectangles, so a
// widget is clickable where one of its graphics is.
class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
  Canvas* canvas() const;  // the canvas it is drawn on, or null
  // color with its alpha multiplied by the canvas groups above.
  Color EffectiveColor() const;

  static void Describe(TypeBuilder<Graphic>& t) {
    t.Name("Graphic");
    t.Field<&Graphic::color>("color");
    t.Field<&Graphic::raycastTarget>("raycastTarget");
  }
};

}  // namespace lh
