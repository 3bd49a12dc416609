#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

// Removes its scene object lifetime game seconds after the component first
// runs: one-shot effects (a hit spark, a death puff) clean up after themselves.
class DeleteParticles : public lh::Component {
 public:
  float lifetime = 1;  // game seconds from the first run to the removal

  void Start() override;

  static void Describe(lh::TypeBuilder<DeleteParticles>& t);
};
