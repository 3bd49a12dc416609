#pragma once

#include "engine/core/TypeRegistry.h"

namespace lh {

// The platform module declares no component or resource types yet; the
// Application and GraphicsSettings systems describe themselves for the state
// dump (TypeOf<Application>(), TypeOf<GraphicsSettings>()).
void RegisterPlatformTypes(TypeRegistry& registry);

}  // namespace lh
