#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace lh {

class Animator;

// Plays the world's animators: after every Update, each animator enabled on
// an active object advances by the frame's game time (so animation stops at
// time scale 0), takes its transitions, writes its curves and calls its events.
class AnimationSystem : public WorldSystem {
 public:
  static AnimationSystem* Find(const World& world) { return world.GetSystem<AnimationSystem>(); }
  static AnimationSystem& Of(const World& world);  // throws std::logic_error when the world has none

  void AfterUpdate(World& world, float dt) override;
  void SceneLoaded(World& world) override;

  // Animators add themselves when they wake; ones made before the system was
  // added are found at its first frame.
  void Register(Animator& animator);
  std::size_t AnimatorCount() const { return animators_.size(); }

 private:
  void Scan(World& world);

  std::vector<Ref<Animator>> animators_;  // in the order they woke
  std::vector<Ref<Animator>> scratch_;
  bool scanned_ = false;
};

}  // namespace lh
