#pragma once

#include <string>

#include "common/Color.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resource.h"

namespace lh {

// How a surface is drawn: a colour, a shader by name and an optional picture.
// Shaders the renderer knows: "Standard" (lit by the sun and the ambient
// light) and "Unlit/UnlitAlphaWithFade" (unlit, transparent by its alpha).
class Material : public Resource {
 public:
  static constexpr const char* kStandard = "Standard";
  static constexpr const char* kUnlitAlphaWithFade = "Unlit/UnlitAlphaWithFade";

  Color color = Color::White();
  std::string shader = kStandard;
  std::string texture;

  // Drawn unlit (and always blended by its alpha).
  bool IsUnlit() const { return shader == kUnlitAlphaWithFade; }
  // Blended by alpha over what is behind: the unlit shader, or any colour
  // with an alpha below 1 ("Standard" ones stay lit, without shadows).
  bool IsTransparent() const { return IsUnlit() || color.a < 1; }

  static void Describe(TypeBuilder<Material>& t);
};

}  // namespace lh
