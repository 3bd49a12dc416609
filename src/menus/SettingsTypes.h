#pragma once

namespace lh {
class TypeRegistry;
}  // namespace lh

// Adds the settings menu (Settings) to the registry.
void RegisterSettingsTypes(lh::TypeRegistry& registry);
