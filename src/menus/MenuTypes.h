#pragma once

namespace lh {
class TypeRegistry;
}

// Adds the menus' types (Menu, BackToMenu) to the registry.
void RegisterMenuTypes(lh::TypeRegistry& registry);
