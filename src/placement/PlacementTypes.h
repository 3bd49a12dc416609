#pragma once

namespace lh {
class AssetDatabase;
class TypeRegistry;
}  // namespace lh

// Adds placement mode's types (LevelData with its EnemyArmyLevel and Troop
// records, EnemyArmy, DeleteParticles, DestroyTime, WalkArea) to the registry.
void RegisterPlacementTypes(lh::TypeRegistry& registry);

// Placement mode's own rules over its content (the level data), checked with
// the asset files.
void AddPlacementContentChecks(lh::AssetDatabase& assets);
