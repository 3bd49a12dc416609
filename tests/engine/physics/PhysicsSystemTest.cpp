/*
 * Tests the link between a PhysicsWorld and a world that had colliders before it: attaching takes
 * in the active ones, clearing the world drops them, and new ones are picked up afterwards. A
 * second test checks that the physics components can be found and created by type name and that
 * their fields are registered.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

// A 10 x 10 slab whose top is at y = 0.
GameObject* Slab(World& world, const char* name) {
  GameObject* o = world.CreateObject(name);
  auto* box = o->AddComponent<BoxCollider>();
  box->size = Vec3(10, 0.02f, 10);
  box->center = Vec3(0, -0.01f, 0);
  return o;
}

TEST(PhysicsSystemTest, PicksUpCollidersMadeBeforeItAndForgetsAClearedScene) {
  test::TestWorld w;
  GameObject* ground = Slab(w.world, "Ground");
  Slab(w.world, "Hidden")->SetActive(false);
  // Without a system, Find answers null while Of throws, so callers choose between the two by
  // whether physics is optional.
  EXPECT_EQ(PhysicsWorld::Find(w.world), nullptr);
  EXPECT_THROW(PhysicsWorld::Of(w.world), std::logic_error);
  {
    // The inner scope ends the physics while the world lives on, which the last step after it
    // depends on.
    PhysicsWorld physics;
    physics.Attach(w.world);
    EXPECT_EQ(&PhysicsWorld::Of(w.world), &physics);
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({0, 5, 0}, Vec3::Down(), hit));
    EXPECT_EQ(hit.gameObject(), ground);
    EXPECT_EQ(physics.ColliderCount(), 1) << "the inactive cube stays out";
    w.world.Clear();
    EXPECT_EQ(physics.ColliderCount(), 0);
    // The count alone could hide a shape left behind in the simulation, so a ray checks the empty
    // place too.
    EXPECT_FALSE(physics.Raycast({0, 5, 0}, Vec3::Down(), hit));
    // The system stays attached through the clear and has to accept the colliders of the next
    // scene.
    Slab(w.world, "Ground");
    w.Step(1, 0.02f);
    EXPECT_TRUE(physics.Raycast({0, 5, 0}, Vec3::Down(), hit));
    // It must be removed before the scope ends, or the world would keep a pointer to a destroyed
    // system.
    w.world.RemoveSystem(&physics);
  }
  // The colliders outlive the system without harm.
  w.Step(1, 0.02f);
}

TEST(PhysicsTypesTest, ComponentsAndFieldsAreRegistered) {
  TypeRegistry registry;
  RegisterPhysicsTypes(registry);
  struct Expect {
    const char* type;
    std::vector<const char*> fields;
  };
  const Expect expected[] = {
      {"BoxCollider", {"isTrigger", "center", "size"}},
      {"SphereCollider", {"isTrigger", "center", "radius"}},
      {"CapsuleCollider", {"isTrigger", "center", "radius", "height", "direction"}},
      {"Rigidbody", {"mass", "isKinematic", "useGravity", "velocity"}},
  };
  for (const Expect& e : expected) {
    const TypeInfo* t = registry.Find(e.type);
    ASSERT_NE(t, nullptr) << e.type;
    // Without a create function the type could be found by name but not added to an object.
    ASSERT_NE(t->createComponent, nullptr) << e.type;
    for (const char* f : e.fields) EXPECT_NE(t->FindField(f), nullptr) << e.type << "." << f;
  }
  EXPECT_TRUE(registry.Find("CapsuleCollider")->IsA(TypeOf<Collider>()));
  EXPECT_FALSE(registry.Find("Rigidbody")->FindField("velocity")->Serialized()) << "velocity is runtime state";
}

}  // namespace
}  // namespace lh
