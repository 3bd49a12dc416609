#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"

namespace lh {
class ParticleEffect;
}

namespace Game::Scripts {

// Plays every particle effect below it at once; scene data (an animation or a
// button) calls PlayAll.
class ParticlesBatch : public lh::Component {
 public:
  void Start() override;  // collects the active effects on this object and below
  void PlayAll();         // in the order collected

  const std::vector<lh::Ref<lh::ParticleEffect>>& Systems() const { return systems; }

  static void Describe(lh::TypeBuilder<ParticlesBatch>& t);

 private:
  std::vector<lh::Ref<lh::ParticleEffect>> systems;
};

}  // namespace Game::Scripts
