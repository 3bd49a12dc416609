/*
 * Puts the navigation agent and obstacle components into the type registry it is given.
 */
#include "engine/nav/NavTypes.h"

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"

namespace lh {

void RegisterNavTypes(TypeRegistry& registry) {
  registry.Add<NavMeshAgent>();
  registry.Add<NavMeshObstacle>();
}

}  // namespace lh
