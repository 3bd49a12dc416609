#pragma once

#include <vector>

#include "common/Color.h"
#include "common/Vec3.h"

namespace lh {

class World;
class MeshRenderer;
class LineRenderer;
class ParticleEffect;

namespace gl {
class GlRenderer;
}

// Draws the 3D part of the world through the main camera: every mesh renderer
// on an active object, the line renderers, and the live particles of every
// particle effect (as billboards that fade with age). Lit with one sun and the
// ambient light of the graphics settings; the sun casts one shadow map over
// the shadow distance of the settings.
class WorldRenderer {
 public:
  Color sky{0.53f, 0.74f, 0.92f, 1};
  Vec3 sunDirection{0.35f, -1.0f, 0.45f};  // the way the light travels
  Color sunColor{0.92f, 0.88f, 0.8f, 1};
  float ambientFloor = 0.38f;  // the darkest the shadowed sides get, whatever the settings say

  void Draw(gl::GlRenderer& gl, const World& world, int width, int height);

 private:
  std::vector<MeshRenderer*> meshes_;  // scratch, kept to avoid a per-frame allocation
  std::vector<LineRenderer*> lines_;
  std::vector<ParticleEffect*> effects_;
  std::vector<Vec3> points_;
};

}  // namespace lh
