#pragma once

namespace lh {
class TypeRegistry;
}

// Adds the defence level flow's types (LevelManager, Level, King,
// EnemySpawner, Wave, AnimatableCamera, GameManager, AnalyticsController,
// LocalAnalyticsSdk) to the registry.
void RegisterLevelTypes(lh::TypeRegistry& registry);
