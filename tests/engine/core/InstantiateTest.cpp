/*
 * Tests how World::Instantiate copies a template's object tree, and how methods registered by name
 * are called through reflection. The copying tests build a template in code, instantiate it and
 * compare the copy's members with the original's. A reference to something inside the template
 * must lead to its counterpart in the copy, while one that leads outside keeps its target. The
 * reflection test logs the calls a component receives, so the converted argument can be read back.
 */
#include <gtest/gtest.h>

#include "engine/core/Template.h"
#include "support/TestRecords.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

// Local to this file through the unnamed namespace and independent of the type of the same name in
// the asset tests, as is Unit below.
class Health : public Component {
 public:
  float maxHitPoints = 10;
  static void Describe(TypeBuilder<Health>& t) {
    t.Name("Health");
    t.Field<&Health::maxHitPoints>("maxHitPoints");
  }
};

using test::Slot;

class Unit : public Component {
 public:
  float damage = 0;
  Ref<Health> health;      // inside the template: remapped
  Ref<GameObject> target;  // outside the template: kept
  std::vector<Ref<GameObject>> parts;
  std::vector<Slot> slots;
  // Registered with State instead of Field, which is what keeps it out of the copy.
  int hits = 0;  // runtime state: not copied
  static void Describe(TypeBuilder<Unit>& t) {
    t.Name("Unit");
    t.Field<&Unit::damage>("damage");
    t.Field<&Unit::health>("health");
    t.Field<&Unit::target>("target");
    t.Field<&Unit::parts>("parts");
    t.Field<&Unit::slots>("slots");
    t.State<&Unit::hits>("hits");
  }
};

TEST(Instantiate, CopiesFieldsAndRemapsReferencesIntoTheCopy) {
  test::TestWorld w;
  GameObject* outside = w.world.CreateObject("outside");

  Template tmpl("Soldier");
  GameObject& root = tmpl.Root();
  root.SetTag("Knight");
  GameObject* body = tmpl.CreateObject("Body");
  body->transform().SetLocalPosition(Vec3(0, 1, 0));
  GameObject* sword = tmpl.CreateObject("Sword", &body->transform());
  sword->SetActive(false);
  // Sits on Body while the Unit sits on the root, so remapping unit->health has to cross from one
  // object to another.
  auto* health = body->AddComponent<Health>();
  health->maxHitPoints = 42;
  auto* unit = root.AddComponent<Unit>();
  unit->damage = 3;
  unit->health = health;
  unit->target = outside;
  // Mixes two inner objects with an outer one, so each list element has to be decided separately.
  unit->parts = {body, sword, outside};
  unit->slots = {Slot{sword, 7}};
  unit->hits = 5;
  unit->SetEnabled(false);

  // Given a component, Instantiate copies the whole object it belongs to and returns the matching
  // component of the copy.
  Unit* copy = w.world.Instantiate(*unit, Vec3(5, 0, 5), Quat::Euler(0, 90, 0));
  GameObject& copyRoot = copy->gameObject();
  EXPECT_EQ(copyRoot.Name(), "Soldier(Clone)");
  EXPECT_EQ(copyRoot.Tag(), "Knight");
  // The disabled switch set on the template's component is carried over.
  EXPECT_FALSE(copy->Enabled());
  EXPECT_EQ(copy->damage, 3);
  EXPECT_EQ(copy->hits, 0) << "runtime state starts fresh";

  Transform* copyBody = copyRoot.transform().Find("Body");
  ASSERT_NE(copyBody, nullptr);
  GameObject* copySword = &copyBody->Find("Sword")->gameObject();
  EXPECT_FALSE(copySword->ActiveSelf());
  // Compares addresses, because a reference still leading to the template's Health would show the
  // same 42 hit points.
  EXPECT_EQ(copy->health.Get(), copyBody->gameObject().GetComponent<Health>());
  EXPECT_EQ(copy->health->maxHitPoints, 42);
  EXPECT_EQ(copy->target.Get(), outside);
  ASSERT_EQ(copy->parts.size(), 3u);
  EXPECT_EQ(copy->parts[0].Get(), &copyBody->gameObject());
  EXPECT_EQ(copy->parts[1].Get(), copySword);
  EXPECT_EQ(copy->parts[2].Get(), outside);
  ASSERT_EQ(copy->slots.size(), 1u);
  // References inside a record inside a list are remapped as well, with the plain weight copied
  // beside them.
  EXPECT_EQ(copy->slots[0].holder.Get(), copySword);
  EXPECT_EQ(copy->slots[0].weight, 7);

  // The template is untouched, and placed at the given pose.
  EXPECT_EQ(unit->health.Get(), health);
  // Body sits at (0, 1, 0) under a root placed at (5, 0, 5). The turn about y leaves an offset
  // along y alone, so x is 5 and y is 1.
  EXPECT_NEAR(copyBody->Position().x, 5, 1e-5);
  EXPECT_NEAR(copyBody->Position().y, 1, 1e-5);
  EXPECT_NEAR(copyRoot.transform().EulerAngles().y, 90, 1e-3);
}

TEST(Instantiate, EachCopyIsIndependent) {
  test::TestWorld w;
  Template tmpl("Enemy");
  tmpl.Root().AddComponent<Health>();
  GameObject* parent = w.world.CreateObject("spawner");
  GameObject* a = w.world.Instantiate(tmpl.Root(), &parent->transform());
  GameObject* b = w.world.Instantiate(tmpl.Root(), &parent->transform());
  a->GetComponent<Health>()->maxHitPoints = 1;
  // Still the default of 10, so changing one copy reached neither its twin nor a shared original.
  EXPECT_EQ(b->GetComponent<Health>()->maxHitPoints, 10);
  EXPECT_EQ(parent->transform().ChildCount(), 2);
  // Copies are appended under the given parent, so the second one has index 1.
  EXPECT_EQ(b->transform().GetSiblingIndex(), 1);
}

}  // namespace
}  // namespace lh

namespace lh {
namespace {

class Menu : public Component {
 public:
  std::vector<std::string> calls;
  void Open() { calls.push_back("Open"); }
  void SetQuality(int level) { calls.push_back("SetQuality " + std::to_string(level)); }
  void SetVolume(float v) { calls.push_back("SetVolume " + std::to_string(v)); }
  static void Describe(TypeBuilder<Menu>& t) {
    t.Name("Menu");
    t.Method<&Menu::Open>("Open");
    t.Method<&Menu::SetQuality>("SetQuality");
    t.Method<&Menu::SetVolume>("SetVolume");
  }
};

TEST(Reflection, NamedMethodsConvertTheirArgument) {
  test::TestWorld w;
  Menu* menu = w.world.CreateObject("menu")->AddComponent<Menu>();
  const TypeInfo& type = menu->Type();
  ASSERT_EQ(type.methods.size(), 3u);
  EXPECT_EQ(type.FindMethod("SetQuality")->arg, MethodArg::Int);
  // Open has no parameter, and the 5 passed here is dropped.
  type.FindMethod("Open")->invoke(static_cast<Component*>(menu), 5);
  // The float is truncated to fit the int parameter, so 2.7 arrives as 2.
  type.FindMethod("SetQuality")->invoke(static_cast<Component*>(menu), 2.7f);
  // The int becomes a float, which std::to_string prints with six decimals as "1.000000".
  type.FindMethod("SetVolume")->invoke(static_cast<Component*>(menu), 1);
  EXPECT_EQ(menu->calls, (std::vector<std::string>{"Open", "SetQuality 2", "SetVolume 1.000000"}));
  // An unregistered name gives null, so a caller has to test the result before using invoke.
  EXPECT_EQ(type.FindMethod("Close"), nullptr);
}

}  // namespace
}  // namespace lh
