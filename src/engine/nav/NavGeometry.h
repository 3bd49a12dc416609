#pragma once

#include <vector>

#include "common/Quat.h"
#include "common/Vec3.h"

namespace lh {

class World;

// A box in world space: centre, half sizes along its own axes, and its turn.
// Every collider shape reaches the navigation mesh as one of these (spheres and
// capsules as the box that holds them).
struct NavBox {
  Vec3 center;
  Vec3 halfExtents;  // >= 0 on every axis
  Quat rotation;
};

// What the navigation mesh is built from. Walkable boxes are solid ground and
// scenery: their upward faces become walkable where the slope allows. Obstacle
// boxes cut their footprint out of the mesh, whatever lies below them.
struct NavInputGeometry {
  std::vector<NavBox> walkable;
  std::vector<NavBox> obstacles;
};

// Reads the scene: every enabled, non-trigger box, sphere and capsule collider
// on an active object that the physics does not move (no Rigidbody on it, or a
// kinematic one) and that is not a navigation agent or part of one, plus every
// enabled NavMeshObstacle on an active object.
NavInputGeometry GatherSceneGeometry(const World& world);

}  // namespace lh
