#pragma once

#include "common/Ray.h"
#include "common/Vec2.h"
#include "common/Vec3.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace lh {

class World;

// A perspective camera. It looks along its object's forward (+z of the
// object, so yaw 0 faces +z), with +x to the right of the picture and +y up.
// The picture fills the world's screen: screen points are pixels with the
// origin at the bottom left and y up.
class Camera : public Component {
 public:
  static constexpr const char* kMainCameraTag = "MainCamera";

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;

  // Screen width over height (1 when the screen has no height or the camera is not in a world).
  float aspect() const;
  int pixelWidth() const;
  int pixelHeight() const;

  // The first active, enabled camera tagged "MainCamera", in creation order; null when none.
  static Camera* Main(const World& world);

  // x, y: the pixel the point shows at; z: its distance in front of the camera
  // along the view direction (negative behind it).
  Vec3 WorldToScreenPoint(Vec3 worldPoint) const;
  // The point at pixel (x, y) and distance z in front of the camera: the inverse of WorldToScreenPoint.
  Vec3 ScreenToWorldPoint(Vec3 screenPoint) const;
  // The ray through a pixel: it starts on the near plane and points away from
  // the camera (unit length direction).
  Ray ScreenPointToRay(Vec2 screenPoint) const;

  static void Describe(TypeBuilder<Camera>& t);

 private:
  float TanHalfFov() const;
};

}  // namespace lh
