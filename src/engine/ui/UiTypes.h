#pragma once

#include "engine/core/TypeRegistry.h"

namespace lh {

// Adds every UI component type: RectTransform, Canvas, CanvasScaler,
// CanvasGroup, Text, Image, Button, Slider, Dropdown, GridLayoutGroup, Shadow,
// Outline.
void RegisterUiTypes(TypeRegistry& registry);

}  // namespace lh
