#pragma once

#include "common/Vec3.h"
#include "engine/physics/ShapeSpec.h"

namespace lh {

// Internal to the physics module: exact ray tests in a shape's own frame
// (centred on the shape, unit direction). Each gives the entry distance t and
// the outward normal of a ray that starts outside the shape; a ray starting
// inside (or on) the shape does not hit it.

bool RayBox(Vec3 o, Vec3 d, Vec3 half, float& t, Vec3& normal);
// A sphere of radius r about c (no normal: the caller knows the centre).
bool RaySphere(Vec3 o, Vec3 d, Vec3 c, float r, float& t);
// Capsule along axis (a unit axis vector) with half the cylinder length hl and radius r.
bool RayCapsule(Vec3 o, Vec3 d, Vec3 axis, float hl, float r, float& t, Vec3& normal);
// The test for the shape a ShapeSpec describes.
bool RayShape(const ShapeSpec& spec, Vec3 o, Vec3 d, float& t, Vec3& normal);

}  // namespace lh
