/*
 * Passes the caller's registry or asset database on to the functions of each defence area, keeping
 * no state of its own.
 */
#include "defence/DefenceTypes.h"

#include "defence/deployment/DeploymentTypes.h"
#include "defence/hud/HudTypes.h"
#include "defence/level/LevelContentCheck.h"
#include "defence/level/LevelTypes.h"
#include "defence/units/UnitTypes.h"

void RegisterDefenceTypes(lh::TypeRegistry& registry) {
  RegisterUnitTypes(registry);
  RegisterLevelTypes(registry);
  RegisterDeploymentTypes(registry);
  RegisterHudTypes(registry);
}

// Adds the level check alone; units, deployment and HUD add none here.
void AddDefenceContentChecks(lh::AssetDatabase& assets) { Game::Scripts::AddLevelContentCheck(assets); }
