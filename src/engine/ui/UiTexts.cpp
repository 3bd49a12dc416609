// The labels as drawn, for the layout checks: each label's lines measured the
// way the painter breaks them, and the panels drawn under and over them.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace lh {
namespace {

constexpr float kSlackPx = 1;       // rounding of the letters' positions
constexpr float kSolidAlpha = 0.95f;  // a panel at least this opaque is all a label on it is seen against

float Linear(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float Luminance(Color c) { return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b); }

Color Over(Color back, Color front) {
  const float a = std::clamp(front.a, 0.0f, 1.0f);
  return Color(back.r + (front.r - back.r) * a, back.g + (front.g - back.g) * a, back.b + (front.b - back.b) * a, 1);
}

// Pictures the painter draws in the centred square of their box; "circle" is
// a disc, which a label can sit on within its inscribed square.
bool IsPicture(const std::string& s) {
  return s == "soldier" || s == "sword" || s == "shield" || s == "spear" || s == "hammer" || s == "bow" ||
         s == "hand" || s == "lock" || s == "home" || s == "triangle";
}

Rect Square(Rect r) {
  const float side = std::min(r.width, r.height);
  return Rect(r.x + (r.width - side) / 2, r.y + (r.height - side) / 2, side, side);
}

// The part of the screen an image fills with its colour (empty: it draws a
// picture, or is a texture the checks cannot read).
Rect FilledArea(const Graphic& g) {
  const auto* image = dynamic_cast<const Image*>(&g);
  if (!image) return Rect();
  Rect r = g.gameObject().GetComponent<RectTransform>()->ScreenRect().Normalized();
  const std::string& s = image->sprite;
  if (IsPicture(s)) return Rect();
  if (s == "circle") {
    const Rect q = Square(r);
    const float inset = q.width * (1 - 0.70710678f) / 2;
    return Rect(q.x + inset, q.y + inset, q.width - 2 * inset, q.height - 2 * inset);
  }
  if (image->type == ImageType::Filled) {
    if (image->fillMethod == FillMethod::Vertical)
      r.height *= image->FillAmount();
    else
      r.width *= image->FillAmount();
  }
  return r;
}

Rect PictureArea(const Graphic& g) {
  const auto* image = dynamic_cast<const Image*>(&g);
  if (!image || !IsPicture(image->sprite)) return Rect();
  const Rect r = g.gameObject().GetComponent<RectTransform>()->ScreenRect().Normalized();
  return image->sprite == "hand" || image->sprite == "lock" || image->sprite == "home" || image->sprite == "triangle" ||
                 image->sprite == "soldier"
             ? r
             : Square(r);
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.xMin() >= outer.xMin() - kSlackPx && inner.yMin() >= outer.yMin() - kSlackPx &&
         inner.xMax() <= outer.xMax() + kSlackPx && inner.yMax() <= outer.yMax() + kSlackPx;
}

bool Overlap(const Rect& a, const Rect& b) {
  return std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin()) > kSlackPx &&
         std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin()) > kSlackPx;
}

bool IsAncestorOf(const Graphic& g, const GameObject& o) {
  return o.transform().IsChildOf(g.gameObject().transform()) && &g.gameObject() != &o;
}

}  // namespace

float ContrastRatio(Color a, Color b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

namespace {

// Whether the part of an icon (drawn[icon], at picture) under a label's ink
// lies wholly under one solid panel drawn after the icon and before the label
// (drawn[label]): a menu over the HUD hides the HUD's icons from its labels.
bool Buried(const std::vector<Graphic*>& drawn, std::size_t icon, std::size_t label, const Rect& ink, const Rect& picture) {
  const float x0 = std::max(ink.x, picture.x), y0 = std::max(ink.y, picture.y);
  const Rect part(x0, y0, std::min(ink.xMax(), picture.xMax()) - x0, std::min(ink.yMax(), picture.yMax()) - y0);
  for (std::size_t j = icon + 1; j < label; ++j) {
    if (dynamic_cast<const Text*>(drawn[j]) || drawn[j]->EffectiveColor().a < kSolidAlpha) continue;
    const Rect area = FilledArea(*drawn[j]);
    if (area.width > 0 && Inside(part, area)) return true;
  }
  return false;
}

}  // namespace

void UiSystem::Texts(const TextMeasure& measure, std::vector<UiTextBox>& out) const {
  out.clear();
  std::vector<Graphic*> drawn;
  GraphicsInDrawOrder(drawn);
  std::vector<float> widths;
  std::vector<Shadow*> shadows;
  for (std::size_t k = 0; k < drawn.size(); ++k) {
    const auto* text = dynamic_cast<const Text*>(drawn[k]);
    if (!text || text->text.empty()) continue;
    const Color colour = text->EffectiveColor();
    if (colour.a < 0.05f) continue;
    const auto* rt = text->gameObject().GetComponent<RectTransform>();
    if (!rt) continue;
    UiTextBox t;
    t.text = text;
    t.box = rt->ScreenRect().Normalized();
    const Canvas* canvas = rt->canvas();
    t.size = static_cast<float>(text->fontSize) * (canvas ? canvas->scaleFactor() : 1.0f);
    measure(text->text, t.size, t.box.width, widths);
    t.lines = static_cast<int>(widths.size());
    if (widths.empty()) continue;
    // where the painter puts the lines (its alignment rules)
    const int column = static_cast<int>(text->alignment) % 3, row = static_cast<int>(text->alignment) / 3;
    const float total = t.size * static_cast<float>(t.lines);
    float x0 = 1e9f, x1 = -1e9f;
    for (float w : widths) {
      const float left = column == 0 ? t.box.x : column == 1 ? t.box.x + (t.box.width - w) / 2 : t.box.xMax() - w;
      x0 = std::min(x0, left), x1 = std::max(x1, left + w);
    }
    const float top = row == 0 ? t.box.yMax() : row == 1 ? t.box.yMax() - (t.box.height - total) / 2 : t.box.y + total;
    t.ink = Rect(x0, top - total, x1 - x0, total);

    // What is behind: the panels under the whole of the ink, bottom first,
    // laid over the field; the field's colour is unknown, so the worst of a
    // black and a white field counts.
    Color overDark = Color::Black(), overLight = Color::White();
    for (std::size_t i = 0; i < k; ++i) {
      const Rect area = FilledArea(*drawn[i]);
      if (dynamic_cast<const RawImage*>(drawn[i]) && Inside(t.ink, drawn[i]->gameObject().GetComponent<RectTransform>()->ScreenRect().Normalized())) {
        t.behind = nullptr;  // a camera's picture: as unknown as the field
        overDark = Color::Black(), overLight = Color::White();
        continue;
      }
      if (area.width <= 0 || area.height <= 0 || !Inside(t.ink, area)) continue;
      const Color c = drawn[i]->EffectiveColor();
      if (c.a < 0.05f) continue;
      overDark = Over(overDark, c), overLight = Over(overLight, c);
      if (c.a >= kSolidAlpha) t.behind = drawn[i];
      else if (!t.behind) t.behind = c.a >= 0.5f ? drawn[i] : nullptr;
    }
    t.contrast = std::min(ContrastRatio(Over(overDark, colour), overDark), ContrastRatio(Over(overLight, colour), overLight));
    shadows.clear();
    text->gameObject().GetComponents<Shadow>(shadows);
    for (const Shadow* s : shadows)
      if (s->Enabled() && dynamic_cast<const Outline*>(s) && s->effectColor.a >= 0.9f &&
          std::abs(s->effectDistance.x) >= 1 && std::abs(s->effectDistance.y) >= 1 &&
          ContrastRatio(colour, s->effectColor) >= 4.5f)
        t.outlined = true;

    // What is over it: a panel drawn later, icons before or after.
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      if (i == k) continue;
      const Graphic& g = *drawn[i];
      if (g.EffectiveColor().a < 0.05f) continue;
      const Rect picture = PictureArea(g);
      if (picture.width > 0 && Overlap(t.ink, picture) && !t.picture && !(i < k && Buried(drawn, i, k, t.ink, picture)))
        t.picture = &g;
      if (i < k || dynamic_cast<const Text*>(&g)) continue;
      const Rect area = FilledArea(g);
      if (area.width <= 0 || IsAncestorOf(g, text->gameObject())) continue;
      // wholly under a solid panel or a dimmer drawn later: not there to be read
      if (g.EffectiveColor().a >= 0.5f && Inside(t.ink, area)) {
        t.hidden = true;
      } else if (!t.coveredBy && g.EffectiveColor().a >= 0.5f && Overlap(t.ink, area)) {
        t.coveredBy = &g;
      }
    }
    if (t.hidden) t.coveredBy = nullptr;
    out.push_back(t);
  }
}

}  // namespace lh
