/*
 * Tests ray queries against boxes, spheres and capsules: what counts as a hit, which collider
 * wins, what is written to the hit, and how exact the result stays over long distances. The tests
 * place colliders through the fixture and query the physics directly, often without running a
 * frame. Where a collider moves after it has been simulated, a step or an explicit sync has to
 * come before the query that should see it.
 */
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/assets/StateDump.h"

namespace lh {
namespace {

using test::ExpectNear;

class RaycastTest : public test::PhysicsTest {};

TEST_F(RaycastTest, HitDumpsWithThePathOfTheObjectHit) {
  AddGround();
  RaycastHit hit;
  const ValueType& type = ValueTypeOf<RaycastHit>::Get();
  // A fresh hit dumps with a null collider and zeros; the same object is then filled by the ray,
  // so the two dumps show exactly what a hit writes.
  EXPECT_EQ(ValueToJson(type, &hit).dump(),
            R"({"collider":null,"distance":0.0,"normal":[0.0,0.0,0.0],"point":[0.0,0.0,0.0]})");
  ASSERT_TRUE(physics.Raycast(Ray(Vec3(1, 5, 2), Vec3(0, -1, 0)), hit, 30.0f));
  EXPECT_EQ(ValueToJson(type, &hit).dump(),
            R"({"collider":"Ground","distance":5.0,"normal":[0.0,1.0,0.0],"point":[1.0,0.0,2.0]})");
}

TEST_F(RaycastTest, RaysThatMissLeaveTheHitUntouched) {
  AddGround();
  struct Case {
    Vec3 origin, direction;
    float maxDistance;
    const char* what;
  };
  // The ground spans x from -20 to 20 and y from -1 to 0. From y = 5 the top is 5 away, so a reach
  // of 4.9 falls short, and the start at y = -0.5 is in the middle of the slab.
  const Case cases[] = {
      {{0, 5, 0}, {0, 1, 0}, PhysicsWorld::kInfinity, "pointing away"},
      {{100, 5, 0}, {0, -1, 0}, PhysicsWorld::kInfinity, "beside the ground"},
      {{0, 5, 0}, {0, -1, 0}, 4.9f, "too short"},
      {{0, 5, 0}, {0, 0, 0}, PhysicsWorld::kInfinity, "no direction"},
      {{0, 5, 0}, {0, -1, 0}, -1.0f, "negative length"},
      {{0, 5, 0}, {0, -1, 0}, std::nanf(""), "NaN length"},
      {{0, -0.5f, 0}, {0, -1, 0}, PhysicsWorld::kInfinity, "starting inside the collider"},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    // A marker value that no query here would produce; if it survives, the miss wrote nothing.
    hit.distance = 123;
    EXPECT_FALSE(physics.Raycast(c.origin, c.direction, hit, c.maxDistance)) << c.what;
    EXPECT_EQ(hit.distance, 123) << c.what;
    EXPECT_EQ(hit.collider, nullptr) << c.what;
  }
  RaycastHit exact;
  // The direction is twice unit length, yet the distance must come out as 5 in world units and not
  // as 2.5 multiples of the direction.
  EXPECT_TRUE(physics.Raycast({0, 5, 0}, {0, -2, 0}, exact, 5.01f)) << "any direction length; reach includes the hit";
  EXPECT_NEAR(exact.distance, 5.0f, 1e-4f);
}

TEST_F(RaycastTest, FirstHitIsTheNearestSolidColliderAndSwitchedOffCollidersAreNotHit) {
  BoxCollider* ground = AddGround();
  BoxCollider* crate = AddBox("Crate", {0, 1, 0}, {2, 2, 2});
  BoxCollider* sensor = AddBox("Sensor", {0, 4, 0}, {2, 2, 2});
  sensor->isTrigger = true;
  // Each call uses a new hit, so a miss gives null instead of the collider from an earlier query.
  auto probe = [&]() -> Collider* {
    RaycastHit hit;
    return physics.Raycast({0, 10, 0}, {0, -1, 0}, hit) ? hit.collider : nullptr;
  };
  EXPECT_EQ(probe(), crate) << "the trigger above it is not hit";
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 10, 0}, {0, -1, 0}, hit));
  // The crate reaches from y = 0 to 2, so the ray from 10 travels 8. The sensor between 3 and 5
  // would have given 5.
  EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);

  crate->SetEnabled(false);
  EXPECT_EQ(probe(), ground) << "disabled component";
  EXPECT_FALSE(crate->InSimulation());
  crate->SetEnabled(true);
  EXPECT_EQ(probe(), crate);
  crate->gameObject().SetActive(false);
  EXPECT_EQ(probe(), ground) << "inactive object";
  crate->gameObject().SetActive(true);
  EXPECT_EQ(probe(), crate);
  // From here on crate is a dangling pointer; only ground and sensor remain valid.
  w.world.DestroyImmediate(crate);
  EXPECT_EQ(probe(), ground) << "destroyed collider";
  // The ground and the sensor are left: a trigger counts as a collider although rays pass through
  // it.
  EXPECT_EQ(physics.ColliderCount(), 2);
}

TEST_F(RaycastTest, DownwardProbeWithAndWithoutGround) {
  AddGround("Battle ground");
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({3, 50, -7}, Vec3::Down(), hit));
  ExpectNear(hit.point, {3, 0, -7}, 1e-3f);
  EXPECT_TRUE(hit.gameObject()->CompareTag("Battle ground"));
  // The slab ends at 20, so this ray comes down 0.1 inside the edge. The wider tolerance below
  // allows for float error over 1000 m.
  ASSERT_TRUE(physics.Raycast({19.9f, 1000, 19.9f}, Vec3::Down(), hit)) << "unlimited: far above, near the edge";
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-2f);
  RaycastHit none;
  EXPECT_FALSE(physics.Raycast({25, 50, 0}, Vec3::Down(), none)) << "past the edge of the ground";
  // The slab's underside is at -1, so a ray going down from -2 starts beneath it.
  EXPECT_FALSE(physics.Raycast({0, -2, 0}, Vec3::Down(), none)) << "below the ground";
}

TEST_F(RaycastTest, CollidersFollowTheirTransformsAndScale) {
  BoxCollider* box = AddBox("Box", {0, 0, 0}, {1, 1, 1});
  RaycastHit hit;
  box->transform().SetPosition({5, 0, 0});
  box->transform().SetLocalScale({2, 4, 2});
  ASSERT_TRUE(physics.Raycast({5, 10, 0}, Vec3::Down(), hit)) << "a new collider is seen at its pose at the query";
  EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f) << "scaled box: half of 1 x 4";

  // The step brings the simulation up to date with the pose, so the next move is one that it has
  // not seen yet.
  StepOnce();
  box->transform().SetPosition({-5, 0, 0});
  EXPECT_TRUE(physics.Raycast({5, 10, 0}, Vec3::Down(), hit)) << "moves within a frame wait for the next sync";
  physics.SyncTransforms();
  // The ray still aims at the old place, which must be empty after the sync.
  EXPECT_FALSE(physics.Raycast({5, 10, 0}, Vec3::Down(), hit));
  StepOnce();
  ASSERT_TRUE(physics.Raycast({-5, 10, 0}, Vec3::Down(), hit));

  // A child takes the scale of its parent; the center offset is in the object's scaled axes.
  GameObject* parent = w.world.CreateObject("Parent");
  parent->transform().SetPosition({0, 0, 10});
  parent->transform().SetLocalScale({3, 3, 3});
  // With false the local values are kept instead of the world pose; they are then set explicitly,
  // so only the parent's place and scale of 3 have an effect.
  box->transform().SetParent(&parent->transform(), false);
  box->transform().SetLocalScale({1, 1, 1});
  box->transform().SetLocalPosition({0, 0, 0});
  box->center = Vec3(0, 1, 0);
  StepOnce();
  ASSERT_TRUE(physics.Raycast({0, 10, 10}, Vec3::Down(), hit));
  // The center offset of 1 becomes 3 under the scale, and half the unit box becomes 1.5, which
  // puts the top at 4.5.
  EXPECT_NEAR(hit.point.y, 3.0f + 1.5f, 1e-3f);
  // Turned by 90 degrees about z, the box's long y axis lies along x.
  box->transform().SetLocalScale({1, 4, 1});
  box->center = Vec3();
  box->transform().SetLocalEulerAngles({0, 0, 90});
  StepOnce();
  ASSERT_TRUE(physics.Raycast({-20, 0, 10}, Vec3::Right(), hit));
  // The length along y is 1 x 4 x 3 = 12. Turned onto x it reaches 6 to each side, so the ray from
  // the left meets it at -6.
  EXPECT_NEAR(hit.point.x, -6.0f, 1e-3f);
}

TEST_F(RaycastTest, SpheresAndCapsulesHaveTheirDeclaredExtent) {
  GameObject* ball = w.world.CreateObject("Ball");
  ball->transform().SetPosition({0, 0, 0});
  // An uneven scale cannot turn the sphere into an ellipsoid: the factor 3 on y alone makes the
  // radius 3 in x as well.
  ball->transform().SetLocalScale({1, 3, 1});
  ball->AddComponent<SphereCollider>()->radius = 1.0f;
  GameObject* pill = w.world.CreateObject("Pill");
  pill->transform().SetPosition({10, 0, 0});
  auto* capsule = pill->AddComponent<CapsuleCollider>();
  capsule->radius = 0.5f;
  capsule->height = 4.0f;
  capsule->direction = 2;  // along z

  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({-10, 0, 0}, Vec3::Right(), hit));
  EXPECT_NEAR(hit.point.x, -3.0f, 1e-3f) << "the largest scale axis scales the radius";
  ASSERT_TRUE(physics.Raycast({10, 0, -10}, Vec3::Forward(), hit));
  EXPECT_NEAR(hit.point.z, -2.0f, 1e-3f) << "height is the whole length";
  EXPECT_EQ(hit.collider, capsule);
  // With a length of 4 and a radius of 0.5 the straight part ends at z = 1.5, so at 1.4 the full
  // radius is still above the axis. The rounded cap ends at 2.
  ASSERT_TRUE(physics.Raycast({10, 10, 1.4f}, Vec3::Down(), hit));
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
  EXPECT_FALSE(physics.Raycast({10, 10, 2.1f}, Vec3::Down(), hit)) << "past the cap";
}

}  // namespace
}  // namespace lh

namespace lh {
namespace {

TEST_F(RaycastTest, LongRaysStayExact) {
  AddGround();
  GameObject* ball = w.world.CreateObject("Ball");
  ball->transform().SetPosition({-3, 1, -3});
  ball->AddComponent<SphereCollider>();
  GameObject* post = w.world.CreateObject("Post");
  post->transform().SetPosition({3, 1, 3});
  post->AddComponent<CapsuleCollider>();
  for (float d : {10.0f, 500.0f, 5000.0f}) {
    for (int i = 0; i < 20; ++i) {
      const Vec3 target(-15 + i * 1.5f, 0, -10 + i * 0.5f);
      // The start is placed d away from a known ground point along a fixed slant, so the expected
      // hit is the target itself at any distance.
      const Vec3 origin = target + Vec3(0.3f, 1, -0.7f).Normalized() * d;
      RaycastHit hit;
      ASSERT_TRUE(physics.Raycast(origin, target - origin, hit)) << d;
      // Only ground points are compared, so a ray that meets the ball first is left out.
      if (hit.gameObject() == ball) continue;
      // The tolerance grows with the distance: about 0.0001 at 10 m and 0.005 at 5000 m.
      test::ExpectNear(hit.point, target, 1e-4f * (1 + d / 100), "ground point");
    }
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({-3, 1, -3 - d}, Vec3::Forward(), hit));
    // The default radius of 0.5 puts the near side of the ball at -3 - 0.5.
    EXPECT_NEAR(hit.point.z, -3.5f, 1e-4f * (1 + d / 100));
    EXPECT_NEAR(hit.distance, d - 0.5f, 1e-4f * d);
    // The height of 1.2 lies on the capsule's straight part, which runs from 0.5 to 1.5, so the
    // side is met at 3 - 0.5. From above, the cap is met at 1 + 1 = 2.
    ASSERT_TRUE(physics.Raycast({3 - d, 1.2f, 3}, Vec3::Right(), hit));
    EXPECT_NEAR(hit.point.x, 2.5f, 1e-4f * (1 + d / 100)) << "capsule side";
    ASSERT_TRUE(physics.Raycast({3, 1 + d, 3}, Vec3::Down(), hit));
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-4f * (1 + d / 100)) << "capsule cap";
  }
}

}  // namespace
}  // namespace lh
