/*
 * Tests when trigger contacts are reported and to whom. SetUp stands a trigger capsule on the
 * ground with a dynamic box above it and puts a ContactLog on both, so each test reads from the
 * two logs which collider each side was told about. The tests vary one condition at a time: a
 * disabled receiver or trigger, a receiver that goes inactive during the callback, a kinematic
 * body, or no body at all.
 */
#include <string>
#include <vector>

#include "PhysicsFixture.h"

namespace lh {
namespace {

// Records the trigger contacts its object receives.
class ContactLog : public Component {
 public:
  // Holds the other side's collider once per call, so a repeated report shows up as a second
  // entry.
  std::vector<Collider*> others;
  bool deactivateOnContact = false;
  void OnTriggerEnter(Collider& other) override {
    others.push_back(&other);
    // Takes the object out of the simulation while its contact is still being delivered.
    if (deactivateOnContact) gameObject().SetActive(false);
  }
};

class TriggerTest : public test::PhysicsTest {
 protected:
  // A box that falls from above through a trigger capsule standing on the ground.
  void SetUp() override {
    AddGround();
    GameObject* post = w.world.CreateObject("Post");
    // The 2 m capsule centered at y = 1 reaches from the ground to 2, right under the box.
    post->transform().SetPosition({0, 1, 0});
    capsule = post->AddComponent<CapsuleCollider>();
    capsule->isTrigger = true;
    postLog = post->AddComponent<ContactLog>();
    // The underside starts at 3.75, so the box falls 1.75 m before it touches the capsule.
    box = AddBox("Box", {0, 4, 0}, {0.5f, 0.5f, 0.5f});
    box->gameObject().AddComponent<Rigidbody>();
    boxLog = box->gameObject().AddComponent<ContactLog>();
  }

  CapsuleCollider* capsule = nullptr;
  BoxCollider* box = nullptr;
  ContactLog* postLog = nullptr;
  ContactLog* boxLog = nullptr;
};

TEST_F(TriggerTest, FallingBoxEnteringATriggerReportsOnceToEachSide) {
  // After 0.3 s the box has dropped only about half a meter.
  w.StepSeconds(0.3, kStep);
  EXPECT_TRUE(postLog->others.empty()) << "still above the capsule";
  w.StepSeconds(2.0, kStep);
  EXPECT_EQ(postLog->others, std::vector<Collider*>{box});
  EXPECT_EQ(boxLog->others, std::vector<Collider*>{capsule});
  EXPECT_NEAR(box->transform().Position().y, 0.25f, 0.03f) << "passed through the trigger and rests on the ground";
}

TEST_F(TriggerTest, SwitchedOffReceiverOrTriggerGetsNoContact) {
  postLog->SetEnabled(false);
  w.StepSeconds(2.0, kStep);
  EXPECT_TRUE(postLog->others.empty()) << "a disabled component is not told";
  // The other side is still told: switching off one receiver does not cancel the contact.
  EXPECT_EQ(boxLog->others.size(), 1u);

  // Lift the box and drop it again with the trigger switched off: nothing; back on while inside: a new contact.
  boxLog->others.clear();
  box->transform().SetPosition({0, 4, 0});
  // Placing the box does not reset its speed, so it is cleared to make the second drop start from
  // rest.
  box->GetComponent<Rigidbody>()->SetVelocity({});
  capsule->SetEnabled(false);
  w.StepSeconds(2.0, kStep);
  EXPECT_TRUE(boxLog->others.empty());
  // The box already lies inside the capsule, so the new contact comes from the switch and not from
  // any movement.
  capsule->SetEnabled(true);
  w.StepSeconds(0.1, kStep);
  EXPECT_EQ(boxLog->others, std::vector<Collider*>{capsule});
}

TEST_F(TriggerTest, ReceiverThatSwitchesItselfOffInTheCallbackIsSafe) {
  boxLog->deactivateOnContact = true;
  w.StepSeconds(2.0, kStep);
  EXPECT_EQ(boxLog->others.size(), 1u);
  EXPECT_FALSE(box->gameObject().ActiveSelf());
  EXPECT_FALSE(box->InSimulation());
}

TEST_F(TriggerTest, KinematicBodyMovedIntoATriggerIsReported) {
  box->GetComponent<Rigidbody>()->isKinematic = true;
  // This is 5 m to the side of the capsule, so the first half second must stay silent.
  box->transform().SetPosition({5, 1, 0});
  w.StepSeconds(0.5, kStep);
  EXPECT_TRUE(postLog->others.empty());
  box->transform().SetPosition({0, 1, 0});
  w.StepSeconds(0.5, kStep);
  EXPECT_EQ(postLog->others, std::vector<Collider*>{box});
  EXPECT_EQ(boxLog->others, std::vector<Collider*>{capsule});
}

TEST_F(TriggerTest, TwoStaticCollidersDoNotReportContacts) {
  // The box keeps its collider and its log; only the body goes, so neither side has one and even a
  // full overlap is not reported.
  w.world.DestroyImmediate(box->GetComponent<Rigidbody>());
  box->transform().SetPosition({0, 1, 0});
  w.StepSeconds(0.5, kStep);
  EXPECT_TRUE(postLog->others.empty());
  EXPECT_TRUE(boxLog->others.empty());
}

}  // namespace
}  // namespace lh
