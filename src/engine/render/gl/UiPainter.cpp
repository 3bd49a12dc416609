#include "engine/render/gl/UiPainter.h"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <cfloat>
#include <filesystem>

namespace lh::gl {
namespace {

ImU32 ToImColor(Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

constexpr float kFontPixels = 48;  // baked size; text of other sizes is scaled from it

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
  if (!fontPath.empty() && std::filesystem::exists(fontPath, ec)) {
    font = io.Fonts->AddFontFromFileTTF(fontPath.c_str(), kFontPixels);
  }
  if (!font) font = io.Fonts->AddFontDefault();
  font_ = font;
  if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
    error = "cannot start the UI renderer";
    ImGui::DestroyContext();
    return false;
  }
  ready_ = true;
  return true;
}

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
  io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  // The background list is only reset when ImGui itself draws into it in a
  // frame; we are its only user, so start it afresh every frame or it grows.
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  list->_ResetForNewFrame();
  list->PushTextureID(io.Fonts->TexID);
  list->PushClipRectFullScreen();
}

void UiPainter::End() {
  if (!ready_) return;
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void UiPainter::FillRect(float x, float y, float w, float h, Color color, float rounding) {
  if (!ready_ || color.a <= 0) return;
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

void UiPainter::Text(float x, float y, float w, float h, std::string_view text, float size, Color color,
                     TextAlign align) {
  if (!ready_ || text.empty() || color.a <= 0 || size <= 0) return;
  ImFont* font = static_cast<ImFont*>(font_);
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  const ImVec2 extent = font->CalcTextSizeA(size, w > 0 ? w : FLT_MAX, w > 0 ? w : 0, begin, end);
  float left = x;
  if (align == TextAlign::Center) left = x + (w - extent.x) * 0.5f;
  if (align == TextAlign::Right) left = x + w - extent.x;
  const float top = Flip(y + h) + (h - extent.y) * 0.5f;
  ImGui::GetBackgroundDrawList()->AddText(font, size, ImVec2(left, top), ToImColor(color), begin, end, w > 0 ? w : 0);
}

void UiPainter::PushClip(float x, float y, float w, float h) {
  if (!ready_) return;
  ImGui::GetBackgroundDrawList()->PushClipRect(ImVec2(x, Flip(y + h)), ImVec2(x + w, Flip(y)), true);
}

void UiPainter::PopClip() {
  if (!ready_) return;
  ImGui::GetBackgroundDrawList()->PopClipRect();
}

}  // namespace lh::gl
