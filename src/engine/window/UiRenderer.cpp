#include "engine/window/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/gl/UiPainter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace lh {
namespace {

struct Box {
  float x, y, w, h;
};

// The rectangle on screen: screen-space canvases give it directly; world-space
// ones through the camera (the bounding box of the projected corners).
bool ScreenBox(const RectTransform& rt, bool worldSpace, const World& world, Box& out) {
  if (!worldSpace) {
    const Rect r = rt.ScreenRect();
    out = {r.x, r.y, r.width, r.height};
    return true;
  }
  const Camera* camera = Camera::Main(world);
  if (!camera) return false;
  Vec3 corners[4];
  rt.GetWorldCorners(corners);
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const Vec3& c : corners) {
    const Vec3 s = camera->WorldToScreenPoint(c);
    if (s.z <= 0) return false;  // behind the camera
    x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
  }
  out = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

gl::TextAlign AlignOf(TextAnchor a) {
  const int column = static_cast<int>(a) % 3;
  return column == 0 ? gl::TextAlign::Left : column == 1 ? gl::TextAlign::Center : gl::TextAlign::Right;
}

void PaintImage(gl::UiPainter& p, const Image& image, Box b, Color c) {
  if (image.type == ImageType::Filled) {
    const float f = image.FillAmount();
    if (image.fillMethod == FillMethod::Vertical) {
      b.h *= f;
    } else {
      b.w *= f;  // radial fills are drawn as horizontal ones
    }
  }
  if (b.w <= 0 || b.h <= 0) return;
  const std::string& s = image.sprite;
  if (s == "circle") {
    p.FillCircle(b.x + b.w / 2, b.y + b.h / 2, std::min(b.w, b.h) / 2, c);
  } else if (s == "rounded") {
    p.FillRect(b.x, b.y, b.w, b.h, c, std::min(b.w, b.h) * 0.25f);
  } else if (s == "triangle") {
    p.FillTriangle(b.x, b.y, b.x + b.w, b.y, b.x + b.w / 2, b.y + b.h, c);
  } else if (s == "hand") {
    // a pointing hand: palm, finger pointing up, and a cuff
    p.FillRect(b.x + b.w * 0.2f, b.y + b.h * 0.15f, b.w * 0.6f, b.h * 0.45f, c, b.w * 0.15f);
    p.FillRect(b.x + b.w * 0.38f, b.y + b.h * 0.5f, b.w * 0.24f, b.h * 0.5f, c, b.w * 0.12f);
    p.FillRect(b.x + b.w * 0.25f, b.y, b.w * 0.5f, b.h * 0.18f, Color(0.3f, 0.5f, 0.9f, c.a));
  } else {
    p.FillRect(b.x, b.y, b.w, b.h, c);
  }
}

}  // namespace

void UiRenderer::DrawTree(gl::UiPainter& painter, const World& world, const Transform& node, bool worldSpace) {
  const GameObject& object = node.gameObject();
  if (!object.ActiveSelf()) return;
  if (const RectTransform* rt = object.GetComponent<RectTransform>()) {
    Box box{};
    if (ScreenBox(*rt, worldSpace, world, box)) {
      const Image* image = object.GetComponent<Image>();
      const Text* text = object.GetComponent<Text>();
      const Graphic* graphic = image ? static_cast<const Graphic*>(image) : text;
      if (graphic && graphic->Enabled()) {
        const Color c = graphic->EffectiveColor();
        // shadows and outlines underneath
        object.GetComponents<Shadow>(shadows_);
        for (const Shadow* shadow : shadows_) {
          if (!shadow->Enabled()) continue;
          Color sc = shadow->effectColor;
          if (shadow->useGraphicAlpha) sc.a *= c.a;
          const float dx = shadow->effectDistance.x, dy = shadow->effectDistance.y;
          const bool outline = dynamic_cast<const Outline*>(shadow) != nullptr;
          const int copies = outline ? 4 : 1;
          for (int i = 0; i < copies; ++i) {
            const float ox = (i % 2 == 0) ? dx : -dx, oy = (i < 2) ? dy : -dy;
            const Box b{box.x + ox, box.y + oy, box.w, box.h};
            if (image) PaintImage(painter, *image, b, sc);
            if (text)
              painter.Text(b.x, b.y, b.w, b.h, text->text, static_cast<float>(text->fontSize), sc,
                           AlignOf(text->alignment));
          }
        }
        if (image) PaintImage(painter, *image, box, c);
        if (text) {
          const float scale = worldSpace ? 1.0f : (rt->canvas() ? rt->canvas()->scaleFactor() : 1.0f);
          painter.Text(box.x, box.y, box.w, box.h, text->text, static_cast<float>(text->fontSize) * scale, c,
                       AlignOf(text->alignment));
        }
      }
    }
  }
  for (int i = 0; i < node.ChildCount(); ++i) DrawTree(painter, world, *node.GetChild(i), worldSpace);
}

void UiRenderer::Draw(gl::UiPainter& painter, const World& world, int /*width*/, int /*height*/) {
  world.FindObjectsOfType(canvases_);
  std::erase_if(canvases_, [](const Canvas* c) { return !c->IsRootCanvas() || !c->Enabled(); });
  std::stable_sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
    const bool aw = a->renderMode == CanvasRenderMode::WorldSpace, bw = b->renderMode == CanvasRenderMode::WorldSpace;
    if (aw != bw) return aw;  // world-space canvases first, under the HUD
    return a->sortingOrder < b->sortingOrder;
  });
  for (const Canvas* canvas : canvases_) {
    DrawTree(painter, world, canvas->transform(), canvas->renderMode == CanvasRenderMode::WorldSpace);
  }
}

}  // namespace lh
