/*
 * Tests how bodies move under forces and gravity, how the simulated pose gets back to the
 * transform, and how kinematic bodies and removed ones behave. AddBody supplies a small box with a
 * body; the tests then advance it in fixed steps of kStep, which lets the expected speeds and
 * drops be worked out by hand. Changes made between steps, such as a push or a new position, are
 * checked after the next step.
 */
#include "PhysicsFixture.h"

namespace lh {
namespace {

using test::ExpectNear;

class RigidbodyTest : public test::PhysicsTest {
 protected:
  // The box has an edge of 0.5, so a body at rest on the ground has its center at y = 0.25.
  Rigidbody* AddBody(Vec3 position, float mass, bool gravity) {
    BoxCollider* box = AddBox("Body", position, {0.5f, 0.5f, 0.5f});
    auto* rb = box->gameObject().AddComponent<Rigidbody>();
    rb->mass = mass;
    rb->useGravity = gravity;
    return rb;
  }
};

TEST_F(RigidbodyTest, AOneOffPushChangesVelocityInTheNextStepOnly) {
  struct Case {
    ForceMode mode;
    float mass;
    Vec3 force;
    Vec3 expectedChange;
  };
  const Vec3 f(0, 330, 1100);
  // Force and Impulse depend on the mass, Acceleration and VelocityChange do not; Force and
  // Acceleration are also multiplied by the step. With a mass of 4, a force of -8 gives -8 x 0.02
  // / 4 = -0.04, while an impulse of 10 gives 2.5.
  const Case cases[] = {
      {ForceMode::Force, 1.0f, f, f * kStep},             // force * step / mass
      {ForceMode::Force, 0.25f, f, f * (kStep / 0.25f)},  //
      {ForceMode::Force, 4.0f, {-8, 0, 2}, Vec3(-8, 0, 2) * (kStep / 4.0f)},
      {ForceMode::Acceleration, 4.0f, {0, 10, 0}, {0, 10 * kStep, 0}},
      {ForceMode::Impulse, 4.0f, {0, 10, 0}, {0, 2.5f, 0}},
      {ForceMode::VelocityChange, 4.0f, {3, 0, 0}, {3, 0, 0}},
  };
  float x = 0;
  for (const Case& c : cases) {
    // The bodies of all cases stay in the world, so each one starts 100 m from the last to keep
    // them from touching.
    Rigidbody* rb = AddBody({x += 100, 50, 0}, c.mass, false);
    StepOnce();  // settles in; nothing pushes it
    ExpectNear(rb->velocity(), {}, 1e-6f);
    rb->AddForce(c.force, c.mode);
    ExpectNear(rb->velocity(), {}, 1e-6f, "nothing happens before the step");
    StepOnce();
    ExpectNear(rb->velocity(), c.expectedChange, 1e-4f * (1 + c.expectedChange.Length()));
    // A force that was not cleared after its step would show here as a second gain in speed.
    StepOnce();
    ExpectNear(rb->velocity(), c.expectedChange, 1e-4f * (1 + c.expectedChange.Length()), "no lasting push");
  }
  // With gravity the push adds to the fall.
  Rigidbody* falling = AddBody({-100, 50, 0}, 2.0f, true);
  // The default mode is a force, so 10 x 0.02 / 2 adds 0.1 along z while gravity takes 0.1962 from
  // y.
  falling->AddForce({0, 0, 10});
  StepOnce();
  ExpectNear(falling->velocity(), {0, -9.81f * kStep, 10 * kStep / 2.0f}, 1e-4f);
}

TEST_F(RigidbodyTest, FallingBodyLandsOnTheGroundAndWritesItsPositionBack) {
  AddGround();
  Rigidbody* rb = AddBody({0, 5, 0}, 1.0f, true);
  constexpr int kSteps = 25;
  for (int i = 0; i < kSteps; ++i) StepOnce();
  // Each step first gains g * dt of speed, then moves by the new speed * dt.
  const float dropped = 5 - rb->transform().Position().y;
  // The steps add up 1 + 2 + ... + 25 = 325, so the drop is 9.81 x 0.0004 x 325, about 1.28 m. The
  // body is still well above the ground, and no contact disturbs the sum.
  EXPECT_NEAR(dropped, 9.81f * kStep * kStep * kSteps * (kSteps + 1) / 2, 1e-3f) << "free fall";
  EXPECT_NEAR(rb->velocity().y, -9.81f * kStep * kSteps, 1e-4f);
  w.StepSeconds(3.0, kStep);
  EXPECT_NEAR(rb->transform().Position().y, 0.25f, 0.03f) << "rests on the ground (half its 0.5 size above 0)";
  EXPECT_LT(rb->velocity().Length(), 0.05f);
  // Game code may put a dynamic body elsewhere; the simulation takes the new place.
  rb->transform().SetPosition({10, 3, 10});
  StepOnce();
  EXPECT_NEAR(rb->transform().Position().x, 10.0f, 1e-3f);
  // It falls from the new height within the same step, so y must already be below 3.
  EXPECT_LT(rb->transform().Position().y, 3.0f);
}

TEST_F(RigidbodyTest, KinematicBodyStaysPutAndFollowsItsTransform) {
  AddGround();
  Rigidbody* rb = AddBody({0, 5, 0}, 1.0f, true);
  rb->isKinematic = true;
  // Neither the push nor the velocity may move a kinematic body; only its transform does.
  rb->AddForce({100, 100, 100});
  rb->SetVelocity({5, 5, 5});
  w.StepSeconds(1.0, kStep);
  ExpectNear(rb->transform().Position(), {0, 5, 0}, 1e-6f);
  rb->transform().SetPosition({3, 2, 0});
  StepOnce();
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({3, 10, 0}, Vec3::Down(), hit));
  EXPECT_EQ(hit.collider, rb->GetComponent<Collider>()) << "its collider moved with it";
  ExpectNear(rb->transform().Position(), {3, 2, 0}, 1e-6f);
}

TEST_F(RigidbodyTest, BodyMadeKinematicInFlightStopsAndRidesOnItsNewParent) {
  Rigidbody* arrow = AddBody({0, 20, 0}, 0.1f, true);
  arrow->AddForce({0, 0, 20});
  w.StepSeconds(0.2, kStep);
  ASSERT_GT(arrow->velocity().Length(), 1.0f);
  GameObject* target = w.world.CreateObject("Target");
  target->transform().SetPosition({1, 1, 1});
  // The velocity is cleared before the switch, so the later return to dynamic starts from rest.
  arrow->SetVelocity({});
  arrow->isKinematic = true;
  const Vec3 stuckAt = arrow->transform().Position();
  // With true the world pose is kept, so taking a parent at (1, 1, 1) must not shift the arrow.
  arrow->transform().SetParent(&target->transform(), true);
  w.StepSeconds(0.5, kStep);
  ExpectNear(arrow->transform().Position(), stuckAt, 1e-5f);
  // Only the parent is moved; the arrow's world position has to follow it, and so does the
  // collider that the ray looks for.
  target->transform().Translate({0, 0, 5});
  StepOnce();
  ExpectNear(arrow->transform().Position(), stuckAt + Vec3(0, 0, 5), 1e-5f);
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast(stuckAt + Vec3(0, 10, 5), Vec3::Down(), hit));
  EXPECT_EQ(hit.gameObject(), &arrow->gameObject());
  // Made dynamic again it falls from where it is.
  arrow->isKinematic = false;
  w.StepSeconds(0.2, kStep);
  // Ten steps from rest drop it 9.81 x 0.0004 x 55, about 0.22 m, which leaves room above the
  // limit of 0.1.
  EXPECT_LT(arrow->transform().Position().y, stuckAt.y - 0.1f);
}

TEST_F(RigidbodyTest, RemovingTheRigidbodyLeavesAStaticCollider) {
  Rigidbody* rb = AddBody({0, 5, 0}, 1.0f, true);
  // The body is let fall first, so that the later standstill comes from the removal. After it rb
  // is dangling, and the object is looked up by name.
  w.StepSeconds(0.2, kStep);
  w.world.DestroyImmediate(rb);
  const Vec3 at = w.world.Find("Body")->transform().Position();
  w.StepSeconds(0.5, kStep);
  ExpectNear(w.world.Find("Body")->transform().Position(), at, 1e-6f);
}

}  // namespace
}  // namespace lh
