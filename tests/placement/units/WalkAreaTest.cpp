/*
 * Checks the geometry of a walk area, a box given by its centre and full size, and which area of a
 * scene gets picked.
 */
#include <gtest/gtest.h>

#include "common/MathExpect.h"
#include "placement/units/WalkArea.h"
#include "support/TestWorld.h"

namespace {

TEST(WalkArea, TheBoxSpansCentrePlusMinusHalfTheArea) {
  WalkArea box;
  box.center = Vec3(10, 2, -4);
  box.area = Vec3(20, 6, 8);
  // Half the size goes to each side: x is 10 ± 10, y is 2 ± 3 and z is -4 ± 4.
  EXPECT_EQ(box.Min(), Vec3(0, -1, -8));
  EXPECT_EQ(box.Max(), Vec3(20, 5, 0));
  EXPECT_EQ(box.TopY(), 5);
  EXPECT_EQ(box.Height(), 6);
  struct Case {
    Vec3 point;
    bool inside;
  };
  const Case cases[] = {
      {{10, 2, -4}, true},      {{0, -1, -8}, true},      {{20, 5, 0}, true},  // faces included
      {{20.01f, 2, -4}, false}, {{10, 5.01f, -4}, false}, {{10, 2, -8.01f}, false}, {{-0.01f, 2, -4}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.point));
    EXPECT_EQ(box.Contains(c.point), c.inside);
  }
}

TEST(WalkArea, TheFirstActiveWalkAreaOfTheSceneIsUsed) {
  lh::test::TestWorld w;
  EXPECT_EQ(WalkArea::First(w.world), nullptr) << "none: idle units stand still";
  // Created before the others, so it would be picked if inactive areas were not passed over.
  lh::GameObject* hidden = w.world.CreateObject("Hidden area");
  hidden->AddComponent<WalkArea>();
  hidden->SetActive(false);
  auto* first = w.world.CreateObject("Meadow")->AddComponent<WalkArea>();
  w.world.CreateObject("Ford")->AddComponent<WalkArea>();
  EXPECT_EQ(WalkArea::First(w.world), first);
}

}  // namespace
