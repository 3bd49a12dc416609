#pragma once

#include "engine/core/TypeRegistry.h"

namespace lh {

// Adds NavMeshAgent and NavMeshObstacle.
void RegisterNavTypes(TypeRegistry& registry);

}  // namespace lh
