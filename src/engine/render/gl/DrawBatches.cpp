/*
 * Decides which meshes a view can show and packs blended ones into instanced draws. A ViewPlanes
 * is built once from a view-projection matrix, and InView then tests each mesh's bounding sphere
 * against it. AddRuns appends to the arrays that AddGrouped also fills, so several passes can
 * follow one Clear(), each keeping its own range.
 */
#include "engine/render/gl/DrawBatches.h"

#include <algorithm>
#include <cmath>

namespace lh::gl {
namespace {

// How far a shape reaches from its centre, in its own units.
float ShapeRadius(MeshShape shape) {
  // Rounded up where not exact, so that the sphere never cuts a corner: the cube needs sqrt(3) / 2
  // = 0.866, the cylinder sqrt(0.25 + 1) = 1.118, the plane 5 * sqrt(2) = 7.071.
  switch (shape) {
    case MeshShape::Cube:
      return 0.87f;
    case MeshShape::Sphere:
      return 0.5f;
    case MeshShape::Capsule:
      return 1.0f;
    case MeshShape::Cylinder:
      return 1.12f;
    case MeshShape::Plane:
      return 7.08f;
    case MeshShape::Quad:
      return 0.71f;
    case MeshShape::Count:
      break;
  }
  return 1.0f;
}

float ColumnLength(const Mat4& m, int column) {
  const float* c = &m[static_cast<std::size_t>(column) * 4];
  return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

}  // namespace

float BoundingRadius(MeshShape shape, const Mat4& model) {
  return ShapeRadius(shape) * std::max({ColumnLength(model, 0), ColumnLength(model, 1), ColumnLength(model, 2)});
}

ViewPlanes::ViewPlanes(const Mat4& m) : viewProj(m) {
  // each plane's normal is row 3 plus or minus row i of the matrix
  for (int i = 0; i < 3; ++i)
    for (int side = 0; side < 2; ++side) {
      const float sign = side == 0 ? 1.0f : -1.0f;
      const float a = m[3] + sign * m[i], b = m[7] + sign * m[4 + i], c = m[11] + sign * m[8 + i];
      normalLengths[2 * i + side] = std::sqrt(a * a + b * b + c * c);
    }
}

bool InView(const ViewPlanes& planes, MeshShape shape, const Mat4& model) {
  const float radius = BoundingRadius(shape, model);
  const Mat4& viewProj = planes.viewProj;
  const float x = model[12], y = model[13], z = model[14];
  // clip-space row i at the centre; w + x, w - x, w + y, ... are the six planes, each scaled by its normal's length
  auto row = [&](int i) { return viewProj[i] * x + viewProj[4 + i] * y + viewProj[8 + i] * z + viewProj[12 + i]; };
  const float w = row(3);
  for (int i = 0; i < 3; ++i) {
    const float r = row(i);
    // The radius is scaled by the normal's length instead of dividing the distance by it. With a
    // length of 2 and a radius of 1, a mesh is refused only below -2.
    if (w + r < -radius * planes.normalLengths[2 * i] || w - r < -radius * planes.normalLengths[2 * i + 1])
      return false;
  }
  return true;
}

bool InView(const Mat4& viewProj, MeshShape shape, const Mat4& model) {
  return InView(ViewPlanes(viewProj), shape, model);
}

void DrawBatches::Clear() {
  instances_.clear();
  batches_.clear();
}

BatchRange DrawBatches::AddRuns(std::span<const QueuedMesh> meshes) {
  BatchRange range;
  range.begin = static_cast<std::uint32_t>(batches_.size());
  for (const QueuedMesh& m : meshes) {
    const auto at = static_cast<std::uint32_t>(instances_.size());
    instances_.push_back({m.model, m.color});
    // The size check keeps a run from joining the last batch of an earlier pass, whose range is
    // already handed out. Kinds A, A, B, A give batches of 2, 1 and 1.
    if (batches_.size() > range.begin && batches_.back().shape == m.shape && batches_.back().mode == m.mode) {
      ++batches_.back().count;
    } else {
      batches_.push_back({m.shape, m.mode, at, 1});
    }
  }
  range.end = static_cast<std::uint32_t>(batches_.size());
  return range;
}

}  // namespace lh::gl
