#pragma once

#include "engine/core/TypeRegistry.h"

namespace lh {

// Adds the camera component to the registry that scene files name types from.
void RegisterCameraTypes(TypeRegistry& registry);

}  // namespace lh
