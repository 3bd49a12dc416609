#pragma once

namespace lh {
class TypeRegistry;
}

// Adds the soldier deployment's component and record types to the registry.
void RegisterDeploymentTypes(lh::TypeRegistry& registry);
