/*
 * Measures and breaks text with an ImGui font atlas of its own, making no GL calls. Load must run
 * before Lines gives any lines.
 */
#include "engine/render/gl/TextLayout.h"

#include <imgui.h>

#include <filesystem>

#include "engine/render/gl/TextBreak.h"

namespace lh::gl {

TextLayout::TextLayout() = default;

// atlas_ carries no type, so the cast is what lets the atlas's destructor run. The font belongs to
// the atlas and goes with it.
TextLayout::~TextLayout() { delete static_cast<ImFontAtlas*>(atlas_); }

void TextLayout::Load(const std::string& fontPath) {
  delete static_cast<ImFontAtlas*>(atlas_);
  auto* atlas = new ImFontAtlas();
  atlas_ = atlas;
  ImFont* font = nullptr;
  std::error_code ec;
  if (!fontPath.empty() && std::filesystem::exists(fontPath, ec))
    font = atlas->AddFontFromFileTTF(fontPath.c_str(), kUiFontPixels);
  if (!font) font = atlas->AddFontDefault();
  atlas->Build();  // the glyphs' advances: no texture is uploaded
  font_ = font;
}

void TextLayout::Lines(std::string_view text, float size, float width, std::vector<TextLine>& out) const {
  out.clear();
  if (!font_ || text.empty() || size <= 0) return;
  BreakLines(*static_cast<const ImFont*>(font_), text, size, width, out);
}

}  // namespace lh::gl
