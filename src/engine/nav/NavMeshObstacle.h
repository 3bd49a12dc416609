#pragma once

#include "common/Vec3.h"
#include "engine/core/Reflect.h"

namespace lh {

// Marks a box of the scene as not walkable: the navigation mesh built while it
// is enabled on an active object has a hole in its footprint (agents keep their
// radius away from the edge). Moving or switching it has an effect at the next
// build (scene load or NavSystem::Rebuild).
class NavMeshObstacle : public Component {
 public:
  Vec3 center;                // local to the object
  Vec3 size = Vec3(1, 1, 1);  // local to the object, scaled by it

  static void Describe(TypeBuilder<NavMeshObstacle>& t) {
    t.Name("NavMeshObstacle");
    t.Field<&NavMeshObstacle::center>("center", kWorldCoordinate);
    t.Field<&NavMeshObstacle::size>("size", kWorldLength);
  }
};

}  // namespace lh
