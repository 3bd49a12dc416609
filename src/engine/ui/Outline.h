#pragma once

#include "common/Color.h"
#include "common/Vec2.h"
#include "engine/core/Reflect.h"

namespace lh {

// A drop shadow behind the graphic on the same object: a copy in effectColor
// moved by effectDistance (canvas units, y up). Switched with the component's
// enabled flag.
class Shadow : public Component {
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vec2 effectDistance{1, -1};
  bool useGraphicAlpha = true;

  void SetEffectDistance(Vec2 d) { effectDistance = d; }

  static void Describe(TypeBuilder<Shadow>& t) {
    t.Name("Shadow");
    t.Field<&Shadow::effectColor>("effectColor");
    t.Field<&Shadow::effectDistance>("effectDistance", NumberRange{-1000, 1000});
    t.Field<&Shadow::useGraphicAlpha>("useGraphicAlpha");
  }
};

// An outline: the shadow copy drawn four times, at (±x, ±y) of effectDistance.
class Outline : public Shadow {
 public:
  static void Describe(TypeBuilder<Outline>& t) {
    t.Inherits<Shadow>();
    t.Name("Outline");
  }
};

}  // namespace lh
