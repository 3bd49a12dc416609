#pragma once

#include "engine/core/TypeRegistry.h"

namespace lh {

// The assets module defines no component or resource types of its own; this
// is here so start-up can register every module the same way.
inline void RegisterAssetsTypes(TypeRegistry&) {}

}  // namespace lh
