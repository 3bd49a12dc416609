#include "engine/window/WorldRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/platform/GraphicsSettings.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/GlRenderer.h"

namespace lh {
namespace {

gl::Mat4 ModelMatrix(const Transform& t) {
  const Quat r = t.Rotation();
  const Vec3 s = t.LossyScale();
  const Vec3 x = r * Vec3(s.x, 0, 0);
  const Vec3 y = r * Vec3(0, s.y, 0);
  const Vec3 z = r * Vec3(0, 0, s.z);
  const Vec3 p = t.Position();
  return {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, p.x, p.y, p.z, 1};
}

// World to the camera's eye space: x right, y up, looking down -z. The game's
// axes (x right, y up, z forward) are left-handed, so this mirrors z.
gl::Mat4 ViewMatrix(const Transform& t) {
  const Quat r = t.Rotation();
  const Vec3 right = r * Vec3::Right(), up = r * Vec3::Up(), fwd = r * Vec3::Forward();
  const Vec3 e = t.Position();
  const float tx = -Vec3::Dot(right, e), ty = -Vec3::Dot(up, e), tz = Vec3::Dot(fwd, e);
  return {right.x, up.x, -fwd.x, 0, right.y, up.y, -fwd.y, 0, right.z, up.z, -fwd.z, 0, tx, ty, tz, 1};
}

gl::Mat4 Projection(float fovDegrees, float aspect, float nearPlane, float farPlane) {
  const float f = 1.0f / std::tan(fovDegrees * std::numbers::pi_v<float> / 360.0f);
  const float nf = 1.0f / (nearPlane - farPlane);
  return {f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (farPlane + nearPlane) * nf, -1, 0, 0, 2 * farPlane * nearPlane * nf,
          0};
}

gl::MeshShape ShapeOf(PrimitiveMesh mesh) {
  switch (mesh) {
    case PrimitiveMesh::Cube:
      return gl::MeshShape::Cube;
    case PrimitiveMesh::Sphere:
      return gl::MeshShape::Sphere;
    case PrimitiveMesh::Capsule:
      return gl::MeshShape::Capsule;
    case PrimitiveMesh::Cylinder:
      return gl::MeshShape::Cylinder;
    case PrimitiveMesh::Plane:
      return gl::MeshShape::Plane;
    case PrimitiveMesh::Quad:
      return gl::MeshShape::Quad;
  }
  return gl::MeshShape::Cube;
}

// Where the camera's view meets the ground (y = 0); a point ahead of it when
// it looks level or up.
Vec3 LookAtPoint(const Transform& eye) {
  const Vec3 from = eye.Position();
  const Vec3 fwd = eye.Rotation() * Vec3::Forward();
  if (fwd.y < -0.05f) {
    const float t = std::min(-from.y / fwd.y, 60.0f);
    return from + fwd * t;
  }
  return from + fwd * 15.0f;
}

}  // namespace

void WorldRenderer::Draw(gl::GlRenderer& gl, const World& world, int width, int height) {
  gl.BeginFrame(width, height, sky);
  const Camera* camera = Camera::Main(world);
  if (!camera || width <= 0 || height <= 0) {
    gl.EndFrame();
    return;
  }
  gl::DrawLight light;
  light.direction = sunDirection;
  light.color = sunColor;
  const Transform& eye = camera->transform();
  gl::ShadowOptions shadows;
  shadows.centre = LookAtPoint(eye);
  if (const GraphicsSettings* settings = GraphicsSettings::Find(world)) {
    // the ambient light of the settings lights the shadowed sides; keep a floor so figures never go black
    const Color a = settings->ambientLight();
    light.ambient = Color(std::max(a.r, ambientFloor) * 0.95f, std::max(a.g, ambientFloor) * 0.97f,
                          std::max(a.b, ambientFloor) * 1.05f, 1);
    // one shadow map over the square the shadow distance spans around the point the camera looks at
    shadows.radius = std::min(settings->shadowDistance() * 0.5f, 60.0f);
    // most of what the camera sees lies beyond the point it looks at: move the square that way
    const Vec3 fwd = eye.Rotation() * Vec3::Forward();
    const float flat = std::sqrt(fwd.x * fwd.x + fwd.z * fwd.z);
    if (flat > 1e-3f) shadows.centre += Vec3(fwd.x / flat, 0, fwd.z / flat) * (shadows.radius * 0.25f);
    shadows.enabled = settings->shadowDistance() > 0;
  }
  gl.SetLight(light);
  gl.SetShadows(shadows);
  gl.SetCamera(ViewMatrix(eye),
               Projection(camera->fieldOfView, static_cast<float>(width) / static_cast<float>(height),
                          camera->nearClipPlane, camera->farClipPlane),
               eye.Position());

  world.FindObjectsOfType(meshes_);
  for (MeshRenderer* renderer : meshes_) {
    if (!renderer->Enabled()) continue;
    const Material* material = renderer->DrawnMaterial();
    const Color color = material ? material->color : Color::White();
    const bool unlit = material && material->IsTransparent();
    gl.DrawMesh(ShapeOf(renderer->mesh), ModelMatrix(renderer->transform()), color, unlit);
  }

  world.FindObjectsOfType(lines_);
  for (LineRenderer* line : lines_) {
    if (!line->Enabled() || line->positionCount() < 2) continue;
    line->WorldPositions(points_);
    gl.DrawGroundLine(points_, 0.5f * (line->startWidth + line->endWidth), line->color);
  }

  world.FindObjectsOfType(effects_);
  for (ParticleEffect* effect : effects_) {
    for (const Particle& p : effect->Particles()) {
      const float life = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
      Color c = p.color;
      c.a *= 1.0f - life;
      gl.DrawBillboard(p.position, p.size * (1.0f - 0.5f * life), c);
    }
  }
  gl.EndFrame();
}

}  // namespace lh
