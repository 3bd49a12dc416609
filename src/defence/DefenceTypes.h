#pragma once

namespace lh {
class AssetDatabase;
class TypeRegistry;
}  // namespace lh

// Defence mode's component, resource and record types (units, levels,
// deployment, HUD). Called once at start-up, after every engine module has
// registered its types.
void RegisterDefenceTypes(lh::TypeRegistry& registry);

// Defence mode's own rules over its content (levels, waves), checked with the
// asset files.
void AddDefenceContentChecks(lh::AssetDatabase& assets);
