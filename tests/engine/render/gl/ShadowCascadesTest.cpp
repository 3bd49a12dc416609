// The arithmetic of the sun's cascades: where the view is split, which part
// of the world each slice holds, and the two ways of fitting a light box to it.
#include "engine/render/gl/ShadowCascades.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace lh::gl {
namespace {

// A camera 10 m up looking 45° down along +z, 60° high, 16:9 (the game's framing).
ViewVolume GameView(Vec3 eye = Vec3(0, 10, 0), float yawRadians = 0) {
  ViewVolume v;
  v.eye = eye;
  const float c = std::cos(yawRadians), s = std::sin(yawRadians), d = std::sqrt(0.5f);
  v.forward = Vec3(s * d, -d, c * d);
  v.right = Vec3(c, 0, -s);
  v.up = Vec3::Cross(v.forward, v.right);  // left-handed axes: forward × right is up
  v.halfHeight = std::tan(30 * 3.14159265f / 180);
  v.halfWidth = v.halfHeight * 16 / 9;
  v.nearPlane = 0.3f;
  return v;
}

TEST(CascadeSplits, RunFromTheNearPlaneToTheDistanceBetweenEvenAndGeometric) {
  struct Case {
    int asked, count;
    float nearPlane, distance;
  };
  for (const Case& c : {Case{1, 1, 0.3f, 40}, Case{2, 2, 0.3f, 40}, Case{4, 4, 0.3f, 150}, Case{3, 2, 1, 100},
                        Case{0, 1, 0.3f, 20}, Case{9, 4, 0.5f, 70}}) {
    SCOPED_TRACE("asked " + std::to_string(c.asked));
    const std::vector<float> splits = CascadeSplits(c.asked, c.nearPlane, c.distance);
    ASSERT_EQ(splits.size(), static_cast<std::size_t>(c.count) + 1);
    EXPECT_FLOAT_EQ(splits.front(), c.nearPlane);
    EXPECT_FLOAT_EQ(splits.back(), c.distance);
    for (int i = 1; i < c.count; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(c.count);
      const float even = c.nearPlane + (c.distance - c.nearPlane) * t;
      const float geometric = c.nearPlane * std::pow(c.distance / c.nearPlane, t);
      EXPECT_GT(splits[i], splits[i - 1]);
      EXPECT_GT(splits[i], geometric) << "the near cascades are not starved of depth";
      EXPECT_LT(splits[i], even) << "nor as deep as an even split";
    }
  }
  // two cascades over 1 to 100 m meet half-way between 50.5 and 10
  EXPECT_NEAR(CascadeSplits(2, 1, 100)[1], 30.25f, 1e-3f);
  // a distance inside the near plane still gives a valid, if thin, slice
  const std::vector<float> thin = CascadeSplits(1, 0.3f, 0.1f);
  EXPECT_GT(thin[1], thin[0]);
}

TEST(SliceCorners, LieOnTheViewsEdgesAtTheirDepths) {
  const ViewVolume v = GameView();
  const std::array<Vec3, 8> c = SliceCorners(v, 2, 8);
  for (int i = 0; i < 8; ++i) {
    const Vec3 local = c[i] - v.eye;
    const float depth = Vec3::Dot(local, v.forward);
    EXPECT_NEAR(depth, i < 4 ? 2 : 8, 1e-4f) << i;
    EXPECT_NEAR(std::abs(Vec3::Dot(local, v.right)), depth * v.halfWidth, 1e-4f) << i;
    EXPECT_NEAR(std::abs(Vec3::Dot(local, v.up)), depth * v.halfHeight, 1e-4f) << i;
  }
  ViewVolume flat = v;  // orthographic: the same rectangle at every depth
  flat.orthographic = true;
  flat.halfWidth = 4, flat.halfHeight = 3;
  const std::array<Vec3, 8> o = SliceCorners(flat, 1, 50);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR((o[i + 4] - o[i] - v.forward * 49).Length(), 0, 1e-3f) << i;
}

TEST(ClipToBand, KeepsOnlyThePartOfTheSliceWhereShadowsFall) {
  const ViewVolume v = GameView();
  // the near slice is high above the ground: nothing in the band
  EXPECT_TRUE(ClipToBand(SliceCorners(v, 0.3f, 2), -1, 1).empty());
  // a deep slice crosses the band: every point in it, some on each plane
  const std::vector<Vec3> points = ClipToBand(SliceCorners(v, 5, 40), -1, 2);
  ASSERT_FALSE(points.empty());
  int onFloor = 0, onCeiling = 0;
  for (const Vec3& p : points) {
    EXPECT_GE(p.y, -1 - 1e-4f);
    EXPECT_LE(p.y, 2 + 1e-4f);
    onFloor += std::abs(p.y + 1) < 1e-3f;
    onCeiling += std::abs(p.y - 2) < 1e-3f;
  }
  EXPECT_GE(onFloor, 3);
  EXPECT_GE(onCeiling, 3);
  // a slice wholly inside the band keeps its eight corners
  EXPECT_EQ(ClipToBand(SliceCorners(v, 1, 2), -100, 100).size(), 8u);
}

// Both fits hold every point of the slice; the close one is the tighter.
TEST(CascadeFit, BothFitsHoldTheSliceAndTheCloseOneIsTighter) {
  const Vec3 sun(0.35f, -1, 0.45f);
  for (const auto& [nearDepth, farDepth] : {std::pair{0.3f, 12.0f}, std::pair{12.0f, 40.0f}}) {
    SCOPED_TRACE(std::to_string(nearDepth) + " to " + std::to_string(farDepth));
    const std::vector<Vec3> points = ClipToBand(SliceCorners(GameView(), nearDepth, farDepth), -1, 12);
    ASSERT_FALSE(points.empty());
    const CascadeFit close = CloseFit(sun, points, 1024);
    const CascadeFit stable = StableFit(sun, points, 1024);
    for (const CascadeFit* fit : {&close, &stable})
      for (const Vec3& p : points) {
        const Vec3 q = Apply(fit->lightViewProjection, p);
        EXPECT_LE(std::abs(q.x), 1.0f);
        EXPECT_LE(std::abs(q.y), 1.0f);
        EXPECT_LE(std::abs(q.z), 1.0f);
        // casters up to kCasterReach towards the sun are still in the box
        const Vec3 caster = Apply(fit->lightViewProjection, p - sun / sun.Length() * (kCasterReach - 1));
        EXPECT_GE(caster.z, -1.0f);
      }
    EXPECT_LT(close.texel, stable.texel);
    EXPECT_GT(close.texel, 0);
  }
}

// The stable fit moves the shadows by whole texels only: the box keeps its
// size while the camera turns on the spot, and a small move of the camera
// shifts it by a whole number of texels. The close fit follows every move.
TEST(CascadeFit, TheStableFitKeepsItsSizeAndMovesByWholeTexels) {
  const Vec3 sun(0.35f, -1, 0.45f);
  auto fit = [&](bool stable, Vec3 eye, float yaw) {
    const std::vector<Vec3> points = ClipToBand(SliceCorners(GameView(eye, yaw), 0.3f, 30), -1, 12);
    return stable ? StableFit(sun, points, 1024) : CloseFit(sun, points, 1024);
  };
  const CascadeFit base = fit(true, Vec3(0, 10, 0), 0);
  for (const float yaw : {0.3f, 1.1f, 2.5f}) EXPECT_FLOAT_EQ(fit(true, Vec3(0, 10, 0), yaw).texel, base.texel) << yaw;
  EXPECT_NE(fit(false, Vec3(0, 10, 0), 0.3f).texel, fit(false, Vec3(0, 10, 0), 0).texel);

  // the same world point lands at the same place within a texel before and after a move
  const Vec3 ground(1.3f, 0, 9.7f);
  const CascadeFit moved = fit(true, Vec3(0.137f, 10, 0.071f), 0);
  ASSERT_FLOAT_EQ(moved.texel, base.texel);
  const float texelsPerUnit = 1024 / 2.0f;  // the box spans [-1, 1] over the map
  const Vec3 before = Apply(base.lightViewProjection, ground), after = Apply(moved.lightViewProjection, ground);
  for (int axis = 0; axis < 2; ++axis) {
    const float a = (axis == 0 ? before.x : before.y) * texelsPerUnit;
    const float b = (axis == 0 ? after.x : after.y) * texelsPerUnit;
    EXPECT_NEAR(a - b, std::round(a - b), 1e-2f) << "axis " << axis;
  }
}

TEST(ViewVolumeOf, ReadsThePerspectiveAndOrthographicMatricesBack) {
  // looking down +z of the game from (1, 2, 3): the view mirrors z
  const Mat4 view{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, -1, -2, 3, 1};
  const float n = 0.5f, f = 200, t = std::tan(0.5f);
  const Mat4 perspective{1 / (t * 2), 0, 0, 0, 0, 1 / t, 0, 0, 0, 0, (f + n) / (n - f), -1, 0, 0, 2 * f * n / (n - f),
                         0};
  const ViewVolume p = ViewVolumeOf(view, perspective, Vec3(1, 2, 3));
  EXPECT_FALSE(p.orthographic);
  EXPECT_NEAR(p.nearPlane, n, 1e-4f);
  EXPECT_NEAR(p.halfHeight, t, 1e-5f);
  EXPECT_NEAR(p.halfWidth, 2 * t, 1e-5f);
  EXPECT_NEAR((p.forward - Vec3(0, 0, 1)).Length(), 0, 1e-6f);
  const Mat4 ortho{1.0f / 8, 0, 0, 0, 0, 1.0f / 5, 0, 0, 0, 0, 2 / (n - f), 0, 0, 0, (f + n) / (n - f), 1};
  const ViewVolume o = ViewVolumeOf(view, ortho, Vec3(1, 2, 3));
  EXPECT_TRUE(o.orthographic);
  EXPECT_NEAR(o.nearPlane, n, 1e-4f);
  EXPECT_NEAR(o.halfWidth, 8, 1e-4f);
  EXPECT_NEAR(o.halfHeight, 5, 1e-4f);
}

}  // namespace
}  // namespace lh::gl
