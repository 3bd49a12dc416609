/*
 * Collects the scene's navigation input as world-space boxes. Gather walks the active objects down
 * from each root, putting obstacle components into one list and solid colliders that stand still
 * into the other, with ColliderBox turning each collider shape into a box. Nothing is kept between
 * calls, so the result shows the scene as it was at the call.
 */
#include "engine/nav/NavGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace lh {
namespace {

// A Rigidbody on the collider's object that the physics moves (not kinematic);
// without one, or with a kinematic one, the collider stands still.
bool MovedByPhysics(const GameObject& o) {
  const Rigidbody* body = o.GetComponent<Rigidbody>();
  return body && !body->isKinematic;
}

// Mirrored objects have negative scales, while half extents must not be negative.
Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// The collider's volume as a world-space box (spheres and capsules as the box around them).
bool ColliderBox(const Collider& c, NavBox& out) {
  const Transform& tr = c.gameObject().transform();
  const Vec3 scale = Abs(tr.LossyScale());
  Vec3 half;
  if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    half = Vec3::Scale(Abs(box->size), scale) * 0.5f;
  } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
    // The largest scale decides: radius 0.5 under scale (1, 3, 2) gives 1.5 on each side.
    const float r = std::fabs(sphere->radius) * std::max({scale.x, scale.y, scale.z});
    half = Vec3(r, r, r);
  } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
    const int axis = std::clamp(capsule->direction, 0, 2);
    const float s[3] = {scale.x, scale.y, scale.z};
    // The two other axes set the radius; for axis 1 these are 2 and 0.
    const float r = std::fabs(capsule->radius) * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    float h[3] = {r, r, r};
    // Never shorter than the radius: height 0.5 with radius 0.5 gives 0.5, not 0.25.
    h[axis] = std::max(std::fabs(capsule->height) * s[axis] * 0.5f, r);
    half = Vec3(h[0], h[1], h[2]);
  } else {
    return false;
  }
  out.center = tr.TransformPoint(c.center);
  out.halfExtents = half;
  out.rotation = tr.Rotation();
  // A flat box, such as a floor of size (10, 0, 10), still counts; only one with no extent at all
  // is refused.
  return half.x > 0 || half.y > 0 || half.z > 0;
}

void Gather(const GameObject& o, NavInputGeometry& g) {
  // Returning here leaves out the children as well.
  if (!o.ActiveInHierarchy()) return;
  // Parents are searched too, so a collider on an agent's child object does not become ground.
  // Obstacles are added regardless.
  const bool isAgent = o.GetComponentInParent<NavMeshAgent>() != nullptr;
  for (const auto& cp : o.Components()) {
    const Component& c = *cp;
    if (!c.Enabled()) continue;
    if (const auto* obstacle = dynamic_cast<const NavMeshObstacle*>(&c)) {
      const Transform& tr = o.transform();
      g.obstacles.push_back(NavBox{tr.TransformPoint(obstacle->center),
                                   Vec3::Scale(Abs(obstacle->size), Abs(tr.LossyScale())) * 0.5f, tr.Rotation()});
      continue;
    }
    const auto* collider = dynamic_cast<const Collider*>(&c);
    if (!collider || collider->isTrigger || isAgent || MovedByPhysics(o)) continue;
    NavBox box;
    if (ColliderBox(*collider, box)) g.walkable.push_back(box);
  }
  for (const Transform* child : o.transform().Children()) Gather(child->gameObject(), g);
}

}  // namespace

NavInputGeometry GatherSceneGeometry(const World& world) {
  NavInputGeometry g;
  for (const Transform* root : world.Roots()) Gather(root->gameObject(), g);
  return g;
}

}  // namespace lh
