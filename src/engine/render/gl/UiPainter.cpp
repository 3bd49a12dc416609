/*
 * Records 2D shapes, pictures and text into ImGui's background draw list and sends them to OpenGL
 * once a frame. Init creates the ImGui context, the font and the GL back end; until it succeeds,
 * and after Shutdown, ready_ is false and the painting calls return at once. A frame runs Begin,
 * then the painting calls in back-to-front order, then End, which does the GL drawing. Begin
 * stores the screen height that Flip uses to turn the game's y-up coordinates into ImGui's y-down
 * ones.
 */
#include "engine/render/gl/UiPainter.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <cfloat>
#include <cstdint>
#include <cmath>
#include <filesystem>

#include "engine/render/gl/ShaderPrelude.h"
#include "engine/render/gl/TextBreak.h"

namespace lh::gl {
namespace {

ImU32 ToImColor(Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

}  // namespace

UiPainter::~UiPainter() { Shutdown(); }

bool UiPainter::Init(const std::string& fontPath, std::string& error) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written into the working folder
  io.LogFilename = nullptr;
  ImFont* font = nullptr;
  std::error_code ec;
  // The error_code overload makes a failed lookup count as a missing file instead of throwing.
  if (!fontPath.empty() && std::filesystem::exists(fontPath, ec)) {
    font = io.Fonts->AddFontFromFileTTF(fontPath.c_str(), kUiFontPixels);
  }
  if (!font) font = io.Fonts->AddFontDefault();
  font_ = font;
  if (!ImGui_ImplOpenGL3_Init(kUiShaderVersion)) {
    error = "cannot start the UI renderer";
    // ready_ is still false here, so Shutdown would return early and leave the context behind.
    ImGui::DestroyContext();
    return false;
  }
  ready_ = true;
  return true;
}

// The back end goes first because it keeps its state in the ImGui context. Clearing ready_ makes a
// second call, such as the destructor's, harmless.
void UiPainter::Shutdown() {
  if (!ready_) return;
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext();
  ready_ = false;
}

void UiPainter::Begin(int width, int height, float dt) {
  if (!ready_) return;
  height_ = height;
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  // ImGui expects time to advance between frames, so a zero or negative dt becomes a sixtieth of a
  // second.
  io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  // The background list is only reset when ImGui itself draws into it in a
  // frame; we are its only user, so start it afresh every frame or it grows.
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  list->_ResetForNewFrame();
  // Solid shapes sample a white pixel of the font atlas, so with it bound they share draws with
  // the letters.
  list->PushTextureID(io.Fonts->TexID);
  list->PushClipRectFullScreen();
}

void UiPainter::End() {
  if (!ready_) return;
  ImGui::Render();
  const ImDrawData* data = ImGui::GetDrawData();
  drawCalls_ = 0;
  for (int i = 0; i < data->CmdListsCount; ++i) {
    for (const ImDrawCmd& command : data->CmdLists[i]->CmdBuffer)
      if (command.ElemCount > 0 && !command.UserCallback) ++drawCalls_;
  }
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void UiPainter::FillRect(float x, float y, float w, float h, Color color, float rounding) {
  if (!ready_ || color.a <= 0) return;
  // Flipping swaps the edges: on a screen 600 high, y 10 and h 20 give ImGui a top of 570 and a
  // bottom of 590.
  ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(x, Flip(y + h)), ImVec2(x + w, Flip(y)), ToImColor(color),
                                                rounding);
}

void UiPainter::StrokeRect(float x, float y, float w, float h, Color color, float thickness, float rounding) {
  if (!ready_ || color.a <= 0) return;
  ImGui::GetBackgroundDrawList()->AddRect(ImVec2(x, Flip(y + h)), ImVec2(x + w, Flip(y)), ToImColor(color), rounding, 0,
                                          thickness);
}

void UiPainter::FillCircle(float cx, float cy, float radius, Color color) {
  if (!ready_ || color.a <= 0) return;
  ImGui::GetBackgroundDrawList()->AddCircleFilled(ImVec2(cx, Flip(cy)), radius, ToImColor(color), 32);
}

void UiPainter::FillTriangle(float x1, float y1, float x2, float y2, float x3, float y3, Color color) {
  if (!ready_ || color.a <= 0) return;
  ImGui::GetBackgroundDrawList()->AddTriangleFilled(ImVec2(x1, Flip(y1)), ImVec2(x2, Flip(y2)), ImVec2(x3, Flip(y3)),
                                                    ToImColor(color));
}

// Only the texture's name is recorded here; GL samples it in End, so the texture must live until
// then.
void UiPainter::Picture(float x, float y, float w, float h, unsigned texture, Color tint) {
  if (!ready_ || texture == 0 || tint.a <= 0) return;
  // ImGui's first texture coordinate is the top left: the texture's last row
  ImGui::GetBackgroundDrawList()->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture)),
                                           ImVec2(x, Flip(y + h)), ImVec2(x + w, Flip(y)), ImVec2(0, 1), ImVec2(1, 0),
                                           ToImColor(tint));
}

void UiPainter::Text(float x, float y, float w, float h, std::string_view text, float size, Color color,
                     TextAlign align, TextVAlign valign) {
  if (!ready_ || text.empty() || color.a <= 0 || size <= 0) return;
  ImFont* font = static_cast<ImFont*>(font_);
  // Break into lines first (at newlines and, when the box has a width, where
  // the words no longer fit) so that each line is aligned on its own.
  thread_local std::vector<TextLine> lines;
  BreakLines(*font, text, size, w, lines);
  const int count = static_cast<int>(lines.size());
  const float lineHeight = size;
  const float total = lineHeight * static_cast<float>(count);
  float top = Flip(y + h);  // ImGui's y of the box's top edge
  // Three lines of size 20 in a box 100 high total 60, so Middle moves down 20 and Bottom 40. Text
  // taller than the box gives a negative shift and spills out, evenly for Middle and over the top
  // for Bottom.
  if (valign == TextVAlign::Middle) top += (h - total) * 0.5f;
  if (valign == TextVAlign::Bottom) top += h - total;
  const ImU32 colour = ToImColor(color);
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  for (int i = 0; i < count; ++i) {
    float left = x;
    // With w 0 the line is centred on x itself, and Right makes it end at x.
    if (align == TextAlign::Center) left = x + (w - lines[i].width) * 0.5f;
    if (align == TextAlign::Right) left = x + w - lines[i].width;
    // Whole-pixel positions keep the glyphs from blurring between pixels.
    list->AddText(font, size, ImVec2(std::round(left), std::round(top + lineHeight * static_cast<float>(i))), colour,
                  text.data() + lines[i].begin, text.data() + lines[i].end);
  }
}

void UiPainter::PushClip(float x, float y, float w, float h) {
  if (!ready_) return;
  // The last argument intersects with the current clip, so a nested clip can only narrow the outer
  // one.
  ImGui::GetBackgroundDrawList()->PushClipRect(ImVec2(x, Flip(y + h)), ImVec2(x + w, Flip(y)), true);
}

void UiPainter::PopClip() {
  if (!ready_) return;
  ImGui::GetBackgroundDrawList()->PopClipRect();
}

}  // namespace lh::gl
