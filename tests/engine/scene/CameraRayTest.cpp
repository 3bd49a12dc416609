// A camera's screen rays against the physics: the two modules meet only here,
// above both of them.
#include <cmath>

#include "engine/physics/PhysicsFixture.h"
#include "engine/render/Camera.h"

namespace lh {
namespace {

using test::ExpectNear;

class CameraRayTest : public test::PhysicsTest {};

TEST_F(CameraRayTest, CameraRayThroughTheScreenCentreHitsTheGroundWhereTheGeometrySays) {
  BoxCollider* ground = AddGround();
  GameObject* camObject = w.world.CreateObject("Main Camera");
  camObject->SetTag("MainCamera");
  camObject->transform().SetPosition({2, 10, -10});
  camObject->transform().SetEulerAngles({45, 0, 0});  // looks down at 45 degrees towards +z
  Camera* cam = camObject->AddComponent<Camera>();
  ASSERT_EQ(Camera::Main(w.world), cam);

  const Ray centre = cam->ScreenPointToRay({640, 360});
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast(centre, hit, 30.0f));
  ExpectNear(hit.point, {2, 0, 0}, 1e-3f);
  ExpectNear(hit.normal, {0, 1, 0}, 1e-4f);
  EXPECT_NEAR(hit.distance, 10 * std::sqrt(2.0f) - cam->nearClipPlane, 1e-3f) << "measured from the ray's origin";
  EXPECT_EQ(hit.collider, ground);
  EXPECT_TRUE(hit.gameObject()->CompareTag("Floor"));
  EXPECT_EQ(hit.transform(), &ground->transform());

  // Off-centre pixels land on the ground plane and project back onto themselves.
  for (Vec2 pixel : {Vec2(100, 50), Vec2(1200, 300), Vec2(640, 0)}) {
    RaycastHit h;
    ASSERT_TRUE(physics.Raycast(cam->ScreenPointToRay(pixel), h, 30.0f)) << pixel.x << "," << pixel.y;
    EXPECT_NEAR(h.point.y, 0.0f, 1e-3f);
    const Vec3 back = cam->WorldToScreenPoint(h.point);
    EXPECT_NEAR(back.x, pixel.x, 0.05f);
    EXPECT_NEAR(back.y, pixel.y, 0.05f);
  }
  // The same centre ray limited short of the ground finds nothing.
  RaycastHit shortHit;
  EXPECT_FALSE(physics.Raycast(centre, shortHit, 10.0f));
}

}  // namespace
}  // namespace lh
