/*
 * Checks how a world's objects and components are looked up, and how transforms behave when they
 * are parented, ordered and turned. Each test builds a small scene through its own TestWorld,
 * changes activity, tags or components, and compares the query results, order included. Object
 * order and component order are part of the contract here, so a scene's creation sequence matters
 * as much as its shape. Destroy takes effect at the end of the frame, so tests call Step() before
 * expecting an object or component to be gone.
 */
#include <gtest/gtest.h>

#include "support/TestWorld.h"

namespace lh {
namespace {

// Two unrelated component types, so a lookup for one can be seen to ignore the other.
class Marker : public Component {};
class OtherMarker : public Component {};

// A small family for the type lookups: a derived type, an interface that is
// not a component, and a type whose Component part does not sit at its start
// (so a wrong pointer adjustment shows).
class Soldier : public Component {};
class Veteran : public Soldier {};
class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual std::string Say() const = 0;
};
// Unlike Crier, this type lists its component base first and reaches Soldier through two levels of
// inheritance, so it must match lookups for Veteran, Soldier and Speaker alike.
class Herald : public Veteran, public Speaker {
 public:
  std::string Say() const override { return "herald"; }
};
class Crier : public Speaker, public Soldier {
 public:
  std::string Say() const override { return "crier"; }
};

std::vector<std::string> Names(const std::vector<GameObject*>& objects) {
  std::vector<std::string> names;
  for (const GameObject* o : objects) names.push_back(o->Name());
  return names;
}

TEST(TagLookup, ReturnsActiveObjectsInCreationOrder) {
  test::TestWorld w;
  GameObject* group = w.world.CreateObject("group");
  GameObject* a = w.world.CreateObject("a");
  GameObject* b = w.world.CreateObject("b", &group->transform());
  GameObject* c = w.world.CreateObject("c");
  GameObject* d = w.world.CreateObject("d");
  // The expected order a, b, c, d rules out two other orders: tagging order would give d first,
  // and a depth-first walk would give b first, because its parent "group" is the oldest root.
  for (GameObject* o : {d, c, b, a}) o->SetTag("Enemy");  // tagged out of order
  EXPECT_EQ(Names(w.world.FindGameObjectsWithTag("Enemy")), (std::vector<std::string>{"a", "b", "c", "d"}));

  c->SetActive(false);
  group->SetActive(false);  // b is inactive through its parent
  EXPECT_EQ(Names(w.world.FindGameObjectsWithTag("Enemy")), (std::vector<std::string>{"a", "d"}));

  // Destroyed this frame: still there until the frame ends.
  w.world.Destroy(a);
  EXPECT_EQ(Names(w.world.FindGameObjectsWithTag("Enemy")), (std::vector<std::string>{"a", "d"}));
  w.Step();
  EXPECT_EQ(Names(w.world.FindGameObjectsWithTag("Enemy")), (std::vector<std::string>{"d"}));

  // Retagging must drop d from the "Enemy" results, and reactivating the group must bring b back
  // without tagging it again. c is still inactive and a is gone, so b is the single match.
  d->SetTag("Knight");
  group->SetActive(true);
  EXPECT_EQ(Names(w.world.FindGameObjectsWithTag("Enemy")), (std::vector<std::string>{"b"}));
  EXPECT_EQ(w.world.FindWithTag("Knight"), d);
  EXPECT_TRUE(w.world.FindGameObjectsWithTag("Nobody").empty());
}

TEST(TagLookup, CopyIntoCallerBufferKeepsItsCapacity) {
  test::TestWorld w;
  for (int i = 0; i < 10; ++i) w.world.CreateObject("e")->SetTag("Enemy");
  std::vector<GameObject*> buffer;
  buffer.reserve(64);
  // Taken after reserve(), which may move the storage. Ten results fit in 64 slots, so an
  // unchanged data pointer shows that the lookup filled this vector instead of replacing its
  // allocation.
  const GameObject* const* storage = buffer.data();
  w.world.FindGameObjectsWithTag("Enemy", buffer);
  EXPECT_EQ(buffer.size(), 10u);
  EXPECT_EQ(buffer.data(), storage);
}

TEST(ObjectLookup, FindsByTypeNameAndChild) {
  test::TestWorld w;
  GameObject* root = w.world.CreateObject("root");
  GameObject* a = w.world.CreateObject("a", &root->transform());
  GameObject* a1 = w.world.CreateObject("a1", &a->transform());
  GameObject* b = w.world.CreateObject("b", &root->transform());
  // Markers are added to a1, then b, then root, which differs from the hierarchy order root, a1,
  // b. A search that followed the order of adding would fail the checks below.
  Marker* onA1 = a1->AddComponent<Marker>();
  Marker* onB = b->AddComponent<Marker>();
  Marker* onRoot = root->AddComponent<Marker>();
  root->AddComponent<OtherMarker>();

  std::vector<Marker*> found;
  root->GetComponentsInChildren(found);
  EXPECT_EQ(found, (std::vector<Marker*>{onRoot, onA1, onB})) << "hierarchy order: depth first";

  // a1 stays active itself but is now inactive through its parent, so its marker drops out unless
  // the caller passes true to include inactive objects.
  a->SetActive(false);
  found.clear();
  root->GetComponentsInChildren(found);
  EXPECT_EQ(found, (std::vector<Marker*>{onRoot, onB}));
  found.clear();
  root->GetComponentsInChildren(found, true);
  EXPECT_EQ(found, (std::vector<Marker*>{onRoot, onA1, onB}));

  // root's marker was added after b's, and both are active, so the result does not follow the
  // order in which the components were added.
  EXPECT_EQ(w.world.FindObjectOfType<Marker>(), onRoot);
  EXPECT_EQ(w.world.Find("a1"), nullptr) << "inactive objects are not found by name";
  EXPECT_EQ(w.world.Find("b"), b);
  EXPECT_EQ(root->transform().Find("a"), &a->transform()) << "children are found even when inactive";
  EXPECT_EQ(root->transform().Find("a1"), nullptr) << "direct children only";
  // The search climbs from a1 past a, neither of which has an OtherMarker, and finds the one on
  // root even though a1 is inactive at this point.
  EXPECT_EQ(a1->GetComponentInParent<OtherMarker>(), root->GetComponent<OtherMarker>());
  EXPECT_EQ(a1->Path(), "root/a/a1");
}

// A lookup by type finds the first component that is of that type or derives
// from it, in component order, whatever types the same lookup met before on
// other objects.
TEST(ObjectLookup, FindsComponentsByTypeOrBaseInComponentOrder) {
  test::TestWorld w;
  // This object has a plain Soldier and is queried first in each round. What is learnt here about
  // Soldier must not spoil the answer for o, where the first match is a Crier.
  GameObject* plain = w.world.CreateObject("plain");
  Soldier* plainSoldier = plain->AddComponent<Soldier>();
  GameObject* o = w.world.CreateObject("o");
  Marker* marker = o->AddComponent<Marker>();
  Crier* crier = o->AddComponent<Crier>();
  Veteran* veteran = o->AddComponent<Veteran>();
  Soldier* soldier = o->AddComponent<Soldier>();
  Herald* herald = o->AddComponent<Herald>();

  // Asked twice in a row: the second answer comes from what the first learnt.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(plain->GetComponent<Soldier>(), plainSoldier);
    EXPECT_EQ(plain->GetComponent<Veteran>(), nullptr) << "a base is not one of its derived types";
    // Comparing with crier converts it to Soldier*, which shifts the address past the Speaker
    // part. The lookup must return that shifted pointer, not the start of the object.
    EXPECT_EQ(o->GetComponent<Soldier>(), crier) << "the first in component order";
    EXPECT_EQ(o->GetComponent<Crier>(), crier);
    EXPECT_EQ(o->GetComponent<Veteran>(), veteran);
    EXPECT_EQ(o->GetComponent<Herald>(), herald);
    EXPECT_EQ(o->GetComponent<OtherMarker>(), nullptr);
    // A fatal check, because the next line dereferences the result.
    ASSERT_NE(o->GetComponent<Speaker>(), nullptr);
    EXPECT_EQ(o->GetComponent<Speaker>()->Say(), "crier") << "an interface that is not a component";
    // Every component matches its own base class, so the answer is simply the first one added, the
    // marker that the Soldier lookups skip.
    EXPECT_EQ(o->GetComponent<Component>(), marker);

    std::vector<Soldier*> soldiers;
    o->GetComponents(soldiers);
    EXPECT_EQ(soldiers, (std::vector<Soldier*>{crier, veteran, soldier, herald}));
    std::vector<Speaker*> speakers;
    o->GetComponents(speakers);
    EXPECT_EQ(speakers, (std::vector<Speaker*>{crier, herald}));
    std::vector<Veteran*> veterans;
    o->GetComponents(veterans);
    EXPECT_EQ(veterans, (std::vector<Veteran*>{veteran, herald}));
  }

  // A component destroyed this frame is found until the frame ends.
  w.world.Destroy(crier);
  EXPECT_EQ(o->GetComponent<Soldier>(), crier);
  w.Step();
  // With the crier gone, the next match in component order moves up: veteran for Soldier, and
  // herald for Speaker, since veteran and soldier do not implement that interface.
  EXPECT_EQ(o->GetComponent<Soldier>(), veteran);
  EXPECT_EQ(o->GetComponent<Speaker>()->Say(), "herald");
  o->AddComponent<Crier>();
  EXPECT_EQ(o->GetComponent<Soldier>(), veteran) << "a new component comes last";
}

TEST(TransformHierarchy, ParentingKeepsWorldPoseAndSiblingOrder) {
  test::TestWorld w;
  GameObject* parent = w.world.CreateObject("parent");
  parent->transform().SetPosition(Vec3(10, 0, 0));
  parent->transform().SetRotation(Quat::Euler(0, 90, 0));
  parent->transform().SetLocalScale(Vec3(2, 2, 2));
  GameObject* child = w.world.CreateObject("child");
  child->transform().SetPosition(Vec3(10, 0, 4));
  // The world offset from parent to child is (0, 0, 4). A parent turned 90 degrees about y has its
  // local +x along world -z, so the offset lies on local -x, and the scale of 2 halves it: x = -2.
  ASSERT_TRUE(child->transform().SetParent(&parent->transform()));
  EXPECT_NEAR(child->transform().Position().z, 4, 1e-5);
  EXPECT_NEAR(child->transform().LocalPosition().x, -2, 1e-5) << "4 units ahead of +x-facing parent at scale 2";
  EXPECT_FALSE(parent->transform().SetParent(&child->transform())) << "no cycles";

  GameObject* second = w.world.CreateObject("second", &parent->transform());
  second->transform().SetAsFirstSibling();
  EXPECT_EQ(second->transform().GetSiblingIndex(), 0);
  EXPECT_EQ(child->transform().GetSiblingIndex(), 1);

  // Passing false keeps the local values instead of the world pose, so the local x of -2 becomes
  // the world x. The child also rejoins the roots at the end, behind its former parent.
  child->transform().SetParent(nullptr, false);
  EXPECT_NEAR(child->transform().Position().x, -2, 1e-5) << "local values kept";
  EXPECT_EQ(w.world.Roots().back(), &child->transform());
}

TEST(TransformHierarchy, LookAtTurnsAboutTheVerticalAxisOnly) {
  test::TestWorld w;
  GameObject* o = w.world.CreateObject("o");
  o->transform().LookAt(Vec3(5, 0, 0));
  EXPECT_NEAR(o->transform().EulerAngles().y, 90, 1e-3);
  // The object already faces +x from the first call. The expected yaw of 180 shows that LookAt
  // sets an absolute heading: adding 180 to the earlier 90 would give 270.
  o->transform().LookAt(Vec3(0, 0, -5));
  EXPECT_NEAR(o->transform().EulerAngles().y, 180, 1e-3);
  EXPECT_NEAR(o->transform().EulerAngles().x, 0, 1e-3);
}

}  // namespace
}  // namespace lh
