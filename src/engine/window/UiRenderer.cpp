#include "engine/window/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/gl/UiPainter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/platform/Application.h"
#include "engine/window/WorldRenderer.h"

namespace lh {
namespace {

struct Box {
  float x, y, w, h;
};

// The rectangle on screen: screen-space canvases give it directly; world-space
// ones through the camera (the bounding box of the projected corners); a null
// camera marks the tree as screen space.
bool ScreenBox(const RectTransform& rt, const Camera* camera, Box& out) {
  if (!camera) {
    const Rect r = rt.ScreenRect();
    out = {r.x, r.y, r.width, r.height};
    return true;
  }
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

gl::TextVAlign VAlignOf(TextAnchor a) {
  const int row = static_cast<int>(a) / 3;
  return row == 0 ? gl::TextVAlign::Top : row == 1 ? gl::TextVAlign::Middle : gl::TextVAlign::Bottom;
}

Color Darker(Color c, float f) { return Color(c.r * f, c.g * f, c.b * f, c.a); }
Color Lighter(Color c, float f) { return Color(c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, c.a); }

// Whether one of the object's own components is the given widget.
bool Holds(const GameObject& object, const Component* widget) {
  if (!widget) return false;
  for (const auto& c : object.Components())
    if (c.get() == widget) return true;
  return false;
}

// The troop icons of placement mode's buttons and grid cells, drawn in the
// centred square of the box: the weapon each troop is known by, in steel and
// wood with the image colour as the team accent. False for any other sprite.
bool PaintTroopIcon(gl::UiPainter& p, const std::string& s, Box b, Color c) {
  const float side = std::min(b.w, b.h);
  const float x = b.x + (b.w - side) / 2, y = b.y + (b.h - side) / 2, u = side / 20;  // a 20 × 20 grid
  const Color steel(0.82f, 0.85f, 0.9f, c.a), wood(0.55f, 0.36f, 0.18f, c.a), line = Darker(c, 0.45f);
  auto rect = [&](float gx, float gy, float gw, float gh, Color colour, float r = 0) {
    p.FillRect(x + gx * u, y + gy * u, gw * u, gh * u, colour, r * u);
  };
  auto tri = [&](float x1, float y1, float x2, float y2, float x3, float y3, Color colour) {
    p.FillTriangle(x + x1 * u, y + y1 * u, x + x2 * u, y + y2 * u, x + x3 * u, y + y3 * u, colour);
  };
  if (s == "sword") {
    rect(8.6f, 6, 2.8f, 11, steel);
    tri(8.6f, 17, 11.4f, 17, 10, 19.5f, steel);
    rect(5, 5, 10, 1.8f, c, 0.6f);
    rect(9.2f, 1.5f, 1.6f, 3.6f, wood);
    p.FillCircle(x + 10 * u, y + 1.4f * u, 1.3f * u, c);
  } else if (s == "shield") {
    rect(3.5f, 1, 13, 18, line, 3);
    rect(4.5f, 2, 11, 16, c, 2.5f);
    rect(9, 2, 2, 16, steel);
    rect(4.5f, 9, 11, 2, steel);
  } else if (s == "spear") {
    rect(9.2f, 0.5f, 1.6f, 15, wood);
    tri(7.5f, 15, 12.5f, 15, 10, 19.8f, steel);
    rect(8, 14, 4, 1.4f, c, 0.5f);
  } else if (s == "hammer") {
    rect(9, 0.5f, 2, 14, wood);
    rect(3.5f, 13, 13, 6, line, 1);
    rect(4.3f, 13.8f, 11.4f, 4.4f, steel, 0.8f);
    rect(8.6f, 13.8f, 2.8f, 4.4f, c);
  } else if (s == "bow") {
    // a stepped arc facing right, its string, and an arrow across it
    const float arc[][2] = {{2, 6}, {1, 4}, {0.5f, 3}, {0.5f, 3}, {1, 4}, {2, 6}};
    for (int i = 0; i < 6; ++i) rect(4 + arc[i][0], 1.5f + i * 3, 2, 3, wood);
    rect(7.6f, 1.5f, 0.6f, 17.5f, steel);
    rect(4.5f, 9.3f, 11.5f, 1.4f, wood);
    tri(16, 8, 16, 12, 19, 10, steel);
    rect(3, 8.5f, 2.2f, 3, c, 0.5f);
  } else {
    return false;
  }
  return true;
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
  const float small = std::min(b.w, b.h);
  if (s == "circle") {
    // a badge: a dark rim around the disc so it reads on any background
    const float r = small / 2, cx = b.x + b.w / 2, cy = b.y + b.h / 2;
    p.FillCircle(cx, cy, r, Darker(c, 0.55f));
    p.FillCircle(cx, cy, r - std::max(2.0f, r * 0.08f), c);
  } else if (s == "rounded") {
    const float rounding = small * 0.25f;
    if (c.a >= 0.9f && small >= 40) {
      // solid panels and buttons stand on a darker base, like a raised key
      const float lip = std::max(3.0f, small * 0.06f);
      p.FillRect(b.x, b.y - lip, b.w, b.h, Darker(c, 0.6f), rounding);
      p.FillRect(b.x, b.y, b.w, b.h, c, rounding);
      p.FillRect(b.x + rounding * 0.5f, b.y + b.h * 0.55f, b.w - rounding, b.h * 0.4f, Color(1, 1, 1, 0.12f * c.a),
                 rounding * 0.8f);
    } else {
      p.FillRect(b.x, b.y, b.w, b.h, c, rounding);
    }
  } else if (s == "triangle") {
    p.FillTriangle(b.x, b.y, b.x + b.w, b.y, b.x + b.w / 2, b.y + b.h, c);
  } else if (s == "soldier") {
    // a little helmeted figure: shoulders and a head
    const Color dark = Darker(c, 0.5f);
    p.FillRect(b.x + b.w * 0.12f, b.y, b.w * 0.76f, b.h * 0.5f, dark, b.w * 0.3f);
    p.FillRect(b.x + b.w * 0.16f, b.y + b.h * 0.03f, b.w * 0.68f, b.h * 0.44f, c, b.w * 0.26f);
    p.FillCircle(b.x + b.w / 2, b.y + b.h * 0.7f, b.w * 0.26f, dark);
    p.FillCircle(b.x + b.w / 2, b.y + b.h * 0.7f, b.w * 0.22f, Color(1.0f, 0.85f, 0.7f, c.a));
    p.FillRect(b.x + b.w * 0.26f, b.y + b.h * 0.74f, b.w * 0.48f, b.h * 0.2f, c, b.w * 0.1f);
  } else if (PaintTroopIcon(p, s, b, c)) {
    // drawn
  } else if (s == "hand") {
    // a pointing hand with a dark outline: palm, finger pointing up, thumb, cuff
    const Color line = Color(0.1f, 0.12f, 0.2f, c.a * 0.9f);
    const float o = std::max(2.0f, b.w * 0.04f);
    struct Part {
      float x, y, w, h, r;
    };
    const Part parts[] = {
        {0.2f, 0.15f, 0.6f, 0.45f, 0.15f},   // palm
        {0.38f, 0.5f, 0.24f, 0.5f, 0.12f},   // finger
        {0.06f, 0.3f, 0.22f, 0.16f, 0.08f},  // thumb
    };
    for (const Part& q : parts)
      p.FillRect(b.x + b.w * q.x - o, b.y + b.h * q.y - o, b.w * q.w + 2 * o, b.h * q.h + 2 * o, line, b.w * q.r + o);
    for (const Part& q : parts) p.FillRect(b.x + b.w * q.x, b.y + b.h * q.y, b.w * q.w, b.h * q.h, c, b.w * q.r);
    p.FillRect(b.x + b.w * 0.22f, b.y - o, b.w * 0.56f, b.h * 0.2f + o, line, o);
    p.FillRect(b.x + b.w * 0.25f, b.y, b.w * 0.5f, b.h * 0.17f, Color(0.25f, 0.5f, 0.95f, c.a));
  } else if (s == "lock") {
    // a padlock: a shackle of three bars over a body with a keyhole
    const Color dark = Darker(c, 0.5f);
    const float bar = b.w * 0.16f;
    p.FillRect(b.x + b.w * 0.18f, b.y + b.h * 0.45f, bar, b.h * 0.4f, dark, bar * 0.4f);
    p.FillRect(b.x + b.w * 0.66f, b.y + b.h * 0.45f, bar, b.h * 0.4f, dark, bar * 0.4f);
    p.FillRect(b.x + b.w * 0.18f, b.y + b.h * 0.84f, b.w * 0.64f, b.h * 0.16f, dark, bar * 0.5f);
    p.FillRect(b.x, b.y, b.w, b.h * 0.56f, c, b.w * 0.12f);
    p.FillCircle(b.x + b.w / 2, b.y + b.h * 0.32f, b.w * 0.1f, dark);
  } else if (s == "home") {
    // a house: a roof over a wall with a door
    const Color dark = Darker(c, 0.55f);
    p.FillTriangle(b.x, b.y + b.h * 0.5f, b.x + b.w, b.y + b.h * 0.5f, b.x + b.w / 2, b.y + b.h, c);
    p.FillRect(b.x + b.w * 0.15f, b.y, b.w * 0.7f, b.h * 0.52f, c);
    p.FillRect(b.x + b.w * 0.4f, b.y, b.w * 0.2f, b.h * 0.32f, dark);
  } else {
    p.FillRect(b.x, b.y, b.w, b.h, c);
  }
}

}  // namespace

void UiRenderer::DrawTree(gl::UiPainter& painter, const Transform& node, const Camera* worldCamera) {
  const GameObject& object = node.gameObject();
  if (!object.ActiveSelf()) return;
  const bool worldSpace = worldCamera != nullptr;
  if (const RectTransform* rt = object.GetComponent<RectTransform>()) {
    Box box{};
    if (ScreenBox(*rt, worldCamera, box)) {
      const Image* image = object.GetComponent<Image>();
      const Text* text = object.GetComponent<Text>();
      const RawImage* raw = object.GetComponent<RawImage>();
      const Graphic* graphic = image ? static_cast<const Graphic*>(image) : text ? static_cast<const Graphic*>(text) : raw;
      // the texture's pixels, once a camera has drawn into it
      const unsigned texture =
          raw && raw->texture && textures_ ? textures_->TextureOf(*raw->texture.Get()) : 0u;
      if (graphic && graphic->Enabled()) {
        Color c = graphic->EffectiveColor();
        // the widget's own image answers the pointer: darker while pressed, lighter under the mouse
        if (image && Holds(object, pressed_))
          c = Darker(c, 0.7f);
        else if (image && Holds(object, hovered_))
          c = Lighter(c, 0.22f);
        // canvas pixels to screen pixels (the scaler's factor); world-space boxes are already on screen
        const float scale = worldSpace ? 1.0f : (rt->canvas() ? rt->canvas()->scaleFactor() : 1.0f);
        const float textSize = text ? static_cast<float>(text->fontSize) * scale : 0;
        auto paint = [&](const Box& b, Color colour) {
          if (image) PaintImage(painter, *image, b, colour);
          if (raw && graphic == raw) {
            if (texture)
              painter.Picture(b.x, b.y, b.w, b.h, texture, colour);
            else
              painter.FillRect(b.x, b.y, b.w, b.h, colour);
          }
          if (text)
            painter.Text(b.x, b.y, b.w, b.h, text->text, textSize, colour, AlignOf(text->alignment),
                         VAlignOf(text->alignment));
        };
        // shadows and outlines underneath
        shadows_.clear();  // GetComponents appends
        object.GetComponents<Shadow>(shadows_);
        for (const Shadow* shadow : shadows_) {
          if (!shadow->Enabled()) continue;
          Color sc = shadow->effectColor;
          if (shadow->useGraphicAlpha) sc.a *= c.a;
          const float dx = shadow->effectDistance.x * scale, dy = shadow->effectDistance.y * scale;
          const bool outline = dynamic_cast<const Outline*>(shadow) != nullptr;
          const int copies = outline ? 4 : 1;
          for (int i = 0; i < copies; ++i) {
            const float ox = (i % 2 == 0) ? dx : -dx, oy = (i < 2) ? dy : -dy;
            paint(Box{box.x + ox, box.y + oy, box.w, box.h}, sc);
          }
        }
        paint(box, c);
      }
    }
  }
  for (int i = 0; i < node.ChildCount(); ++i) DrawTree(painter, *node.GetChild(i), worldCamera);
}

void UiRenderer::Draw(gl::UiPainter& painter, const World& world, int /*width*/, int /*height*/) {
  world.FindObjectsOfType(canvases_);
  std::erase_if(canvases_, [](const Canvas* c) { return !c->IsRootCanvas() || !c->Enabled(); });
  std::stable_sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
    const bool aw = a->renderMode == CanvasRenderMode::WorldSpace, bw = b->renderMode == CanvasRenderMode::WorldSpace;
    if (aw != bw) return aw;  // world-space canvases first, under the HUD
    return a->sortingOrder < b->sortingOrder;
  });
  const UiSystem* ui = world.GetSystem<UiSystem>();
  pressed_ = ui ? ui->PressedControl() : nullptr;
  hovered_ = ui && !Application::TouchScreen(world) ? ui->HoveredControl() : nullptr;
  // world-space canvases go through the main camera, looked up once for the frame
  const Camera* camera = Camera::Main(world);
  for (const Canvas* canvas : canvases_) {
    if (canvas->renderMode != CanvasRenderMode::WorldSpace) {
      DrawTree(painter, canvas->transform(), nullptr);
    } else if (camera) {
      DrawTree(painter, canvas->transform(), camera);
    }
  }
  // An open list goes over everything: the next press belongs to it, so the
  // player has to see the rows it picks from.
  world.FindObjectsOfType(dropdowns_);
  for (const Dropdown* d : dropdowns_)
    if (d->IsExpanded() && d->IsActiveAndEnabled()) DrawList(painter, *d);
}

void UiRenderer::DrawList(gl::UiPainter& painter, const Dropdown& dropdown) {
  const Color row(0.1f, 0.13f, 0.26f, 1.0f), chosen(0.24f, 0.36f, 0.66f, 1.0f), line(1, 1, 1, 0.15f);
  // The rows read in the letters of the dropdown's own caption, scaled like
  // the rest of its canvas; without a caption, half a row's height.
  const auto* rt = dropdown.GetComponent<RectTransform>();
  const float scale = rt && rt->canvas() ? rt->canvas()->scaleFactor() : 1.0f;
  const Text* caption = dropdown.captionText.Get();
  for (int i = 0; i < static_cast<int>(dropdown.options.size()); ++i) {
    const Rect r = dropdown.ItemScreenRect(i).Normalized();
    const float size = caption ? std::min(static_cast<float>(caption->fontSize) * scale, r.height * 0.8f) : r.height * 0.5f;
    painter.FillRect(r.x, r.y, r.width, r.height, i == dropdown.Value() ? chosen : row);
    painter.FillRect(r.x, r.y, r.width, 1, line);  // a hairline between rows
    painter.Text(r.x, r.y, r.width, r.height, dropdown.options[static_cast<std::size_t>(i)], size,
                 Color::White(), gl::TextAlign::Center, gl::TextVAlign::Middle);
  }
}

}  // namespace lh
