#pragma once

#include "engine/render/RenderTexture.h"
#include "engine/ui/Graphic.h"

namespace lh {

// Shows a texture a camera draws into (the placement screen's map of the
// field from above), stretched over the widget's rectangle and tinted by
// color. Without a texture it is a plain rectangle of its colour. Like every
// graphic it catches the pointer where it is drawn.
class RawImage : public Graphic {
 public:
  ResourceRef<RenderTexture> texture;  // null: nothing to show but the colour

  static void Describe(TypeBuilder<RawImage>& t) {
    t.Inherits<Graphic>();
    t.Name("RawImage");
    t.Field<&RawImage::texture>("texture");
  }
};

}  // namespace lh
