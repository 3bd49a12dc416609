#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace lh {

namespace {

// Keeps a view depth away from zero so that projecting a point in the
// camera's own plane gives huge but finite pixels rather than NaN.
float SafeDepth(float z) {
  constexpr float kMin = 1e-6f;
  if (std::fabs(z) >= kMin) return z;
  return z < 0.0f ? -kMin : kMin;
}

}  // namespace

void Camera::Describe(TypeBuilder<Camera>& t) {
  t.Name("Camera");
  t.Field<&Camera::fieldOfView>("fieldOfView", NumberRange{1, 179});
  t.Field<&Camera::nearClipPlane>("nearClipPlane", NumberRange{0, 1000}, kPositive);
  t.Field<&Camera::farClipPlane>("farClipPlane", NumberRange{0, 1e6}, kPositive);
  t.Field<&Camera::orthographic>("orthographic");
  t.Field<&Camera::orthographicSize>("orthographicSize");
  t.Field<&Camera::targetTexture>("targetTexture");
}

int Camera::pixelWidth() const {
  if (const RenderTexture* target = targetTexture.Get()) return std::max(target->width, 0);
  return InWorld() ? world().screen().width : 0;
}
int Camera::pixelHeight() const {
  if (const RenderTexture* target = targetTexture.Get()) return std::max(target->height, 0);
  return InWorld() ? world().screen().height : 0;
}

float Camera::aspect() const {
  const int w = pixelWidth();
  const int h = pixelHeight();
  if (w <= 0 || h <= 0) return 1.0f;
  return static_cast<float>(w) / static_cast<float>(h);
}

float Camera::TanHalfFov() const {
  // A nonsense field of view (from a scene file) is kept inside (0, 180).
  const float fov = std::clamp(fieldOfView, 1e-3f, 179.999f);
  return std::tan(fov * kDeg2Rad * 0.5f);
}

float Camera::OrthoHalfHeight() const { return std::max(orthographicSize, 1e-4f); }

Camera* Camera::Main(const World& world) {
  for (GameObject* o : world.FindGameObjectsWithTag(kMainCameraTag)) {
    if (auto* c = o->GetComponent<Camera>(); c && c->IsActiveAndEnabled()) return c;
  }
  return nullptr;
}

Vec3 Camera::WorldToScreenPoint(Vec3 worldPoint) const {
  const Transform& t = transform();
  const Vec3 local = t.Rotation().Inverse() * (worldPoint - t.Position());
  // half the picture's height at the point's depth: fixed for a parallel projection
  const float halfHeight = orthographic ? OrthoHalfHeight() : SafeDepth(local.z) * TanHalfFov();
  const float ndcX = local.x / (halfHeight * aspect());
  const float ndcY = local.y / halfHeight;
  const float w = static_cast<float>(std::max(pixelWidth(), 1));
  const float h = static_cast<float>(std::max(pixelHeight(), 1));
  return {(ndcX + 1.0f) * 0.5f * w, (ndcY + 1.0f) * 0.5f * h, local.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screenPoint) const {
  const float w = static_cast<float>(std::max(pixelWidth(), 1));
  const float h = static_cast<float>(std::max(pixelHeight(), 1));
  const float ndcX = screenPoint.x / w * 2.0f - 1.0f;
  const float ndcY = screenPoint.y / h * 2.0f - 1.0f;
  const float z = screenPoint.z;
  const float halfHeight = orthographic ? OrthoHalfHeight() : TanHalfFov() * z;
  const Vec3 local(ndcX * halfHeight * aspect(), ndcY * halfHeight, z);
  const Transform& t = transform();
  return t.Position() + t.Rotation() * local;
}

Ray Camera::ScreenPointToRay(Vec2 screenPoint) const {
  const float w = static_cast<float>(std::max(pixelWidth(), 1));
  const float h = static_cast<float>(std::max(pixelHeight(), 1));
  const float ndcX = screenPoint.x / w * 2.0f - 1.0f;
  const float ndcY = screenPoint.y / h * 2.0f - 1.0f;
  const Transform& t = transform();
  const Quat rot = t.Rotation();
  const float nearDist = std::max(nearClipPlane, 0.0f);
  if (orthographic) {  // parallel rays straight ahead, from the pixel's place on the near plane
    const float h = OrthoHalfHeight();
    const Vec3 offset(ndcX * h * aspect(), ndcY * h, nearDist);
    return Ray(t.Position() + rot * offset, rot * Vec3::Forward());
  }
  const float tanHalf = TanHalfFov();
  // Direction to the pixel at unit depth; scaled by the near distance it lands on the near plane.
  const Vec3 local(ndcX * tanHalf * aspect(), ndcY * tanHalf, 1.0f);
  return Ray(t.Position() + rot * (local * nearDist), (rot * local).Normalized());
}

}  // namespace lh
