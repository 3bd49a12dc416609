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
//
// The settings' texture limit draws every camera's texture at its size
// halved that many times (at least a pixel; the RawImage still stretches it
// over its rectangle), and its anisotropic filtering makes those textures
// mipmapped with slanted-view taps. Both act on the next frame.
//
// The quality level alone sets the main camera's render scale (the world drawn
// smaller and stretched over the frame), each cascade's shadow-map size, the
// share of particles drawn and the curved meshes' detail (docs/rendering.md,
// "Quality levels").
class WorldRenderer {
 public:
  Color sky{0.53f, 0.74f, 0.92f, 1};
  Vec3 sunDirection{0.35f, -1.0f, 0.45f};  // the way the light travels
  Color sunColor{0.92f, 0.88f, 0.8f, 1};
  float ambientFloor = 0.38f;  // the darkest the shadowed sides get, whatever the settings say
  // The heights (metres) between which shadows fall: the ground and what stands on it.
  float shadowFloor = -1.0f, shadowCeiling = 12.0f;
  // Taps along a slanted view with anisotropic filtering "Enable" (at most the
  // driver's); "ForceEnable" takes all the driver has, "Disable" plain linear.
  float enabledAnisotropy = 4;

  // framebuffer: where the main camera's picture goes (0: the window).
  void Draw(gl::GlRenderer& gl, const World& world, int width, int height, unsigned framebuffer = 0);
  // The GL texture holding what the cameras drawing into texture showed last;
  // 0 before the first frame that drew it.
  unsigned TextureOf(const RenderTexture& texture) const;
  // Frees the textures' GL objects; call while the context still exists.
  void Release();

 private:
  // aspect: width over height of the picture the camera frames (a texture
  // drawn smaller keeps its own shape, not that of its rounded size)
  void DrawView(gl::GlRenderer& gl, const World& world, const Camera& camera, int width, int height, float aspect,
                unsigned framebuffer);
  // The anisotropy the settings ask of the textures, 1 for none.
  float TextureAnisotropy(const gl::GlRenderer& gl, const World& world);
  void ReleaseScaled();

  // One target per render texture (by its id), made on its first frame; kept
  // for the run (textures are resources that live as long).
  std::unordered_map<std::uint64_t, gl::OffscreenTarget> targets_;
  // The main camera's picture at a render scale below 1 (and its multisampled
  // frame when anti-aliasing is on); released at full scale.
  gl::OffscreenTarget scaled_, scaledSamples_;
  std::vector<MeshRenderer*> meshes_;  // scratch, kept to avoid a per-frame allocation
  std::vector<Camera*> cameras_;
  std::vector<LineRenderer*> lines_;
  std::vector<ParticleEffect*> effects_;
  std::vector<Vec3> points_;
  bool toldNoAnisotropy_ = false;  // the log has said the driver filters without it
};

}  // namespace lh
