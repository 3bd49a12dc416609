/*
 * Gathers the particle effects found under its object once, at start, and plays them together on
 * request.
 */
#include "defence/units/ParticlesBatch.h"

#include "engine/core/GameObject.h"
#include "engine/fx/ParticleEffect.h"

namespace Game::Scripts {

void ParticlesBatch::Start() {
  std::vector<lh::ParticleEffect*> found;
  gameObject().GetComponentsInChildren<lh::ParticleEffect>(found);
  // Replaces the whole list; effects added to the object later are not played.
  systems.assign(found.begin(), found.end());
}

void ParticlesBatch::PlayAll() {
  for (const lh::Ref<lh::ParticleEffect>& effect : systems)
    if (lh::ParticleEffect* e = effect.Get()) e->Play();
}

void ParticlesBatch::Describe(lh::TypeBuilder<ParticlesBatch>& t) {
  t.Name("ParticlesBatch");
  t.State<&ParticlesBatch::systems>("systems");
  // Registered as a method, so reflection can reach PlayAll by name.
  t.Method<&ParticlesBatch::PlayAll>("PlayAll");
}

}  // namespace Game::Scripts
