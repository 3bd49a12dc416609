/*
 * Hands the unit component types to the registry, one Add per type; a new one needs its own line
 * here.
 */
#include "defence/units/UnitTypes.h"

#include "defence/units/AngerEmojiController.h"
#include "defence/units/EnemyTargetSeeker.h"
#include "defence/units/Health.h"
#include "defence/units/HealthBar.h"
#include "defence/units/OptimizedUnit.h"
#include "defence/units/ParticlesBatch.h"
#include "defence/units/SoldierTargetSeeker.h"
#include "engine/core/TypeRegistry.h"

void RegisterUnitTypes(lh::TypeRegistry& registry) {
  using namespace Game::Scripts;
  registry.Add<OptimizedUnit>();
  registry.Add<Health>();
  registry.Add<HealthBar>();
  // TargetSeeker itself is not added: it is abstract, and SoldierTargetSeeker names it as its
  // base.
  registry.Add<SoldierTargetSeeker>();
  registry.Add<EnemyTargetSeeker>();
  registry.Add<AngerEmojiController>();
  registry.Add<ParticlesBatch>();
}
