#pragma once

#include <vector>

namespace lh {

class World;
class Transform;
class Canvas;
class Camera;
class Shadow;
class WorldRenderer;
class Dropdown;
class Component;

namespace gl {
class UiPainter;
}

// Paints the UI components: screen-space canvases by sorting order, each in
// hierarchy order (later on top), and world-space canvases (health bars)
// projected through the main camera, under the screen-space ones. Images are
// rectangles of colour (with a fill amount), or a named shape ("circle",
// "rounded", "hand", "soldier", "triangle"); a RawImage shows the texture its
// camera drew this frame (through the world renderer); texts use the game's
// font; shadows and outlines are painted first, offset. A widget's own image
// lights up under the mouse and darkens while a press holds it (no hover on a
// touch screen). An open dropdown's list is painted last, over everything, a
// row per option in the dropdown's own letter size.
class UiRenderer {
 public:
  void Draw(gl::UiPainter& painter, const World& world, int width, int height);
  // Where RawImages find their textures' pixels; without one they show their colour only.
  void SetTextures(const WorldRenderer* textures) { textures_ = textures; }

 private:
  // worldCamera: the camera a world-space tree projects through; null for a screen-space tree
  void DrawTree(gl::UiPainter& painter, const Transform& node, const Camera* worldCamera);

  void DrawList(gl::UiPainter& painter, const Dropdown& dropdown);

  const WorldRenderer* textures_ = nullptr;
  const Component* pressed_ = nullptr;  // this frame's pressed and hovered widgets
  const Component* hovered_ = nullptr;
  std::vector<Canvas*> canvases_;  // scratch
  std::vector<Dropdown*> dropdowns_;
  std::vector<Shadow*> shadows_;
};

}  // namespace lh
