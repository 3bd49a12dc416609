/*
 * Asks the world for a delayed removal at the first run, so no per-frame countdown is needed.
 */
#include "placement/units/DeleteParticles.h"

#include "engine/core/World.h"

void DeleteParticles::Start() { world().Destroy(&gameObject(), lifetime); }

void DeleteParticles::Describe(lh::TypeBuilder<DeleteParticles>& t) {
  t.Name("DeleteParticles");
  t.Field<&DeleteParticles::lifetime>("lifetime", lh::kSeconds);
}
