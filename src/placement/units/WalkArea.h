#pragma once

#include "common/Vec3.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace lh {
class World;
}

// The box inside which units without a target wander: center ± area / 2 on
// each axis. Units take the first walk area of the scene when they set up
// and draw their wandering points by casting rays down from its top face.
class WalkArea : public lh::Component {
 public:
  Vec3 center;  // world position of the box's centre
  Vec3 area;    // full size of the box along x, y and z

  Vec3 Min() const { return center - area * 0.5f; }
  Vec3 Max() const { return center + area * 0.5f; }
  float TopY() const { return Max().y; }
  float Height() const { return area.y; }
  // Inside the box, faces included.
  bool Contains(Vec3 point) const;

  // The scene's first walk area (on an active object, in creation order), or
  // null: then idle units stand still.
  static WalkArea* First(const lh::World& world);

  static void Describe(lh::TypeBuilder<WalkArea>& t);
};
