#pragma once

namespace lh {
class AssetDatabase;
class TypeRegistry;
}  // namespace lh

// Adds placement mode's types (LevelData with its EnemyArmyLevel and Troop
// records, EnemyArmy, DeleteParticles, DestroyTime, WalkArea, and the fighting
// units: Unit, Archer, Arrow) to the registry.
void RegisterPlacementTypes(lh::TypeRegistry& registry);

// Placement mode's own rules over its content (the level data, the unit
// templates' health bars and arrows), checked with the asset files.
void AddPlacementContentChecks(lh::AssetDatabase& assets);
