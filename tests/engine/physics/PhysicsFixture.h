#pragma once

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestWorld.h"

namespace lh::test {

inline void ExpectNear(Vec3 a, Vec3 b, float tol, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// A world with physics and helpers to build colliders. The physics is
// declared first so that it outlives the world's final clean-up.
class PhysicsTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 0.02f;  // one frame of exactly one fixed step

  PhysicsTest() { w.world.AddSystem(&physics); }

  BoxCollider* AddBox(const char* name, Vec3 position, Vec3 size, const char* tag = "Untagged") {
    GameObject* o = w.world.CreateObject(name);
    o->SetTag(tag);
    o->transform().SetPosition(position);
    auto* box = o->AddComponent<BoxCollider>();
    box->size = size;
    return box;
  }
  // The ground: a 40 x 40 slab whose top is at y = 0.
  BoxCollider* AddGround(const char* tag = "Floor") { return AddBox("Ground", {0, -0.5f, 0}, {40, 1, 40}, tag); }
  void StepOnce() { w.Step(1, kStep); }

  PhysicsWorld physics;
  TestWorld w;
};

}  // namespace lh::test
