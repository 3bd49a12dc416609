#pragma once

#include "common/Vec2.h"
#include "engine/core/Reflect.h"

namespace lh {

class GameObject;

enum class CanvasRenderMode { ScreenSpaceOverlay, WorldSpace };

template <>
struct EnumTraits<CanvasRenderMode> {
  static constexpr EnumEntry entries[] = {{"ScreenSpaceOverlay", 0}, {"WorldSpace", 1}};
};

// The root of a tree of UI objects. A screen-space canvas covers the whole
// screen and is drawn over the 3D view, canvases with a higher sortingOrder
// over lower ones (equal orders: the later in the hierarchy on top). A
// world-space canvas (health bars) is a rectangle in the world, drawn with the
// scene; it takes no pointer input. A canvas below another canvas is part of
// the outer one's tree.
class Canvas : public Component {
 public:
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  Ref<GameObject> worldCamera;  // world-space canvases: the camera that draws them (optional)

  // Screen pixels per canvas unit: from the CanvasScaler on the same object, else 1.
  float scaleFactor() const;
  bool IsRootCanvas() const;  // no canvas above this one

  static void Describe(TypeBuilder<Canvas>& t) {
    t.Name("Canvas");
    t.Field<&Canvas::renderMode>("renderMode");
    t.Field<&Canvas::sortingOrder>("sortingOrder");
    t.Field<&Canvas::worldCamera>("worldCamera");
  }
};

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

template <>
struct EnumTraits<CanvasScaleMode> {
  static constexpr EnumEntry entries[] = {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}};
};

enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

template <>
struct EnumTraits<ScreenMatchMode> {
  static constexpr EnumEntry entries[] = {{"MatchWidthOrHeight", 0}, {"Expand", 1}, {"Shrink", 2}};
};

// Sizes a screen-space canvas for the screen. ScaleWithScreenSize (the
// default) scales the layout made for referenceResolution to the screen.
// screenMatchMode MatchWidthOrHeight follows the screen's width
// (matchWidthOrHeight 0), its height (1) or a blend (geometric, so 0.5 on a
// screen twice as wide and as high as the reference still gives 2). Expand
// takes the smaller of the two ratios, so the canvas is at least the
// reference on both sides (a square reference: the screen's shorter side is
// always that many units, held upright or sideways); Shrink takes the larger,
// so the canvas fits inside the reference on at least one side.
// ConstantPixelSize uses scaleFactor as it is.
class CanvasScaler : public Component {
 public:
  CanvasScaleMode uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
  float scaleFactor = 1;
  Vec2 referenceResolution{800, 600};
  float matchWidthOrHeight = 0;
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;

  // Screen pixels per canvas unit on a screen of that size; always > 0.
  float ComputeScaleFactor(float screenWidth, float screenHeight) const;
  static constexpr float kTouchUnitDp = 0.5f;  // the least dp a unit is drawn at on a touch screen

  static void Describe(TypeBuilder<CanvasScaler>& t) {
    t.Name("CanvasScaler");
    t.Field<&CanvasScaler::uiScaleMode>("uiScaleMode");
    t.Field<&CanvasScaler::scaleFactor>("scaleFactor", NumberRange{0, 100}, kPositive);
    t.Field<&CanvasScaler::referenceResolution>("referenceResolution", NumberRange{1, 100000});
    t.Field<&CanvasScaler::matchWidthOrHeight>("matchWidthOrHeight", NumberRange{0, 1});
    t.Field<&CanvasScaler::screenMatchMode>("screenMatchMode");
  }
};

}  // namespace lh
