/*
 * Registers the clip, controller and animator types together, so that callers need just one call.
 */
#include "engine/anim/AnimTypes.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"

namespace lh {

void RegisterAnimTypes(TypeRegistry& registry) {
  registry.Add<AnimationClip>();
  registry.Add<AnimatorController>();
  registry.Add<Animator>();
}

}  // namespace lh
