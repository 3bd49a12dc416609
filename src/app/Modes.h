#pragma once

namespace lh {
class AssetDatabase;
class TypeRegistry;
}  // namespace lh

namespace app {

// Every engine module's component and resource types, then each mode's
// (Modes.cpp lists the modes), in that order.
void RegisterAllTypes(lh::TypeRegistry& registry);

// Each mode's own rules over its content, checked with the asset files.
void AddContentChecks(lh::AssetDatabase& assets);

// --step-by-step-search: placement units search their targets pass by pass,
// as the rules are written, instead of the fast search (the same choices).
void UseStepByStepTargetSearch(bool on);

}  // namespace app
