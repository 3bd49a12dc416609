#pragma once

#include <vector>

#include "common/Vec2.h"
#include "common/Vec3.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/ui/RectTransform.h"

namespace lh {

class World;

// The shape of screen a layout is chosen by.
enum class ScreenShape { Desktop, Portrait, Landscape };

template <>
struct EnumTraits<ScreenShape> {
  static constexpr EnumEntry entries[] = {{"Desktop", 0}, {"Portrait", 1}, {"Landscape", 2}};
};

// The layout of one rectangle for one shape of screen: every value of its
// RectTransform, its object's local scale and, when cellSize is not zero, the
// cells of a GridLayoutGroup on the same object.
struct AspectLayoutEntry {
  Ref<RectTransform> target;  // null: the entry does nothing
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};
  Vec3 scale{1, 1, 1};
  Vec2 cellSize;    // zero: the grid layout (if any) is left as it is
  Vec2 spacing;     // with cellSize
  int columns = 0;  // with cellSize: the fixed column count; 0 leaves it

  static void Describe(TypeBuilder<AspectLayoutEntry>& t);
};

// Lays out a screen for a finger: on a touch screen held upright (height at
// least the width) it applies the portrait entries, held sideways the
// landscape ones, and again whenever the phone is turned. On a desktop it
// leaves the scene's own layout, which stays the desktop look. An animator
// that moves one of the targets keeps moving it afterwards: give such a
// target the values the animation starts from.
class AspectLayout : public Component {
 public:
  using Shape = ScreenShape;

  std::vector<AspectLayoutEntry> portrait;   // a touch screen held upright
  std::vector<AspectLayoutEntry> landscape;  // a touch screen held sideways

  // The shape of the world's screen as this component reads it.
  static Shape ShapeOf(const World& world);
  Shape applied() const { return applied_; }  // the entries last applied; Desktop before any

  void Awake() override { Apply(); }
  void LateUpdate() override {
    if (ShapeOf(world()) != applied_) Apply();
  }

  static void Describe(TypeBuilder<AspectLayout>& t);

 private:
  void Apply();

  Shape applied_ = Shape::Desktop;
};

}  // namespace lh
