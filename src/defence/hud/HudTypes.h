#pragma once

namespace lh {
class TypeRegistry;
}

// Adds the defence HUD's component and record types to the registry.
void RegisterHudTypes(lh::TypeRegistry& registry);
