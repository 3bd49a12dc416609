#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/Color.h"
#include "common/Vec3.h"
#include "engine/render/gl/DrawBatches.h"
#include "engine/render/gl/GlMeshes.h"
#include "engine/render/gl/ShadowCascades.h"

namespace lh::gl {

struct DrawLight {
  Vec3 direction{0.3f, -1.0f, 0.4f};  // the way the light travels, need not be normalised
  Color color{1, 1, 1, 1};
  Color ambient{0.35f, 0.35f, 0.4f, 1};
};

// The sun's shadow: 1, 2 or 4 cascades, each a square depth map, that split
// the camera's view from its near plane to distance (a view depth, metres).
// Each cascade's light box is fitted to its slice of the view, cut to the band
// of heights where shadows fall (no texels spent on the sky or under the
// ground): a close fit (tightest, shimmers while the camera moves) or a stable
// fit (a sphere around the slice, snapped to texels). No shadows when
// disabled or the distance is 0.
struct ShadowOptions {
  bool enabled = true;
  float distance = 40;    // metres of view depth; 0: no shadows
  int cascades = 1;       // 1, 2 or 4
  bool stableFit = true;  // false: close fit
  float floor = -1;       // lowest receiving surface, metres
  float ceiling = 12;     // highest receiving surface, metres (casters above it reach in along the light)
  int mapSize = 1024;     // texels along one side of each cascade's map
};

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

  // Starts a frame drawn into framebuffer (0: the window; else an
  // OffscreenTarget's) of width × height pixels, cleared to clear.
  void BeginFrame(int width, int height, Color clear, unsigned framebuffer = 0);
  void SetCamera(const Mat4& view, const Mat4& projection, Vec3 eye);
  void SetLight(const DrawLight& light) { light_ = light; }
  void SetShadows(const ShadowOptions& shadows) { shadows_ = shadows; }

  // Meshes are queued and drawn in EndFrame: the opaque lit ones into the
  // shadow maps and then the frame, the transparent ones (unlit, or with an
  // alpha below 1: lit but not shadowed) back to front after them. Meshes of
  // one shape and shading are drawn together, one instanced draw each; on the
  // screen only those whose bounding sphere reaches into the view.
  void DrawMesh(MeshShape shape, const Mat4& model, Color color, bool unlit);
  // A flat ribbon through the points, facing up, with round joints and a soft
  // dark edge (lines drawn on the ground).
  void DrawGroundLine(std::span<const Vec3> points, float width, Color color);
  // A camera-facing round sprite of diameter size.
  void DrawBillboard(Vec3 centre, float size, Color color);
  void EndFrame();

  // Segments around the curved shapes (see BuildMesh); their meshes are
  // rebuilt when it changes. Before Init it sets the detail Init builds at.
  void SetMeshDetail(int segments);
  int meshDetail() const { return meshDetail_; }
  // Stretches texture (a picture drawn at a lower render scale) over the
  // whole framebuffer of width × height, linearly filtered. Counts as one draw
  // of the last frame.
  void Present(unsigned texture, int width, int height, unsigned framebuffer);

  // The most taps along a slanted view the driver's anisotropic filtering
  // takes (OpenGL 4.6 or the EXT/ARB extension); 0 when it has none. Read at Init.
  float maxAnisotropy() const { return maxAnisotropy_; }

  // The bound framebuffer as tightly packed RGBA rows, top row first.
  bool ReadPixels(int width, int height, std::vector<std::uint8_t>& rgba) const;

  // What the last frame drew (for the benchmark and tests).
  struct Stats {
    int litMeshes = 0, transparentMeshes = 0, dynamicVertices = 0;
    bool shadowPass = false;
    int shadowCascades = 0;  // maps drawn this frame
    int shadowDraws = 0;     // meshes drawn into them, summed over the cascades
    int meshesInView =
        0;              // of the lit and transparent meshes, the ones that can show (the rest are not drawn on screen)
    int drawCalls = 0;  // every draw the frame issued: shadow maps, meshes, ribbons and sprites
    int shadowDrawCalls = 0;        // of those, the ones into the shadow maps
    long long pixels = 0;           // the frame's size, width × height: every pixel is drawn at least once
    long long presentedPixels = 0;  // pixels the frame was stretched over by Present (0: drawn at full size)
    long long shadowTexels = 0;     // of the shadow maps drawn (their atlas), 0 without shadows
    long long sceneTriangles = 0;   // of the meshes drawn on the screen (not the shadow maps)
    int sprites = 0;                // particles drawn
  };
  const Stats& stats() const { return stats_; }

 private:
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
  };
  // The per-instance attributes of a mesh's vertex array, pointed at the
  // instance buffer from the batch's first instance on.
  void PointInstances(std::uint32_t first);
  void DrawBatchesOf(BatchRange range, bool scene);
  // Fits the cascades and queues each one's share of the opaque meshes.
  void PrepareShadows();
  void ShadowPass();
  void UploadInstances();
  void FlushDynamic();
  bool EnsureShadowMap(int width, int height);
  void PushDynamic(Vec3 p, Vec3 n, Color c);

  unsigned program_ = 0, depthProgram_ = 0, presentProgram_ = 0, presentVao_ = 0;
  int uPresentPicture_ = -1, uEye_ = -1;
  int meshDetail_ = kDefaultMeshDetail;
  int uViewProj_ = -1, uLightDir_ = -1, uLightColor_ = -1, uAmbient_ = -1, uMode_ = -1, uLightViewProj_ = -1,
      uShadowMap_ = -1, uCascades_ = -1, uCascadeFar_ = -1, uCascadeTile_ = -1, uCascadeBias_ = -1, uDepthAxis_ = -1,
      uShadowTexel_ = -1;
  int uDepthViewProj_ = -1;
  std::array<GpuMesh, static_cast<std::size_t>(MeshShape::Count)> meshes_{};
  unsigned dynVao_ = 0, dynVbo_ = 0;
  unsigned instanceVbo_ = 0;          // the frame's MeshInstance array, streamed
  std::size_t instanceCapacity_ = 0;  // bytes the buffer holds; grows only
  unsigned shadowFbo_ = 0, shadowTex_ = 0;
  int shadowWidth_ = 0, shadowHeight_ = 0;  // the atlas of cascade maps, texels
  // this frame's cascades: world to atlas coordinates, where each ends (view depth), its tile, its depth bias
  std::array<Mat4, kMaxCascades> cascadeToAtlas_{};
  std::array<float, kMaxCascades> cascadeFar_{}, cascadeBias_{};
  std::array<float, 4 * kMaxCascades> cascadeTile_{};
  int cascadeCount_ = 0;
  std::vector<float> dynamic_;  // position + normal + colour (10 floats) per vertex
  std::vector<QueuedMesh> lit_, transparent_;
  DrawBatches batches_;
  BatchRange opaqueBatches_, transparentBatches_;
  std::array<BatchRange, kMaxCascades> cascadeBatches_{};
  std::array<Mat4, kMaxCascades> cascadeLightViewProj_{};  // each cascade's own light box, for its drawing
  std::array<int, 4 * kMaxCascades> cascadeViewport_{};    // x, y, width, height in the atlas, texels
  Mat4 view_{}, projection_{}, viewProj_{};
  Vec3 eye_{};
  DrawLight light_;
  ShadowOptions shadows_;
  int width_ = 0, height_ = 0;
  float maxAnisotropy_ = 0;
  unsigned output_ = 0;  // the framebuffer this frame is drawn into
  Stats stats_;
  bool ready_ = false;
};

// The renderer's shader bodies, without their version line (the renderer
// puts kShaderPrelude of ShaderPrelude.h ahead of them: "#version 330 core"
// on the desktop, "#version 300 es" and default precisions in the browser).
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
