// World values of a child under a turned and scaled parent, and setting them
// back through the parent. The expected values are worked out by hand from the
// game's conventions: yaw 90 turns Forward (+z) to +x and Right (+x) to -z;
// pitch 90 turns Forward to -y and Up to +z; a parent scales a child's local
// position along the parent's own axes, before turning it.
#include <gtest/gtest.h>

#include "support/TestWorld.h"

namespace lh {
namespace {

void ExpectNear(Vec3 actual, Vec3 expected, const char* what) {
  constexpr float kTolerance = 1e-4f;
  EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

struct Case {
  const char* name;
  Vec3 parentPosition, parentEuler, parentScale;
  Vec3 localPosition, localEuler;
  Vec3 position, forward, up;  // the child's, in the world
};

// Each case on two lines: the parent and the child's local values, then the child in the world.
// clang-format off
const Case kCases[] = {
    {"yawed parent at scale 2, child ahead of it",
     {10, 0, 0}, {0, 90, 0}, {2, 2, 2}, {0, 0, 1}, {0, 0, 0},
     {12, 0, 0}, {1, 0, 0}, {0, 1, 0}},
    {"yawed parent at scale 2, child to its right and yawed too",
     {10, 0, 0}, {0, 90, 0}, {2, 2, 2}, {1, 0, 0}, {0, 90, 0},
     {10, 0, -2}, {0, 0, -1}, {0, 1, 0}},
    // The parent's turn applies after the child's: pitch then yaw would face -y.
    {"pitched parent at scale 3, yawed child above it",
     {0, 5, 0}, {90, 0, 0}, {3, 3, 3}, {0, 1, 0}, {0, 90, 0},
     {0, 5, 3}, {1, 0, 0}, {0, 0, 1}},
    // Scale 2 along the parent's x and 3 along its z, then the yaw.
    {"yawed parent with uneven scale, pitched child",
     {0, 0, 0}, {0, 90, 0}, {2, 1, 3}, {1, 0, 1}, {90, 0, 0},
     {3, 0, -2}, {0, -1, 0}, {1, 0, 0}},
};
// clang-format on

class TransformSpaceTest : public ::testing::Test {
 protected:
  // A parent posed as the case says, with a child at the case's local values.
  Transform& Build(const Case& c) {
    GameObject* parent = w.world.CreateObject("parent");
    parent->transform().SetPosition(c.parentPosition);
    parent->transform().SetEulerAngles(c.parentEuler);
    parent->transform().SetLocalScale(c.parentScale);
    GameObject* child = w.world.CreateObject("child", &parent->transform());
    child->transform().SetLocalPosition(c.localPosition);
    child->transform().SetLocalEulerAngles(c.localEuler);
    return child->transform();
  }

  test::TestWorld w;
};

TEST_F(TransformSpaceTest, ChildWorldPoseFollowsATurnedScaledParent) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Transform& child = Build(c);
    ExpectNear(child.Position(), c.position, "position");
    ExpectNear(child.Forward(), c.forward, "forward");
    ExpectNear(child.Up(), c.up, "up");
    ExpectNear(child.Rotation() * Vec3::Forward(), c.forward, "rotation");
    const Transform& parent = *child.Parent();
    ExpectNear(parent.TransformPoint(c.localPosition), c.position, "parent's TransformPoint");
    ExpectNear(parent.InverseTransformPoint(c.position), c.localPosition, "parent's InverseTransformPoint");
  }
}

TEST_F(TransformSpaceTest, SettingWorldPoseWritesTheLocalValuesUnderTheParent) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Transform& child = Build(c);
    child.SetLocalPosition({7, -3, 11});
    child.SetLocalEulerAngles({10, 20, 30});

    child.SetPosition(c.position);
    child.SetRotation(Quat::LookRotation(c.forward, c.up));
    ExpectNear(child.LocalPosition(), c.localPosition, "local position");
    const Quat local = Quat::Euler(c.localEuler);
    ExpectNear(child.LocalRotation() * Vec3::Forward(), local * Vec3::Forward(), "local forward");
    ExpectNear(child.LocalRotation() * Vec3::Up(), local * Vec3::Up(), "local up");
    ExpectNear(child.LocalScale(), {1, 1, 1}, "local scale untouched");
    // And the world values read back as they were set.
    ExpectNear(child.Position(), c.position, "position");
    ExpectNear(child.Forward(), c.forward, "forward");
    ExpectNear(child.Up(), c.up, "up");
  }
}

// Two levels: the middle object's own turn and scale apply to the grandchild.
TEST_F(TransformSpaceTest, GrandchildComposesBothLevels) {
  GameObject* top = w.world.CreateObject("top");
  top->transform().SetPosition({10, 0, 0});
  top->transform().SetEulerAngles({0, 90, 0});
  top->transform().SetLocalScale({2, 2, 2});
  GameObject* middle = w.world.CreateObject("middle", &top->transform());
  middle->transform().SetLocalPosition({0, 0, 1});
  middle->transform().SetLocalEulerAngles({0, 90, 0});
  middle->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
  GameObject* leaf = w.world.CreateObject("leaf", &middle->transform());
  leaf->transform().SetLocalPosition({0, 0, 2});

  ExpectNear(middle->transform().Position(), {12, 0, 0}, "middle position");
  ExpectNear(leaf->transform().Position(), {12, 0, -2}, "leaf position");
  ExpectNear(leaf->transform().Forward(), {0, 0, -1}, "leaf faces back after two quarter turns");
  ExpectNear(leaf->transform().LossyScale(), {1, 1, 1}, "2 x 0.5");

  // Placed back through both levels: (10, 0, -1) is (0.5, 0, 0) in the top's
  // space (undo its yaw, halve); less the middle's offset (0.5, 0, -1); undo
  // the middle's yaw (1, 0, 0.5); undo its half scale (2, 0, 1). Facing yaw 90
  // under two yaw-90 levels is yaw -90 locally, facing -x.
  leaf->transform().SetPosition({10, 0, -1});
  leaf->transform().SetRotation(Quat::Euler(0, 90, 0));
  ExpectNear(leaf->transform().LocalPosition(), {2, 0, 1}, "leaf local position");
  ExpectNear(leaf->transform().LocalRotation() * Vec3::Forward(), {-1, 0, 0}, "leaf local forward");
}

}  // namespace
}  // namespace lh
