#pragma once

#include <cstdint>

#include "engine/core/Reflect.h"
#include "engine/core/Resource.h"

namespace lh {

// A picture a camera draws into instead of the screen (a camera's
// targetTexture), shown by a RawImage. It holds only the size: the window's
// renderer keeps the pixels, one set per texture, made on the first frame a
// camera draws into it and remade when the size (or the texture limit of the
// graphics settings, which halves the drawn size per step) changes.
class RenderTexture : public Resource {
 public:
  int width = 256;   // pixels, at least 1 when drawn
  int height = 256;  // pixels, at least 1 when drawn

  RenderTexture();

  // Tells textures apart for the renderer's cache: unique for the run, never reused.
  std::uint64_t id() const { return id_; }
  // Width over height, 1 for a texture with no area.
  float aspect() const;

  static void Describe(TypeBuilder<RenderTexture>& t) {
    t.Name("RenderTexture");
    t.Field<&RenderTexture::width>("width", NumberRange{1, 8192});
    t.Field<&RenderTexture::height>("height", NumberRange{1, 8192});
  }

 private:
  std::uint64_t id_;
};

}  // namespace lh
