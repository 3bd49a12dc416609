#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "common/Color.h"
#include "engine/render/gl/GlMeshes.h"
#include "engine/render/gl/ShadowCascades.h"

namespace lh::gl {

// How a queued mesh is shaded: the draw modes of the scene program.
enum class DrawMode : std::uint8_t {
  Lit,             // sun + ambient + shadow; opaque, casts into the shadow maps
  Unlit,           // colour with alpha, blended
  Sprites,         // ribbons and particles (never queued as meshes)
  LitTranslucent,  // sun + ambient, no shadow, blended by its alpha
  Count
};

// One mesh the frame draws.
struct QueuedMesh {
  MeshShape shape;
  DrawMode mode;
  Mat4 model;
  Color color;
  float depth;  // squared distance from the eye to the mesh's origin; sorts the blended ones
};

// What the GPU reads per instance, in this order: the model matrix's four
// columns, then the colour. 20 floats, no padding.
struct MeshInstance {
  Mat4 model;
  Color color;
};
static_assert(sizeof(MeshInstance) == 20 * sizeof(float));

// One instanced draw: count instances of one shape in one mode, from the
// frame's instance array at first.
struct DrawBatch {
  MeshShape shape;
  DrawMode mode;
  std::uint32_t first;
  std::uint32_t count;
};

// A pass's batches: [begin, end) of the frame's batch list.
struct BatchRange {
  std::uint32_t begin = 0, end = 0;
  std::uint32_t size() const { return end - begin; }
};

// How far a mesh reaches from its origin (the shape's centre), metres: the
// shape's bounding sphere under the model's largest scale.
float BoundingRadius(MeshShape shape, const Mat4& model);
// Whether a mesh can show in a view (a perspective or parallel
// view-projection): its bounding sphere against the six planes of the view's
// volume. Only what lies wholly outside is refused, so leaving those out keeps
// the picture and spares their vertices.
bool InView(const Mat4& viewProj, MeshShape shape, const Mat4& model);
// The same view with the lengths of its planes' normals worked out once, for a
// frame's many meshes.
struct ViewPlanes {
  explicit ViewPlanes(const Mat4& viewProj);
  Mat4 viewProj;
  float normalLengths[6];  // planes w + x, w - x, w + y, w - y, w + z, w - z
};
bool InView(const ViewPlanes& planes, MeshShape shape, const Mat4& model);

// Groups a frame's meshes into instanced draws, so that the number of draws
// follows the kinds of mesh on screen (shape and shading), not their number.
// One array of instances is built per frame for every pass (the opaque
// meshes, each shadow cascade's share of them, the blended ones) and uploaded
// once. Knows no GL. The arrays keep their capacity from frame to frame: once
// the frame's size has been seen, building allocates nothing.
class DrawBatches {
 public:
  void Clear();

  // Opaque meshes: one batch per (shape, mode) that has meshes, in the order
  // of the shapes and modes; within a batch the queue's order. Only the ones
  // keep(mesh) accepts (a shadow cascade leaves out what lies beside its box).
  template <class Keep>
  BatchRange AddGrouped(std::span<const QueuedMesh> meshes, Keep keep);
  BatchRange AddGrouped(std::span<const QueuedMesh> meshes) {
    return AddGrouped(meshes, [](const QueuedMesh&) { return true; });
  }
  // Blended meshes, already in the order they must be drawn (back to front):
  // each run of neighbours of one shape and mode is one batch, so the order
  // of the picture is exactly the queue's.
  BatchRange AddRuns(std::span<const QueuedMesh> meshes);

  std::span<const MeshInstance> instances() const { return instances_; }
  std::span<const DrawBatch> batches() const { return batches_; }
  std::span<const DrawBatch> batches(BatchRange range) const {
    return std::span<const DrawBatch>(batches_).subspan(range.begin, range.size());
  }

 private:
  static constexpr std::size_t kKeys =
      static_cast<std::size_t>(MeshShape::Count) * static_cast<std::size_t>(DrawMode::Count);
  static std::size_t KeyOf(const QueuedMesh& m) {
    return static_cast<std::size_t>(m.shape) * static_cast<std::size_t>(DrawMode::Count) +
           static_cast<std::size_t>(m.mode);
  }

  std::vector<MeshInstance> instances_;
  std::vector<DrawBatch> batches_;
  std::vector<std::uint8_t> kept_;  // scratch: 1 where keep() took the mesh
};

template <class Keep>
BatchRange DrawBatches::AddGrouped(std::span<const QueuedMesh> meshes, Keep keep) {
  // a counting sort by key: count, place each batch, fill in queue order
  std::array<std::uint32_t, kKeys> count{};
  kept_.resize(meshes.size());
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    kept_[i] = keep(meshes[i]) ? 1 : 0;
    if (kept_[i]) ++count[KeyOf(meshes[i])];
  }
  BatchRange range;
  range.begin = static_cast<std::uint32_t>(batches_.size());
  std::array<std::uint32_t, kKeys> next{};
  auto at = static_cast<std::uint32_t>(instances_.size());
  for (std::size_t key = 0; key < kKeys; ++key) {
    next[key] = at;
    if (count[key] == 0) continue;
    batches_.push_back({static_cast<MeshShape>(key / static_cast<std::size_t>(DrawMode::Count)),
                        static_cast<DrawMode>(key % static_cast<std::size_t>(DrawMode::Count)), at, count[key]});
    at += count[key];
  }
  range.end = static_cast<std::uint32_t>(batches_.size());
  instances_.resize(at);
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    if (!kept_[i]) continue;
    instances_[next[KeyOf(meshes[i])]++] = {meshes[i].model, meshes[i].color};
  }
  return range;
}

}  // namespace lh::gl
