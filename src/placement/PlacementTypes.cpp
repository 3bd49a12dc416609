/*
 * Puts placement mode's component and record types into the type registry and hooks its two
 * content checks onto the asset database. The two functions share no state and only forward to the
 * registry, the unit types' own registration and the two check functions.
 */
#include "placement/PlacementTypes.h"

#include "engine/core/TypeRegistry.h"
#include "placement/battle/CharacterPlacement.h"
#include "placement/battle/EnemyArmy.h"
#include "placement/battle/EndScreen.h"
#include "placement/battle/LevelData.h"
#include "placement/battle/LevelDataCheck.h"
#include "placement/battle/PlacementSounds.h"
#include "placement/units/DeleteParticles.h"
#include "placement/units/DestroyTime.h"
#include "placement/units/UnitTemplateCheck.h"
#include "placement/units/UnitTypes.h"
#include "placement/units/WalkArea.h"

void RegisterPlacementTypes(lh::TypeRegistry& registry) {
  registry.Add<LevelData>();
  registry.Add<EnemyArmyLevel>();
  registry.Add<Troop>();
  registry.Add<EnemyArmy>();
  registry.Add<CharacterPlacement>();
  registry.Add<CharacterSelector>();
  registry.Add<EndScreen>();
  registry.Add<PlacementSounds>();
  registry.Add<DeleteParticles>();
  registry.Add<DestroyTime>();
  registry.Add<WalkArea>();
  // Unit types come from their own registration function, so a new one belongs there, not in the
  // list above.
  RegisterPlacementUnitTypes(registry);
}

void AddPlacementContentChecks(lh::AssetDatabase& assets) {
  AddLevelDataContentCheck(assets);
  AddUnitContentCheck(assets);
}
