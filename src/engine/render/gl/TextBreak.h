#pragma once

// The line breaking shared by the painter and the headless text measure
// (private to the draw layer: it needs ImGui's font).
#include <imgui.h>

#include <cfloat>
#include <string_view>
#include <vector>

#include "engine/render/gl/TextLayout.h"

namespace lh::gl {

// The lines of text at size pixels: at newlines and, when the box has a
// width, where the words no longer fit; trailing spaces are not drawn.
inline void BreakLines(const ImFont& font, std::string_view text, float size, float w, std::vector<TextLine>& out) {
  out.clear();
  const float scale = size / font.FontSize;
  const char* const start = text.data();
  const char* p = start;
  const char* const end = start + text.size();
  while (p < end && out.size() < 32) {
    const char* lineEnd = p;
    while (lineEnd < end && *lineEnd != '\n') ++lineEnd;
    const char* cut = lineEnd;
    if (w > 0) {
      const char* wrap = font.CalcWordWrapPositionA(scale, p, lineEnd, w);
      if (wrap > p && wrap < lineEnd) cut = wrap;
    }
    const char* trimmed = cut;
    while (trimmed > p && trimmed[-1] == ' ') --trimmed;
    out.push_back({static_cast<std::size_t>(p - start), static_cast<std::size_t>(trimmed - start),
                   font.CalcTextSizeA(size, FLT_MAX, 0, p, trimmed).x});
    p = cut;
    while (p < end && *p == ' ') ++p;
    if (p < end && *p == '\n' && cut == lineEnd) ++p;
  }
}

}  // namespace lh::gl
