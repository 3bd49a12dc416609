#pragma once

namespace lh {
class TypeRegistry;
}

// Adds the defence units' component types (OptimizedUnit, Health, HealthBar,
// the target seekers, AngerEmojiController, ParticlesBatch) to the registry.
void RegisterUnitTypes(lh::TypeRegistry& registry);
