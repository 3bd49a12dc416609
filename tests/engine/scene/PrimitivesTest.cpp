/*
 * Checks that each primitive comes with the mesh and collider expected of it, by asking the
 * physics as well as the components. The first test runs a table of types, stands each object on
 * its own stretch of the x axis and drops a ray on it to measure the collider's top. The second
 * takes the collider off a cube and shows that the ray then reaches the ground beneath, while the
 * cube keeps its renderer.
 */
#include "engine/physics/PhysicsFixture.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Primitives.h"

namespace lh {
namespace {

using test::ExpectNear;

class PrimitivesTest : public test::PhysicsTest {};

TEST_F(PrimitivesTest, EachPrimitiveHasItsMeshAndAMatchingCollider) {
  struct Case {
    PrimitiveType type;
    const char* name;
    PrimitiveMesh mesh;
    ColliderShape shape;
    float topY;  // where a ray from above meets it, standing at the origin
  };
  const Case cases[] = {
      {PrimitiveType::Cube, "Cube", PrimitiveMesh::Cube, ColliderShape::Box, 0.5f},
      {PrimitiveType::Sphere, "Sphere", PrimitiveMesh::Sphere, ColliderShape::Sphere, 0.5f},
      {PrimitiveType::Capsule, "Capsule", PrimitiveMesh::Capsule, ColliderShape::Capsule, 1.0f},
      {PrimitiveType::Cylinder, "Cylinder", PrimitiveMesh::Cylinder, ColliderShape::Capsule, 1.0f},
      {PrimitiveType::Plane, "Plane", PrimitiveMesh::Plane, ColliderShape::Box, 0.0f},
  };
  float x = 0;
  for (const Case& c : cases) {
    GameObject* o = CreatePrimitive(w.world, c.type);
    // Twenty units apart, so a ray at one x meets only its own object; the plane, the widest,
    // reaches just 5 units to each side.
    o->transform().SetPosition({x += 20, 0, 0});
    EXPECT_EQ(o->Name(), c.name);
    ASSERT_NE(o->GetComponent<MeshRenderer>(), nullptr) << c.name;
    EXPECT_EQ(o->GetComponent<MeshRenderer>()->mesh, c.mesh) << c.name;
    auto* col = o->GetComponent<Collider>();
    ASSERT_NE(col, nullptr) << c.name;
    EXPECT_EQ(col->shape(), c.shape) << c.name;
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({x, 10, 0}, Vec3::Down(), hit)) << c.name;
    EXPECT_NEAR(hit.point.y, c.topY, 1e-3f) << c.name;
    EXPECT_EQ(hit.gameObject(), o);
  }
  EXPECT_EQ(CreatePrimitive(w.world, PrimitiveType::Cube, "Border cube")->Name(), "Border cube");
  // The plane spans 10 x 10.
  RaycastHit hit;
  // x is still 100, the plane's centre, because the plane is the last case: 104.9 lies inside its
  // half width of 5 and 105.1 outside. Another case added after it would break this.
  EXPECT_TRUE(physics.Raycast({x + 4.9f, 10, 4.9f}, Vec3::Down(), hit));
  EXPECT_FALSE(physics.Raycast({x + 5.1f, 10, 0}, Vec3::Down(), hit));
}

TEST_F(PrimitivesTest, CubeWithoutItsColliderIsNotHit) {
  GameObject* ground = CreatePrimitive(w.world, PrimitiveType::Plane, "Ground");
  ground->transform().SetLocalScale({4, 1, 4});
  GameObject* cube = CreatePrimitive(w.world, PrimitiveType::Cube);
  // Half a unit up, the unit cube rests on the ground with its top at y = 1, so the ray meets it
  // first.
  cube->transform().SetPosition({1, 0.5f, 1});
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({1, 10, 1}, Vec3::Down(), hit));
  EXPECT_EQ(hit.gameObject(), cube);
  w.world.DestroyImmediate(cube->GetComponent<Collider>());
  EXPECT_EQ(cube->GetComponent<Collider>(), nullptr);
  ASSERT_NE(cube->GetComponent<MeshRenderer>(), nullptr);
  // No step comes between the removal and this ray: queries must notice a destroyed collider at
  // once.
  ASSERT_TRUE(physics.Raycast({1, 10, 1}, Vec3::Down(), hit));
  EXPECT_EQ(hit.gameObject(), ground);
  ExpectNear(hit.point, {1, 0, 1}, 1e-3f);
  StepOnce();
  EXPECT_EQ(physics.ColliderCount(), 1);
}

}  // namespace
}  // namespace lh
