/*
 * Tests points against an axis-aligned box, finds the first such box in a world and describes its
 * centre and size as named fields.
 */
#include "placement/units/WalkArea.h"

#include "engine/core/World.h"

bool WalkArea::Contains(Vec3 point) const {
  const Vec3 lo = Min();
  const Vec3 hi = Max();
  // A NaN coordinate or a negative size on an axis makes this false.
  return lo.x <= point.x && point.x <= hi.x && lo.y <= point.y && point.y <= hi.y && lo.z <= point.z && point.z <= hi.z;
}

WalkArea* WalkArea::First(const lh::World& world) { return world.FindObjectOfType<WalkArea>(); }

void WalkArea::Describe(lh::TypeBuilder<WalkArea>& t) {
  t.Name("WalkArea");
  t.Field<&WalkArea::center>("center");
  t.Field<&WalkArea::area>("area");
}
