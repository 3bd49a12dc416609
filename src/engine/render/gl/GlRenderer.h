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

// The OpenGL 3.3 core draw layer: primitive meshes, a lit and an unlit
// transparent material, ribbons for lines and billboards for particles.
// Needs a current GL context for every call after Init; knows nothing of the
// scene (the world renderer feeds it). Shaders stay within what OpenGL ES 3.0
// accepts apart from the version line.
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

  // Lit meshes are drawn at once; unlit ones (transparent) are kept and drawn
  // back to front in EndFrame.
  void DrawMesh(MeshShape shape, const Mat4& model, Color color, bool unlit);
  // A flat ribbon through the points, facing up (lines drawn on the ground).
  void DrawGroundLine(std::span<const Vec3> points, float width, Color color);
  // A camera-facing square of side size.
  void DrawBillboard(Vec3 centre, float size, Color color);
  void EndFrame();  // transparent meshes, billboards, lines

  // The framebuffer as tightly packed RGBA rows, top row first.
  bool ReadPixels(int width, int height, std::vector<std::uint8_t>& rgba) const;

 private:
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
  };
  struct Transparent {
    MeshShape shape;
    Mat4 model;
    Color color;
    float depth;
  };

  void DrawNow(MeshShape shape, const Mat4& model, Color color, bool unlit);
  void FlushDynamic();

  unsigned program_ = 0;
  int uViewProj_ = -1, uModel_ = -1, uColor_ = -1, uLightDir_ = -1, uLightColor_ = -1, uAmbient_ = -1, uUnlit_ = -1;
  std::array<GpuMesh, static_cast<std::size_t>(MeshShape::Count)> meshes_{};
  unsigned dynVao_ = 0, dynVbo_ = 0;
  std::vector<float> dynamic_;  // position + normal + colour (10 floats) per vertex
  std::vector<Transparent> transparent_;
  Mat4 view_{}, projection_{}, viewProj_{};
  Vec3 eye_{};
  DrawLight light_;
  bool ready_ = false;
};

Mat4 Multiply(const Mat4& a, const Mat4& b);

// Writes a PNG (rows top first). False with a reason on failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);

}  // namespace lh::gl
