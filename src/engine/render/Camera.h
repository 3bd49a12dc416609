#pragma once

#include "common/Ray.h"
#include "common/Vec2.h"
#include "common/Vec3.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/render/RenderTexture.h"

namespace lh {

class World;

// A perspective or orthographic camera. It looks along its object's forward
// (+z of the object, so yaw 0 faces +z), with +x to the right of the picture
// and +y up. The picture fills the world's screen, or its target texture when
// it has one: screen points are pixels of that picture with the origin at the
// bottom left and y up. Cameras with a target texture are drawn before the
// main camera, each with its own view.
class Camera : public Component {
 public:
  static constexpr const char* kMainCameraTag = "MainCamera";

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool orthographic = false;     // parallel projection: no perspective, fieldOfView unused
  float orthographicSize = 5.0f;  // orthographic: half the picture's height, metres
  ResourceRef<RenderTexture> targetTexture;  // null: draws to the screen

  // Picture width over height (1 when it has no height or the camera is not in a world).
  float aspect() const;
  // The picture's size in pixels: the target texture's, else the world's screen.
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
  float OrthoHalfHeight() const;  // orthographicSize kept above 0
};

}  // namespace lh
