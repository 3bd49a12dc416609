#pragma once

#include <string>
#include <string_view>

#include "common/Color.h"

namespace lh::gl {

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

// Screen-space 2D drawing for the UI, through Dear ImGui's draw lists and its
// OpenGL 3 back end. Coordinates are pixels with the origin at the bottom left
// and y up, like the rest of the game; the painter flips them for ImGui.
// Needs a current GL context.
class UiPainter {
 public:
  UiPainter() = default;
  ~UiPainter();
  UiPainter(const UiPainter&) = delete;
  UiPainter& operator=(const UiPainter&) = delete;

  // fontPath: a TrueType file; empty or unreadable falls back to ImGui's own font.
  bool Init(const std::string& fontPath, std::string& error);
  void Shutdown();

  void Begin(int width, int height, float dt);
  void End();  // draws everything painted since Begin
  // The draws the last End issued: one per run of shapes with one clip and one
  // texture, however many rectangles, circles and letters (health bars included).
  int drawCalls() const { return drawCalls_; }

  void FillRect(float x, float y, float w, float h, Color color, float rounding = 0);
  void StrokeRect(float x, float y, float w, float h, Color color, float thickness, float rounding = 0);
  void FillCircle(float cx, float cy, float radius, Color color);
  void FillTriangle(float x1, float y1, float x2, float y2, float x3, float y3, Color color);
  // A GL texture (rows bottom first, as a framebuffer's) stretched over the
  // box and multiplied by tint.
  void Picture(float x, float y, float w, float h, unsigned texture, Color tint);
  // Text in the box (x, y, w, h) in pixels of height size, wrapped at the box's
  // width (a width of 0 never wraps) and aligned line by line.
  void Text(float x, float y, float w, float h, std::string_view text, float size, Color color, TextAlign align,
            TextVAlign valign = TextVAlign::Middle);
  void PushClip(float x, float y, float w, float h);
  void PopClip();

 private:
  float Flip(float y) const { return static_cast<float>(height_) - y; }

  int height_ = 0;
  int drawCalls_ = 0;
  void* font_ = nullptr;  // ImFont*
  bool ready_ = false;
};

}  // namespace lh::gl
