/*
 * Puts the three fighting unit component types into the caller's registry, one Add call per type.
 */
#include "placement/units/UnitTypes.h"

#include "engine/core/TypeRegistry.h"
#include "placement/units/Archer.h"
#include "placement/units/Arrow.h"
#include "placement/units/Unit.h"

void RegisterPlacementUnitTypes(lh::TypeRegistry& registry) {
  registry.Add<Unit>();
  registry.Add<Archer>();
  registry.Add<Arrow>();
}
