#pragma once

#include "engine/core/TypeRegistry.h"

namespace lh {

// The render module's component and resource types (Material, MeshRenderer,
// LineRenderer, RenderTexture). The camera registers itself through RegisterCameraTypes.
void RegisterRenderTypes(TypeRegistry& registry);

}  // namespace lh
