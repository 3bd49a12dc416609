/*
 * Checks how a camera maps between world points, screen pixels and rays, mostly against values
 * worked out by hand for a 1280 × 720 screen. Cameras are placed in the fixture's world, then
 * points go through WorldToScreenPoint and pixels through ScreenPointToRay, and the two directions
 * are also played against each other. Screen results hold the pixel in x and y, counted from the
 * bottom-left corner, and the depth along the camera's forward in z. The other tests settle which
 * camera counts as the main one, where the picture's size comes from, and which fields reflection
 * exposes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/CameraTypes.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

using test::TestWorld;

// Each coordinate gets the full tolerance on its own, so for screen points the same number bounds
// both the pixel error and the depth error.
void ExpectNear(Vec3 a, Vec3 b, float tol, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

class CameraTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so a test may resize the screen or leave
  // cameras behind without touching the next one.
  void SetUp() override { w.world.SetScreenSize(1280, 720); }
  Camera* MakeCamera(Vec3 position, Vec3 euler, const char* tag = Camera::kMainCameraTag) {
    GameObject* o = w.world.CreateObject("Camera");
    o->SetTag(tag);
    o->transform().SetPosition(position);
    o->transform().SetEulerAngles(euler);
    return o->AddComponent<Camera>();
  }
  TestWorld w;
};

TEST_F(CameraTest, MainIsTheFirstActiveEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::Main(w.world), nullptr);
  // Made before the tagged cameras, so a lookup that ignored the tag would return this one.
  Camera* untagged = MakeCamera({}, {}, "Untagged");
  EXPECT_EQ(Camera::Main(w.world), nullptr) << "the tag decides, not the component alone";
  Camera* first = MakeCamera({}, {});
  Camera* second = MakeCamera({}, {});
  EXPECT_EQ(Camera::Main(w.world), first);
  first->SetEnabled(false);
  EXPECT_EQ(Camera::Main(w.world), second);
  // The component is enabled again before its object is switched off, so that only one of the two
  // conditions fails at a time.
  first->SetEnabled(true);
  first->gameObject().SetActive(false);
  EXPECT_EQ(Camera::Main(w.world), second);
  second->gameObject().SetActive(false);
  EXPECT_EQ(Camera::Main(w.world), nullptr);
  (void)untagged;
}

TEST_F(CameraTest, AspectFollowsTheScreen) {
  Camera* cam = MakeCamera({}, {});
  EXPECT_FLOAT_EQ(cam->aspect(), 1280.0f / 720.0f);
  w.world.SetScreenSize(600, 800);
  EXPECT_FLOAT_EQ(cam->aspect(), 0.75f);
  w.world.SetScreenSize(600, 0);
  EXPECT_FLOAT_EQ(cam->aspect(), 1.0f) << "an empty screen must not divide by zero";
}

TEST_F(CameraTest, ProjectsAlongForwardWithTheVerticalFieldOfView) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
  cam->fieldOfView = 90;  // tan(45) = 1: the screen's top edge is where y equals the depth
  const float aspect = cam->aspect();
  ExpectNear(cam->WorldToScreenPoint({0, 0, 10}), {640, 360, 10}, 1e-3f, "straight ahead: the centre");
  ExpectNear(cam->WorldToScreenPoint({0, 10, 10}), {640, 720, 10}, 1e-3f, "top edge");
  // At depth 10 the view is 10 high and 10 × 16 / 9, about 17.8, wide on each side of the centre.
  // Rows count upwards, so y = -10 lands on row 0.
  ExpectNear(cam->WorldToScreenPoint({-10 * aspect, -10, 10}), {0, 0, 10}, 1e-3f, "bottom-left corner");
  ExpectNear(cam->WorldToScreenPoint({10 * aspect, 0, 10}), {1280, 360, 10}, 1e-3f, "right edge is +x");
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0.0f) << "behind the camera";
}

TEST_F(CameraTest, TurnedCameraLooksAlongItsForward) {
  // Yaw 90 faces +x; the picture's right is then -z.
  Camera* cam = MakeCamera({1, 2, 3}, {0, 90, 0});
  ExpectNear(cam->WorldToScreenPoint({11, 2, 3}), {640, 360, 10}, 1e-3f);
  // One metre towards -z. Only the side is checked, because the exact column would depend on the
  // default field of view.
  EXPECT_GT(cam->WorldToScreenPoint({11, 2, 2}).x, 640.0f);
  // Pitch 90 looks straight down.
  Camera* down = MakeCamera({0, 20, 0}, {90, 0, 0});
  const Ray ray = down->ScreenPointToRay({640, 360});
  ExpectNear(ray.direction, {0, -1, 0}, 1e-5f);
  ExpectNear(ray.origin, {0, 20 - down->nearClipPlane, 0}, 1e-5f, "the ray starts on the near plane");
}

struct RoundTripCase {
  Vec3 position;
  Vec3 euler;
  float fov;
  Vec2 pixel;
};

TEST_F(CameraTest, ScreenRayAndWorldToScreenAreInverse) {
  // The pixels include the centre, corners and a half-pixel position, and one camera is also
  // rolled by 10°, so an error in a single axis or in the rotation order cannot cancel out
  // everywhere.
  const RoundTripCase cases[] = {
      {{0, 10, -10}, {45, 0, 0}, 60, {640, 360}},   {{0, 10, -10}, {45, 0, 0}, 60, {0, 0}},
      {{5, 3, 2}, {20, 135, 0}, 40, {1280, 720}},   {{-4, 25, 7}, {70, 300, 10}, 75, {100, 650}},
      {{0, 0, 0}, {0, 0, 0}, 120, {1279.5f, 0.5f}},
  };
  for (const RoundTripCase& c : cases) {
    Camera* cam = MakeCamera(c.position, c.euler);
    cam->fieldOfView = c.fov;
    const Ray ray = cam->ScreenPointToRay(c.pixel);
    EXPECT_NEAR(ray.direction.Length(), 1.0f, 1e-5f);
    // Distances count from the near plane, where the ray starts. Even d = 0 therefore has a
    // positive depth, and the perspective divide is defined.
    for (float d : {0.0f, 1.0f, 17.5f, 200.0f}) {
      const Vec3 onRay = ray.GetPoint(d);
      const Vec3 screen = cam->WorldToScreenPoint(onRay);
      EXPECT_NEAR(screen.x, c.pixel.x, 0.05f) << "fov " << c.fov << " d " << d;
      EXPECT_NEAR(screen.y, c.pixel.y, 0.05f) << "fov " << c.fov << " d " << d;
      // A small pixel error spreads with distance, so the tolerance grows too: 0.001 at d = 0 and
      // 0.201 at d = 200.
      ExpectNear(cam->ScreenToWorldPoint(screen), onRay, 1e-3f * (1 + d), "screen to world undoes world to screen");
    }
  }
}

// A parallel projection: a point's pixel does not depend on its depth, the
// picture is 2 × orthographicSize high, and every screen ray points straight
// ahead from its pixel's place on the near plane.
TEST_F(CameraTest, OrthographicCameraProjectsInParallel) {
  Camera* cam = MakeCamera({0, 20, 0}, {90, 0, 0});  // looking straight down, picture up is +z
  cam->orthographic = true;
  cam->orthographicSize = 10;  // 20 m high, 20 × 16 / 9 m wide
  const float halfWidth = 10 * cam->aspect();
  for (float y : {0.0f, 5.0f, -30.0f}) {
    // The camera is at height 20 looking down, so depth is 20 - y: 20, 15 and 50 for the three
    // heights.
    ExpectNear(cam->WorldToScreenPoint({0, y, 0}), {640, 360, 20 - y}, 1e-3f, "centre at any depth");
    ExpectNear(cam->WorldToScreenPoint({halfWidth, y, 10}), {1280, 720, 20 - y}, 1e-2f, "top right corner");
  }
  for (const Vec2 pixel : {Vec2(640, 360), Vec2(0, 0), Vec2(1000, 100)}) {
    const Ray ray = cam->ScreenPointToRay(pixel);
    ExpectNear(ray.direction, {0, -1, 0}, 1e-5f);
    EXPECT_NEAR(ray.origin.y, 20 - cam->nearClipPlane, 1e-4f);
    // The direction is straight down with unit length, so going the origin's own height along it
    // ends at y = 0 for every pixel.
    const Vec3 ground = ray.GetPoint(20 - cam->nearClipPlane);
    const Vec3 screen = cam->WorldToScreenPoint(ground);
    EXPECT_NEAR(screen.x, pixel.x, 0.05f);
    EXPECT_NEAR(screen.y, pixel.y, 0.05f);
    ExpectNear(cam->ScreenToWorldPoint(screen), ground, 1e-3f, "screen to world undoes world to screen");
  }
}

// A camera with a target texture has that texture's pixels, whatever the screen.
TEST_F(CameraTest, ATargetTextureGivesThePictureItsSize) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0}, "Untagged");
  RenderTexture map;
  map.width = 300;
  map.height = 150;
  cam->targetTexture.resource = &map;
  EXPECT_EQ(cam->pixelWidth(), 300);
  EXPECT_EQ(cam->pixelHeight(), 150);
  EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
  cam->fieldOfView = 90;
  ExpectNear(cam->WorldToScreenPoint({0, 10, 10}), {150, 150, 10}, 1e-3f, "the top edge of the texture");
  RenderTexture other;
  EXPECT_NE(other.id(), map.id()) << "textures are told apart";
  // The camera belongs to the fixture's world and outlives this local texture. Without a target
  // the size comes from the screen again.
  cam->targetTexture.resource = nullptr;
  EXPECT_EQ(cam->pixelWidth(), 1280);
}

TEST_F(CameraTest, FieldsAreReflected) {
  TypeRegistry registry;
  RegisterCameraTypes(registry);
  const TypeInfo* type = registry.Find("Camera");
  ASSERT_NE(type, nullptr);
  for (const char* name :
       {"fieldOfView", "nearClipPlane", "farClipPlane", "orthographic", "orthographicSize", "targetTexture"})
    EXPECT_NE(type->FindField(name), nullptr) << name;
  Camera cam;
  // The address is taken through the Component base, so reading back the default of 60 shows that
  // the reflected field leads to the right member.
  EXPECT_FLOAT_EQ(*static_cast<float*>(type->FindField("fieldOfView")->address(static_cast<Component*>(&cam))), 60.0f);
}

}  // namespace
}  // namespace lh
