/*
 * Builds a scene object for a basic shape. Two switches turn the type into a default name and a
 * mesh, and a third picks the collider. Cube, sphere and capsule colliders keep their component
 * defaults; the plane's box alone is sized here.
 */
#include "engine/scene/Primitives.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"

namespace lh {

namespace {

const char* DefaultName(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Cube:
      return "Cube";
    case PrimitiveType::Sphere:
      return "Sphere";
    case PrimitiveType::Capsule:
      return "Capsule";
    case PrimitiveType::Cylinder:
      return "Cylinder";
    case PrimitiveType::Plane:
      return "Plane";
  }
  // Reached only by a value outside the enum, since every enumerator returns above.
  return "Primitive";
}

PrimitiveMesh MeshOf(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Cube:
      return PrimitiveMesh::Cube;
    case PrimitiveType::Sphere:
      return PrimitiveMesh::Sphere;
    case PrimitiveType::Capsule:
      return PrimitiveMesh::Capsule;
    case PrimitiveType::Cylinder:
      return PrimitiveMesh::Cylinder;
    case PrimitiveType::Plane:
      return PrimitiveMesh::Plane;
  }
  return PrimitiveMesh::Cube;
}

}  // namespace

GameObject* CreatePrimitive(World& world, PrimitiveType type, std::string name) {
  if (name.empty()) name = DefaultName(type);
  GameObject* object = world.CreateObject(std::move(name));
  object->AddComponent<MeshRenderer>()->mesh = MeshOf(type);
  // The collider is set up before the physics first sees it (that happens at the next step or query).
  switch (type) {
    case PrimitiveType::Cube:
      object->AddComponent<BoxCollider>();
      break;
    case PrimitiveType::Sphere:
      object->AddComponent<SphereCollider>();
      break;
    // A cylinder shares the capsule collider, so the physics sees rounded ends on it.
    case PrimitiveType::Capsule:
    case PrimitiveType::Cylinder:
      object->AddComponent<CapsuleCollider>();
      break;
    case PrimitiveType::Plane: {
      constexpr float kThickness = 0.02f;
      auto* box = object->AddComponent<BoxCollider>();
      box->size = Vec3(10, kThickness, 10);
      // The centre sits half the thickness below the origin: with 0.02 the box spans y from -0.02
      // to 0, so things rest at the height where the plane is drawn.
      box->center = Vec3(0, -kThickness / 2, 0);
      break;
    }
  }
  return object;
}

}  // namespace lh
