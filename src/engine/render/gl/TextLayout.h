#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lh::gl {

// The size the UI font is baked at; text of other sizes is scaled from it.
inline constexpr float kUiFontPixels = 48;

// One line of a laid-out text: the bytes it shows and how wide it is drawn.
struct TextLine {
  std::size_t begin = 0, end = 0;  // byte range in the text
  float width = 0;                 // pixels
};

// The UI font's metrics without a GL context: how UiPainter::Text breaks a
// text into lines and how wide each one is drawn, for the layout checks of a
// headless run. Both go through the same line breaking, so what this measures
// is what the window shows.
class TextLayout {
 public:
  TextLayout();
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  // fontPath: a TrueType file; empty or unreadable falls back to ImGui's own font.
  void Load(const std::string& fontPath);
  bool loaded() const { return font_ != nullptr; }

  // The lines of text at size pixels, wrapped at width (0: never wraps). The
  // line height is size.
  void Lines(std::string_view text, float size, float width, std::vector<TextLine>& out) const;

 private:
  void* atlas_ = nullptr;  // ImFontAtlas*
  void* font_ = nullptr;   // ImFont*
};

}  // namespace lh::gl
