/*
 * Keeps handles to the world's animators and advances the enabled ones after each update. They
 * enter through Register or through a scan, and destroyed ones are dropped at the next update.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>
#include <stdexcept>

#include "engine/anim/Animator.h"

namespace lh {

AnimationSystem& AnimationSystem::Of(const World& world) {
  return world.RequireSystem<AnimationSystem>("AnimationSystem");
}

void AnimationSystem::Register(Animator& animator) {
  // Both Awake and a scan may offer the same animator; the flag keeps it from advancing twice a
  // frame.
  if (animator.registered_) return;
  animator.registered_ = true;
  animators_.emplace_back(&animator);
}

void AnimationSystem::Scan(World& world) {
  scanned_ = true;
  std::vector<Animator*> found;
  world.FindObjectsOfType<Animator>(found, true);
  for (Animator* a : found) Register(*a);
}

void AnimationSystem::SceneLoaded(World& world) { Scan(world); }

void AnimationSystem::AfterUpdate(World& world, float dt) {
  if (!scanned_) Scan(world);
  // Drop the destroyed ones, then play a copy of the list: an event may wake new animators.
  std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
  scratch_.assign(animators_.begin(), animators_.end());
  for (const Ref<Animator>& ref : scratch_) {
    // An earlier animator's event may have destroyed or disabled this one during the pass.
    Animator* a = ref.Get();
    if (a && a->IsActiveAndEnabled()) a->Advance(dt);
  }
}

}  // namespace lh
