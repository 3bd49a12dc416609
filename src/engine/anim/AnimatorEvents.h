#pragma once

// Internal to the anim module, shared by the animator's own sources only: the
// clip events a step has passed, waiting to be called once the frame's pose is
// written. Code outside the module uses Animator.h.

#include <cstddef>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"

namespace lh {

struct Animator::PendingEvent {
  const AnimationClip* clip = nullptr;
  std::size_t index = 0;  // into clip->events
};

}  // namespace lh
