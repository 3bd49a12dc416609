/*
 * Renders a frame in two stages: the views of enabled cameras that own a target texture, then the
 * main camera's view into the given framebuffer. Draw gathers the scene objects once, and DrawView
 * reads those shared lists for each camera, so the gathering has to come first. Off-screen targets
 * are kept between frames and sized again by Ensure before use. A render scale below 1 sends the
 * main view through an intermediate picture that Present stretches over the frame. Release frees
 * the targets and must run while the GL context exists.
 */
#include "engine/window/WorldRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/platform/GraphicsSettings.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/gl/GlRenderer.h"

namespace lh {
namespace {

// The sixteen numbers are listed column by column: the three rotated and scaled axes, then the
// position. With no rotation, scale (2, 1, 1) and position (5, 0, 0), the local point (1, 0, 0)
// lands at (7, 0, 0).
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
  // The translation is the eye position measured along each axis and negated; z is negated twice,
  // so its sign comes out positive. An unturned eye at (0, 0, -10) gives tz = -10, which puts the
  // world origin ten units in front of it.
  const float tx = -Vec3::Dot(right, e), ty = -Vec3::Dot(up, e), tz = Vec3::Dot(fwd, e);
  return {right.x, up.x, -fwd.x, 0, right.y, up.y, -fwd.y, 0, right.z, up.z, -fwd.z, 0, tx, ty, tz, 1};
}

// The camera's projection for a picture of the given aspect: perspective
// with its vertical field of view, or parallel over orthographicSize.
gl::Mat4 Projection(const Camera& camera, float aspect) {
  const float n = camera.nearClipPlane, fr = camera.farClipPlane;
  const float nf = 1.0f / (n - fr);
  if (camera.orthographic) {
    // The size is half the height of the view: at 5, a point 5 units up maps to 1, the top edge.
    // The lower bound avoids dividing by zero.
    const float h = std::max(camera.orthographicSize, 1e-4f), w = h * aspect;
    return {1 / w, 0, 0, 0, 0, 1 / h, 0, 0, 0, 0, 2 * nf, 0, 0, 0, (fr + n) * nf, 1};
  }
  // At 0 or 180 degrees the tangent below would give no usable scale, so both ends are kept out.
  const float fov = std::clamp(camera.fieldOfView, 1e-3f, 179.999f);
  // Dividing by 360 halves the angle as well as turning it into radians: 60 degrees gives 1 /
  // tan(30°), about 1.73.
  const float f = 1.0f / std::tan(fov * std::numbers::pi_v<float> / 360.0f);
  // The -1 puts the distance in front of the eye into w, which gives the perspective divide. Depth
  // then runs from -1 at the near plane to 1 at the far plane.
  return {f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (fr + n) * nf, -1, 0, 0, 2 * fr * n * nf, 0};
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
  // Reached only by a value outside the listed shapes; it is drawn as a cube.
  return gl::MeshShape::Cube;
}

}  // namespace

void WorldRenderer::Draw(gl::GlRenderer& gl, const World& world, int width, int height, unsigned framebuffer) {
  world.FindObjectsOfType(meshes_);
  world.FindObjectsOfType(lines_);
  world.FindObjectsOfType(effects_);
  // cameras that draw into a texture first, so the UI shows this frame's picture
  world.FindObjectsOfType(cameras_);
  const GraphicsSettings* settings = GraphicsSettings::Find(world);
  gl.SetMeshDetail(settings ? settings->meshDetail() : gl::kDefaultMeshDetail);
  // The clamp keeps the shifts below defined: a negative count, or one as wide as the int, is
  // undefined in C++.
  const int limit = settings ? std::clamp(settings->masterTextureLimit(), 0, 30) : 0;
  const float anisotropy = TextureAnisotropy(gl, world);
  for (const Camera* camera : cameras_) {
    const RenderTexture* texture = camera->targetTexture.Get();
    if (!texture || !camera->Enabled()) continue;
    // The first use of an id inserts its target here; later frames find the same one.
    gl::OffscreenTarget& target = targets_[texture->id()];
    // each step of the limit halves both sides; a changed limit remakes the target
    const int drawnWidth = std::max(std::max(texture->width, 1) >> limit, 1);
    // A side of 512 at limit 2 becomes 128; a side of 1 would shift to 0 and is raised back to 1.
    const int drawnHeight = std::max(std::max(texture->height, 1) >> limit, 1);
    // A target that cannot be made costs only this camera its picture; the others still draw.
    if (!target.Ensure(gl::OffscreenTarget::Kind::Texture, drawnWidth, drawnHeight)) continue;
    target.SetFiltering(anisotropy);
    DrawView(gl, world, *camera, target.width(), target.height(), texture->aspect(), target.framebuffer());
    target.FinishDrawing();
  }
  const Camera* camera = Camera::Main(world);
  // With no main camera or an empty frame there is nothing to project, and the aspect below would
  // divide by the height. The frame is still begun and ended with the sky colour.
  if (!camera || width <= 0 || height <= 0) {
    gl.BeginFrame(width, height, sky, framebuffer);
    gl.EndFrame();
    return;
  }
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const float scale = settings ? std::clamp(settings->renderScale(), 0.1f, 1.0f) : 1.0f;
  if (scale >= 1) {
    // Runs each frame at full scale, so memory from an earlier lower scale is given back as soon
    // as the setting changes.
    ReleaseScaled();
    DrawView(gl, world, *camera, width, height, aspect, framebuffer);
    return;
  }
  // A lower render scale: the world at that share of each side, with the
  // frame's anti-aliasing, stretched over the frame (the HUD is drawn over it
  // at full size). Without the driver's targets, at full size after all.
  const int drawnWidth = std::max(static_cast<int>(std::lround(static_cast<float>(width) * scale)), 1);
  // A height of 1080 at scale 0.75 is drawn as 810 rows. The aspect stays that of the full frame,
  // so rounding does not distort the picture.
  const int drawnHeight = std::max(static_cast<int>(std::lround(static_cast<float>(height) * scale)), 1);
  if (!scaled_.Ensure(gl::OffscreenTarget::Kind::Texture, drawnWidth, drawnHeight)) {
    ReleaseScaled();
    DrawView(gl, world, *camera, width, height, aspect, framebuffer);
    return;
  }
  const int samples = settings ? settings->antiAliasing() : 0;
  // Multisampled drawing needs two targets of equal size: the samples are drawn into one and
  // resolved into scaled_, whose texture Present reads. That is why scaled_ is ensured first.
  if (samples > 0 && scaledSamples_.Ensure(gl::OffscreenTarget::Kind::Multisampled, drawnWidth, drawnHeight, samples)) {
    DrawView(gl, world, *camera, drawnWidth, drawnHeight, aspect, scaledSamples_.framebuffer());
    scaledSamples_.ResolveTo(scaled_.framebuffer());
  } else {
    // Also taken when the driver refuses the multisampled target: the world is then drawn straight
    // into scaled_ without smoothing.
    scaledSamples_.Release();
    DrawView(gl, world, *camera, drawnWidth, drawnHeight, aspect, scaled_.framebuffer());
  }
  gl.Present(scaled_.texture(), width, height, framebuffer);
}

void WorldRenderer::ReleaseScaled() {
  scaled_.Release();
  scaledSamples_.Release();
}

float WorldRenderer::TextureAnisotropy(const gl::GlRenderer& gl, const World& world) {
  const GraphicsSettings* settings = GraphicsSettings::Find(world);
  const AnisotropicFiltering mode = settings ? settings->anisotropicFiltering() : AnisotropicFiltering::Disable;
  if (mode == AnisotropicFiltering::Disable) return 1;
  const float most = gl.maxAnisotropy();
  if (most <= 1) {
    // This is asked every frame, so the flag keeps the message to one line per renderer.
    if (!toldNoAnisotropy_) {
      Log::Debug("the graphics driver has no anisotropic filtering: the setting is kept, textures stay plain linear");
      toldNoAnisotropy_ = true;
    }
    return 1;
  }
  // Here most is above 1, so the clamp's bounds are in order. A wish of 4 stays 4 on a driver that
  // offers 16 and becomes 2 on one that offers 2.
  return mode == AnisotropicFiltering::ForceEnable ? most : std::clamp(enabledAnisotropy, 1.0f, most);
}

unsigned WorldRenderer::TextureOf(const RenderTexture& texture) const {
  // Looks up without inserting, so asking about an undrawn texture creates no target.
  const auto it = targets_.find(texture.id());
  return it == targets_.end() ? 0u : it->second.texture();
}

// The GL objects are released before the map drops their entries; a later Draw would build new
// ones.
void WorldRenderer::Release() {
  for (auto& [id, target] : targets_) target.Release();
  targets_.clear();
  ReleaseScaled();
}

void WorldRenderer::DrawView(gl::GlRenderer& gl, const World& world, const Camera& camera, int width, int height,
                             float aspect, unsigned framebuffer) {
  gl.BeginFrame(width, height, sky, framebuffer);
  gl::DrawLight light;
  light.direction = sunDirection;
  light.color = sunColor;
  const Transform& eye = camera.transform();
  gl::ShadowOptions shadows;
  float effectDensity = 1;
  if (const GraphicsSettings* settings = GraphicsSettings::Find(world)) {
    shadows.mapSize = settings->shadowMapSize();
    // The lower bound keeps the particle enlargement below finite: at 0.01 it is 10 times.
    effectDensity = std::clamp(settings->effectDensity(), 0.01f, 1.0f);
    // the ambient light of the settings lights the shadowed sides; keep a floor so figures never go black
    const Color a = settings->ambientLight();
    // The floor applies before the tint, which takes a little red and green and adds blue: a floor
    // of 0.38 gives about 0.36, 0.37 and 0.40.
    light.ambient = Color(std::max(a.r, ambientFloor) * 0.95f, std::max(a.g, ambientFloor) * 0.97f,
                          std::max(a.b, ambientFloor) * 1.05f, 1);
    // Shadows past the far plane could not be seen, so the shadow range ends there at the latest.
    shadows.distance = std::min(settings->shadowDistance(), camera.farClipPlane);
    shadows.cascades = settings->shadowCascades();
    shadows.stableFit = settings->shadowProjection() == ShadowProjection::StableFit;
    shadows.enabled = settings->shadowDistance() > 0;
  }
  shadows.floor = shadowFloor;
  shadows.ceiling = shadowCeiling;
  gl.SetLight(light);
  gl.SetShadows(shadows);
  gl.SetCamera(ViewMatrix(eye), Projection(camera, aspect), eye.Position());

  for (MeshRenderer* renderer : meshes_) {
    if (!renderer->Enabled()) continue;
    const Material* material = renderer->DrawnMaterial();
    // A renderer without a material is drawn white and lit.
    const Color color = material ? material->color : Color::White();
    const bool unlit = material && material->IsUnlit();
    gl.DrawMesh(ShapeOf(renderer->mesh), ModelMatrix(renderer->transform()), color, unlit);
  }

  for (LineRenderer* line : lines_) {
    if (!line->Enabled() || line->positionCount() < 2) continue;
    line->WorldPositions(points_);
    // The line has one width along its length, the mean of its ends: 0.2 and 0.4 give 0.3.
    gl.DrawGroundLine(points_, 0.5f * (line->startWidth + line->endWidth), line->color);
  }

  // A lower effect density draws that share of each effect's particles,
  // spread evenly through it, each the bigger so the cloud covers about as much.
  const float grow = 1.0f / std::sqrt(effectDensity);
  // At density 0.25 one particle in four is drawn at twice the size, which is four times the area.
  for (ParticleEffect* effect : effects_) {
    std::size_t index = 0;
    for (const Particle& p : effect->Particles()) {
      const std::size_t i = index++;
      // A particle is drawn when the running total i * density passes a whole number. At 0.5,
      // index 0 goes from 0 to 0.5 and is skipped, index 1 reaches 1 and is drawn, and so on in
      // turn.
      if (effectDensity < 1 &&
          std::floor(static_cast<float>(i + 1) * effectDensity) == std::floor(static_cast<float>(i) * effectDensity))
        continue;
      // A lifetime of zero or less counts as fully aged, which avoids the division and leaves the
      // particle transparent.
      const float life = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
      Color c = p.color;
      c.a *= 1.0f - life;
      // Halfway through its life a particle has half its alpha and three quarters of its size.
      gl.DrawBillboard(p.position, grow * p.size * (1.0f - 0.5f * life), c);
    }
  }
  gl.EndFrame();
}

}  // namespace lh
