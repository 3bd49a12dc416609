#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "common/MathUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"

namespace lh {

float Canvas::scaleFactor() const {
  if (renderMode == CanvasRenderMode::WorldSpace) return 1;
  const auto* scaler = GetComponent<CanvasScaler>();
  if (!scaler || !scaler->Enabled()) return 1;
  const World* world = gameObject().GetWorld();
  const Screen screen = world ? world->screen() : Screen{};
  const float scale = scaler->ComputeScaleFactor(static_cast<float>(screen.width), static_cast<float>(screen.height));
  // On a touch screen a unit is never under kTouchUnitDp, so a 96-unit button
  // stays a finger wide even where the screen is shorter than the smallest
  // phone (a phone's browser held sideways, between its bars).
  if (scaler->uiScaleMode == CanvasScaleMode::ScaleWithScreenSize && world && Application::TouchScreen(*world))
    return std::max(scale, screen.density * CanvasScaler::kTouchUnitDp);
  return scale;
}

bool Canvas::IsRootCanvas() const {
  // Starts at the parent so that the canvas does not find itself; a disabled canvas above still
  // counts.
  for (const Transform* t = gameObject().transform().Parent(); t; t = t->Parent())
    if (t->gameObject().GetComponent<Canvas>()) return false;
  return true;
}

float CanvasScaler::ComputeScaleFactor(float screenWidth, float screenHeight) const {
  constexpr float kSmallest = 1e-4f;  // a nonsense value never collapses the whole UI to nothing
  if (uiScaleMode == CanvasScaleMode::ConstantPixelSize)
    return std::isfinite(scaleFactor) && scaleFactor > kSmallest ? scaleFactor : 1.0f;
  // Written as !(x > 0) to catch NaN along with zero and negative sizes, which the logarithms
  // cannot take.
  if (!(screenWidth > 0) || !(screenHeight > 0) || !(referenceResolution.x > 0) || !(referenceResolution.y > 0))
    return 1;
  const float logWidth = std::log2(screenWidth / referenceResolution.x);
  const float logHeight = std::log2(screenHeight / referenceResolution.y);
  float logScale = 0;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand:
      logScale = std::min(logWidth, logHeight);
      break;
    case ScreenMatchMode::Shrink:
      logScale = std::max(logWidth, logHeight);
      break;
    case ScreenMatchMode::MatchWidthOrHeight: {
      const float match = std::isfinite(matchWidthOrHeight) ? Clamp01(matchWidthOrHeight) : 0.0f;
      // A 1600 x 600 screen against 800 x 600 has logs 1 and 0; match 0.5 gives 0.5, a scale of
      // about 1.41.
      logScale = logWidth + (logHeight - logWidth) * match;
      break;
    }
  }
  const float scale = std::exp2(logScale);
  return scale > kSmallest ? scale : kSmallest;
}

}  // namespace lh
