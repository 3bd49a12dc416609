#pragma once

#include "engine/core/TypeRegistry.h"

namespace lh {

// Adds the collider and rigid body components to the registry that scene files name types from.
void RegisterPhysicsTypes(TypeRegistry& registry);

}  // namespace lh
