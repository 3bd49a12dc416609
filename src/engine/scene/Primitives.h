#pragma once

#include <string>

#include "engine/core/World.h"

namespace lh {

enum class PrimitiveType { Cube, Sphere, Capsule, Cylinder, Plane };

// A new scene object drawn as the primitive with a collider of the same form:
// Cube: unit box; Sphere: radius 0.5; Capsule and Cylinder: radius 0.5, height 2
// (a capsule collider for both); Plane: 10 x 10 in x and z, a thin box whose top
// is at the object's y. The name defaults to the type's name ("Cube", ...).
GameObject* CreatePrimitive(World& world, PrimitiveType type, std::string name = {});

}  // namespace lh
