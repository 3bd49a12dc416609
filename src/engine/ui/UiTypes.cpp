/*
 * Registers the UI types with the caller's registry, one Add per type, including RawImage,
 * AspectLayoutEntry, AspectLayout and GridWindow; a UI type without a line here is not added by
 * this function, and no state is kept between calls.
 */
#include "engine/ui/UiTypes.h"

#include "engine/ui/AspectLayout.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/GridWindow.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace lh {

void RegisterUiTypes(TypeRegistry& registry) {
  registry.Add<RectTransform>();
  registry.Add<Canvas>();
  registry.Add<CanvasScaler>();
  registry.Add<CanvasGroup>();
  registry.Add<Text>();
  registry.Add<Image>();
  registry.Add<RawImage>();
  registry.Add<Button>();
  registry.Add<Slider>();
  registry.Add<Dropdown>();
  registry.Add<GridLayoutGroup>();
  registry.Add<Shadow>();
  registry.Add<Outline>();
  registry.Add<AspectLayoutEntry>();
  registry.Add<AspectLayout>();
  registry.Add<GridWindow>();
}

}  // namespace lh
