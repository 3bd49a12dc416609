/*
 * Makes the classes of the level flow known to the type registry, one Add call per class. Add is a
 * template over the class, so each class header is included here; a new class needs its include
 * and its line.
 */
#include "defence/level/LevelTypes.h"

#include "defence/level/AnalyticsController.h"
#include "defence/level/AnalyticsSdk.h"
#include "defence/level/AnimatableCamera.h"
#include "defence/level/EnemySpawner.h"
#include "defence/level/GameManager.h"
#include "defence/level/King.h"
#include "defence/level/Level.h"
#include "defence/level/LevelManager.h"
#include "defence/level/Wave.h"
#include "engine/core/TypeRegistry.h"

void RegisterLevelTypes(lh::TypeRegistry& registry) {
  using namespace Game::Scripts;
  registry.Add<LevelManager>();
  registry.Add<Level>();
  registry.Add<King>();
  registry.Add<EnemySpawner>();
  registry.Add<Wave>();
  registry.Add<AnimatableCamera>();
  registry.Add<GameManager>();
  registry.Add<AnalyticsController>();
  registry.Add<LocalAnalyticsSdk>();
}
