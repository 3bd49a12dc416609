/*
 * Checks what moving a transform to another parent does to its pose, and how siblings are ordered
 * and reordered. The flag passed to SetParent picks which values survive: true keeps the world
 * pose and recomputes the local values, false keeps the local values and lets the world pose
 * change. Sibling order is read back by child name, or through the world's list of roots for
 * objects without a parent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/MathExpect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

std::vector<std::string> ChildNames(const Transform& parent) {
  std::vector<std::string> names;
  for (const Transform* c : parent.Children()) names.push_back(c->gameObject().Name());
  return names;
}

TEST(Reparent, KeepingTheWorldPoseKeepsPositionRotationAndSize) {
  test::TestWorld w;
  GameObject* border = w.world.CreateObject("Border");
  border->transform().SetPosition(Vec3(10, 0, 4));
  border->transform().SetRotation(Quat::Euler(0, 90, 0));
  border->transform().SetLocalScale(Vec3(2, 2, 2));

  GameObject* cube = w.world.CreateObject("Cube");
  cube->transform().SetPosition(Vec3(5, 1, -1));
  cube->transform().SetRotation(Quat::Euler(0, 30, 0));
  cube->transform().SetLocalScale(Vec3(0.7f, 0.2f, 0.1f));

  // The parent's scale of 2 is divided out to keep the size, so the local scale becomes (0.7, 0.2,
  // 0.1) / 2 = (0.35, 0.1, 0.05). That scale is uniform, so the differing rotations cause no skew.
  ASSERT_TRUE(cube->transform().SetParent(&border->transform(), true));
  EXPECT_TRUE(VecNear(cube->transform().Position(), Vec3(5, 1, -1), 1e-5f));
  EXPECT_NEAR(cube->transform().EulerAngles().y, 30, 1e-3f);
  EXPECT_TRUE(VecNear(cube->transform().LossyScale(), Vec3(0.7f, 0.2f, 0.1f), 1e-6f)) << "a dash keeps its size";
  EXPECT_TRUE(VecNear(cube->transform().LocalScale(), Vec3(0.35f, 0.1f, 0.05f), 1e-6f));

  // Moving the parent carries the child with it.
  border->transform().Translate(Vec3(0, 0, 3));
  // World z goes from -1 to 2, the full 3 units. The parent faces +x and has scale 2, so this also
  // shows that Translate moved it along the world axes and unscaled.
  EXPECT_TRUE(VecNear(cube->transform().Position(), Vec3(5, 1, 2), 1e-5f));

  // Back to the top level, still where it is and as big as it is.
  ASSERT_TRUE(cube->transform().SetParent(nullptr, true));
  // The world scale becomes the local scale again, which undoes the halving from the first
  // reparenting.
  EXPECT_TRUE(VecNear(cube->transform().Position(), Vec3(5, 1, 2), 1e-5f));
  EXPECT_TRUE(VecNear(cube->transform().LocalScale(), Vec3(0.7f, 0.2f, 0.1f), 1e-6f));
}

TEST(Reparent, KeepingTheLocalPlacementCarriesItIntoTheParentsFrame) {
  test::TestWorld w;
  GameObject* demo = w.world.CreateObject("demo");
  demo->transform().SetPosition(Vec3(8, 0, 2));
  demo->transform().SetRotation(Quat::Euler(0, -90, 0));
  GameObject* tile = w.world.CreateObject("Indicator(Clone)");
  tile->transform().SetLocalPosition(Vec3(0, 0.05f, 0));
  tile->transform().SetLocalScale(Vec3(2, 0.1f, 2));

  ASSERT_TRUE(tile->transform().SetParent(&demo->transform(), false));
  // Compared exactly, since local values are to be kept as they are, not recomputed through the
  // parent.
  EXPECT_EQ(tile->transform().LocalPosition(), Vec3(0, 0.05f, 0));
  EXPECT_EQ(tile->transform().LocalScale(), Vec3(2, 0.1f, 2));
  // The parent's turn about y does not affect an offset along y, so the world position is (8, 0,
  // 2) plus 0.05 in height.
  EXPECT_TRUE(VecNear(tile->transform().Position(), Vec3(8, 0.05f, 2), 1e-5f)) << "under the demo character";
}

TEST(Reparent, AFlatParentAxisLeavesThatAxisAlone) {
  test::TestWorld w;
  GameObject* flat = w.world.CreateObject("Flat");
  flat->transform().SetLocalScale(Vec3(2, 0, 2));
  GameObject* child = w.world.CreateObject("Child");
  child->transform().SetLocalScale(Vec3(1, 3, 1));
  ASSERT_TRUE(child->transform().SetParent(&flat->transform(), true));
  // The x and z scales are divided by the parent's 2, giving 0.5. The parent's y scale is 0, so
  // there is no local value that could preserve the height, and the child keeps its 3.
  EXPECT_EQ(child->transform().LocalScale(), Vec3(0.5f, 3, 0.5f)) << "no division by 0";
}

TEST(SiblingOrder, NewChildrenGoLastAndAnElementMovesAfterThem) {
  // The grid view: cells are added last, then the arrow is moved to index G².
  test::TestWorld w;
  GameObject* panel = w.world.CreateObject("Grid panel");
  GameObject* arrow = w.world.CreateObject("Arrow", &panel->transform());
  for (int k = 0; k < 4; ++k) w.world.CreateObject(std::to_string(k), &panel->transform());
  EXPECT_EQ(ChildNames(panel->transform()), (std::vector<std::string>{"Arrow", "0", "1", "2", "3"}));

  // There are five children, so index 4 is the last place. The index names the arrow's final
  // position, and the cells behind it each move up by one.
  arrow->transform().SetSiblingIndex(4);
  EXPECT_EQ(ChildNames(panel->transform()), (std::vector<std::string>{"0", "1", "2", "3", "Arrow"}));
  EXPECT_EQ(arrow->transform().GetSiblingIndex(), 4);
  EXPECT_EQ(panel->transform().GetChild(0)->gameObject().Name(), "0");

  struct Case {
    int index;
    std::vector<std::string> order;
  };
  // The cases share one arrow, so each starts from the order the previous one left. An index
  // outside 0 to 4 is clamped to the nearer end.
  const Case cases[] = {
      {0, {"Arrow", "0", "1", "2", "3"}},
      {2, {"0", "1", "Arrow", "2", "3"}},
      {99, {"0", "1", "2", "3", "Arrow"}},  // past the end: last
      {-5, {"Arrow", "0", "1", "2", "3"}},  // below 0: first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    arrow->transform().SetSiblingIndex(c.index);
    EXPECT_EQ(ChildNames(panel->transform()), c.order);
  }

  // A copy made under the panel is its last child, keeping the original's local values.
  GameObject* cell = w.world.CreateObject("Cell");
  cell->transform().SetLocalPosition(Vec3(3, 4, 0));
  GameObject* copy = w.world.Instantiate(*cell, &panel->transform());
  // The panel already had five children, at indices 0 to 4.
  EXPECT_EQ(copy->transform().GetSiblingIndex(), 5);
  EXPECT_EQ(copy->transform().LocalPosition(), Vec3(3, 4, 0));

  // Reparenting moves an object to the end of its new parent's children.
  GameObject* other = w.world.CreateObject("Other panel");
  w.world.CreateObject("x", &other->transform());
  // The move must also remove the arrow from the old panel's list, where the remaining children
  // close the gap and keep their order.
  ASSERT_TRUE(arrow->transform().SetParent(&other->transform(), false));
  EXPECT_EQ(ChildNames(other->transform()), (std::vector<std::string>{"x", "Arrow"}));
  EXPECT_EQ(ChildNames(panel->transform()), (std::vector<std::string>{"0", "1", "2", "3", "Cell(Clone)"}));
}

TEST(SiblingOrder, TopLevelObjectsReorderAmongTheRoots) {
  test::TestWorld w;
  GameObject* a = w.world.CreateObject("a");
  GameObject* b = w.world.CreateObject("b");
  GameObject* c = w.world.CreateObject("c");
  // Objects without a parent are indexed among the roots. Moving c to the front turns a, b, c into
  // c, a, b, so a and b each shift by one.
  c->transform().SetSiblingIndex(0);
  EXPECT_EQ(c->transform().GetSiblingIndex(), 0);
  EXPECT_EQ(a->transform().GetSiblingIndex(), 1);
  EXPECT_EQ(b->transform().GetSiblingIndex(), 2);
  c->transform().SetAsLastSibling();
  EXPECT_EQ(w.world.Roots().back(), &c->transform());
}

}  // namespace
}  // namespace lh
