/*
 * Registers the defence mode's types by passing one registry to its units, levels, deployment and
 * HUD in turn.
 */
#include "app/GameTypes.h"

#include "defence/deployment/DeploymentTypes.h"
#include "defence/hud/HudTypes.h"
#include "defence/level/LevelTypes.h"
#include "defence/units/UnitTypes.h"

namespace lh {

void RegisterGameTypes(TypeRegistry& registry) {
  // defence mode
  RegisterUnitTypes(registry);
  RegisterLevelTypes(registry);
  RegisterDeploymentTypes(registry);
  RegisterHudTypes(registry);
}

}  // namespace lh
