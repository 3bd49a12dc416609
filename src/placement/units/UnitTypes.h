#pragma once

namespace lh {
class TypeRegistry;
}

// Adds the fighting units of placement mode (Unit, Archer, Arrow) to the registry.
void RegisterPlacementUnitTypes(lh::TypeRegistry& registry);
