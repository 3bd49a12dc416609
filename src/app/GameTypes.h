#pragma once

#include "engine/core/TypeRegistry.h"

namespace lh {

// Adds the game's component, resource and record types (defence, placement,
// menus) to the registry the assets are loaded with. Called once at start-up,
// after every engine module has registered its types.
void RegisterGameTypes(TypeRegistry& registry);

}  // namespace lh
