/*
 * Registers two components and one plain record, SpawnPointsHolder, each of which lists its own
 * name and members in a static Describe.
 */
#include "defence/deployment/DeploymentTypes.h"

#include "defence/deployment/PlayerSoldierSpawnManager.h"
#include "defence/deployment/Soldier.h"
#include "defence/deployment/SpawnPointsHolder.h"
#include "engine/core/TypeRegistry.h"

void RegisterDeploymentTypes(lh::TypeRegistry& registry) {
  registry.Add<Game::Scripts::PlayerSoldierSpawnManager>();
  registry.Add<Game::Scripts::Soldier>();
  registry.Add<Game::Scripts::SpawnPointsHolder>();
}
