#pragma once

#include "engine/core/TypeRegistry.h"

namespace lh {

// AnimationClip, AnimatorController and Animator.
void RegisterAnimTypes(TypeRegistry& registry);

}  // namespace lh
