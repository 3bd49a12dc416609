#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "common/Color.h"
#include "common/Vec3.h"
#include "engine/render/gl/OffscreenTarget.h"

namespace lh {

class World;
class MeshRenderer;
class LineRenderer;
class ParticleEffect;
class Camera;
class RenderTexture;

namespace gl {
class GlRenderer;
}

// Draws the 3D part of the world: first through every enabled camera with a
// target texture (into that texture, for the UI to show), then through the
// main camera onto the screen. Every view shows every mesh renderer on an
// active object, the line renderers, and the live particles of every particle
// effect (as billboards that fade with age). Lit with one sun and the ambient
// light of the graphics settings; the sun's shadow follows the settings'
// distance, cascades and projection, fitted to each camera's own view.
class WorldRenderer {
 public:
  Color sky{0.53f, 0.74f, 0.92f, 1};
  Vec3 sunDirection{0.35f, -1.0f, 0.45f};  // the way the light travels
  Color sunColor{0.92f, 0.88f, 0.8f, 1};
  float ambientFloor = 0.38f;  // the darkest the shadowed sides get, whatever the settings say
  // The heights (metres) between which shadows fall: the ground and what stands on it.
  float shadowFloor = -1.0f, shadowCeiling = 12.0f;

  // framebuffer: where the main camera's picture goes (0: the window).
  void Draw(gl::GlRenderer& gl, const World& world, int width, int height, unsigned framebuffer = 0);
  // The GL texture holding what the cameras drawing into texture showed last;
  // 0 before the first frame that drew it.
  unsigned TextureOf(const RenderTexture& texture) const;
  // Frees the textures' GL objects; call while the context still exists.
  void Release();

 private:
  void DrawView(gl::GlRenderer& gl, const World& world, const Camera& camera, int width, int height,
                unsigned framebuffer);

  // One target per render texture (by its id), made on its first frame; kept
  // for the run (textures are resources that live as long).
  std::unordered_map<std::uint64_t, gl::OffscreenTarget> targets_;
  std::vector<MeshRenderer*> meshes_;  // scratch, kept to avoid a per-frame allocation
  std::vector<Camera*> cameras_;
  std::vector<LineRenderer*> lines_;
  std::vector<ParticleEffect*> effects_;
  std::vector<Vec3> points_;
};

}  // namespace lh
