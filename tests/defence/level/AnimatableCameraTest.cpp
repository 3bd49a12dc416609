#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "defence/level/AnimatableCamera.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "support/TestWorld.h"

namespace {

using Game::Scripts::FitFraming;

// A battlefield like a level's: the king near the camera, gates far off and
// to the sides, the field's corners on the ground, bar and lintel tops.
std::vector<Vec3> Battlefield() {
  return {{-0.8f, 0, -3.05f}, {-0.8f, 2.6f, -3.05f}, {-9, 0, 14},     {-9, 2.6f, 14}, {9, 0, 14},      {9, 2.6f, 14},
          {0, 0, 19},         {0, 2.6f, 19},         {-11.5f, 0, -5}, {11.5f, 0, -5}, {-11.5f, 0, 20}, {11.5f, 0, 20}};
}

// Fitting places the camera so that every point shows inside the safe part of
// the screen, and as close as that allows: some point touches the edge of the
// safe part on the axis that limits the view.
TEST(FitFraming, EveryPointInsideTheSafeAreaAndOneOnItsEdge) {
  struct Case {
    const char* what;
    int width, height;
    Vec3 euler;
    lh::Rect safe;
  };
  const Case cases[] = {
      {"landscape, tactic angle", 1280, 720, {47, 0, 0}, {0.02f, 0.22f, 0.96f, 0.5f}},
      {"tall phone held upright", 1080, 2520, {52, 0, 0}, {0.02f, 0.1f, 0.96f, 0.8f}},
      {"wide monitor, low angle", 2520, 1080, {40, 0, 0}, {0.02f, 0.2f, 0.96f, 0.55f}},
      {"square, the rig turned", 1000, 1000, {50, 30, 0}, {0.1f, 0.1f, 0.6f, 0.7f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lh::test::TestWorld w;
    w.world.SetScreenSize(c.width, c.height);
    lh::GameObject* rig = w.world.CreateObject("Rig");
    auto* camera = rig->AddComponent<lh::Camera>();
    const Quat rotation = Quat::Euler(c.euler);
    const Vec3 at = FitFraming(rotation, Battlefield(), camera->fieldOfView, camera->aspect(), c.safe, Vec3(0, 99, 0));
    rig->transform().SetPositionAndRotation(at, rotation);

    const float x0 = c.safe.xMin() * c.width, x1 = c.safe.xMax() * c.width;
    const float y0 = c.safe.yMin() * c.height, y1 = c.safe.yMax() * c.height;
    float nearestEdge = 1e9f;
    for (const Vec3& p : Battlefield()) {
      const Vec3 s = camera->WorldToScreenPoint(p);
      EXPECT_GT(s.z, 0) << "in front of the camera";
      EXPECT_GE(s.x, x0 - 0.5f);
      EXPECT_LE(s.x, x1 + 0.5f);
      EXPECT_GE(s.y, y0 - 0.5f);
      EXPECT_LE(s.y, y1 + 0.5f);
      nearestEdge =
          std::min({nearestEdge, std::fabs(s.x - x0), std::fabs(s.x - x1), std::fabs(s.y - y0), std::fabs(s.y - y1)});
    }
    EXPECT_LT(nearestEdge, 1.0f) << "no closer place would still show every point";
    EXPECT_NEAR(rig->transform().EulerAngles().x, c.euler.x, 0.01f) << "the angle is the authored one";
  }
}

TEST(FitFraming, TallerScreensStandFurtherBackForTheSameBattlefield) {
  const Quat rotation = Quat::Euler(47, 0, 0);
  const lh::Rect safe(0.02f, 0.2f, 0.96f, 0.6f);
  const Vec3 wide = FitFraming(rotation, Battlefield(), 60, 16.0f / 9.0f, safe, Vec3());
  const Vec3 tall = FitFraming(rotation, Battlefield(), 60, 9.0f / 21.0f, safe, Vec3());
  const Vec3 king(-0.8f, 0, -3.05f);
  EXPECT_GT(std::sqrt(Vec3::SqrDistance(tall, king)), 1.5f * std::sqrt(Vec3::SqrDistance(wide, king)));
}

TEST(FitFraming, NothingToFrameKeepsTheFallback) {
  const Vec3 fallback(1, 2, 3);
  const Vec3 at = FitFraming(Quat::Euler(47, 0, 0), {}, 60, 1.5f, lh::Rect(0, 0, 1, 1), fallback);
  EXPECT_EQ(at.x, fallback.x);
  EXPECT_EQ(at.y, fallback.y);
  EXPECT_EQ(at.z, fallback.z);
}

}  // namespace
