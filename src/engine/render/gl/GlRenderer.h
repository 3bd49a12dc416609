#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/Color.h"
#include "common/Vec3.h"
#include "engine/render/gl/GlMeshes.h"

namespace lh::gl {

// Column-major 4 × 4 matrix, as OpenGL takes it.
using Mat4 = std::array<float, 16>;

struct DrawLight {
  Vec3 direction{0.3f, -1.0f, 0.4f};  // the way the light travels, need not be normalised
  Color color{1, 1, 1, 1};
  Color ambient{0.35f, 0.35f, 0.4f, 1};
};

// The sun's shadow: one depth map, an orthographic box along the light that
// covers a square of side 2 × radius around the centre (the point the camera
// looks at). No shadows when disabled or the radius is 0.
struct ShadowOptions {
  bool enabled = true;
  Vec3 centre{};
  float radius = 20;
  int mapSize = 1024;  // texels along one side
};

// Builds the light's view-projection for a shadow box (exposed for tests): x
// and y span [-radius, radius] across the light, depth runs along it. The
// centre is snapped to whole texels so the map does not shimmer as the camera
// moves.
Mat4 LightViewProjection(Vec3 direction, Vec3 centre, float radius, int mapSize);

// The OpenGL 3.3 core draw layer: primitive meshes, a lit and an unlit
// transparent material, ribbons for lines and billboards for particles, and a
// shadow map for the sun. Needs a current GL context for every call after
// Init; knows nothing of the scene (the world renderer feeds it). Shaders stay
// within what OpenGL ES 3.0 accepts apart from the version line.
class GlRenderer {
 public:
  GlRenderer() = default;
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  bool Init(std::string& error);  // false with a reason when shaders fail
  void Shutdown();

  void BeginFrame(int width, int height, Color clear);
  void SetCamera(const Mat4& view, const Mat4& projection, Vec3 eye);
  void SetLight(const DrawLight& light) { light_ = light; }
  void SetShadows(const ShadowOptions& shadows) { shadows_ = shadows; }

  // Meshes are queued and drawn in EndFrame: the lit ones into the shadow map
  // and then the frame, the unlit (transparent) ones back to front after them.
  void DrawMesh(MeshShape shape, const Mat4& model, Color color, bool unlit);
  // A flat ribbon through the points, facing up, with round joints and a soft
  // dark edge (lines drawn on the ground).
  void DrawGroundLine(std::span<const Vec3> points, float width, Color color);
  // A camera-facing round sprite of diameter size.
  void DrawBillboard(Vec3 centre, float size, Color color);
  void EndFrame();

  // The framebuffer as tightly packed RGBA rows, top row first.
  bool ReadPixels(int width, int height, std::vector<std::uint8_t>& rgba) const;

  // What the last frame drew (for the benchmark and tests).
  struct Stats {
    int litMeshes = 0, transparentMeshes = 0, dynamicVertices = 0;
    bool shadowPass = false;
  };
  const Stats& stats() const { return stats_; }

 private:
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
  };
  struct Queued {
    MeshShape shape;
    Mat4 model;
    Color color;
    float depth;
  };

  void DrawNow(MeshShape shape, const Mat4& model, Color color, int mode);
  void ShadowPass();
  void FlushDynamic();
  bool EnsureShadowMap(int size);
  void PushDynamic(Vec3 p, Vec3 n, Color c);

  unsigned program_ = 0, depthProgram_ = 0;
  int uViewProj_ = -1, uModel_ = -1, uNormalMat_ = -1, uColor_ = -1, uLightDir_ = -1, uLightColor_ = -1, uAmbient_ = -1,
      uMode_ = -1, uLightViewProj_ = -1, uShadowMap_ = -1, uShadowOn_ = -1, uShadowTexel_ = -1;
  int uDepthViewProj_ = -1, uDepthModel_ = -1;
  std::array<GpuMesh, static_cast<std::size_t>(MeshShape::Count)> meshes_{};
  unsigned dynVao_ = 0, dynVbo_ = 0;
  unsigned shadowFbo_ = 0, shadowTex_ = 0;
  int shadowSize_ = 0;
  std::vector<float> dynamic_;  // position + normal + colour (10 floats) per vertex
  std::vector<Queued> lit_, transparent_;
  Mat4 view_{}, projection_{}, viewProj_{}, lightViewProj_{};
  Vec3 eye_{};
  DrawLight light_;
  ShadowOptions shadows_;
  int width_ = 0, height_ = 0;
  Stats stats_;
  bool ready_ = false;
};

Mat4 Multiply(const Mat4& a, const Mat4& b);

// The renderer's shader bodies, without their version line (the renderer
// prefixes "#version 330 core"; the same bodies must also compile as
// "#version 300 es").
struct ShaderSource {
  const char* name;
  bool fragment;
  const char* body;
};
std::span<const ShaderSource> ShaderSources();

// Writes a PNG (rows top first). False with a reason on failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);

}  // namespace lh::gl
