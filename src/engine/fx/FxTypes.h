#pragma once

#include "engine/core/TypeRegistry.h"

namespace lh {

// ParticleEffect, AudioClip and AudioSource.
void RegisterFxTypes(TypeRegistry& registry);

}  // namespace lh
