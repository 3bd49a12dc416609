#pragma once

namespace lh {
class TypeRegistry;
}

// Adds placement mode's types (LevelData with its EnemyArmyLevel and Troop
// records, EnemyArmy, DeleteParticles, DestroyTime, WalkArea) to the registry.
void RegisterPlacementTypes(lh::TypeRegistry& registry);
