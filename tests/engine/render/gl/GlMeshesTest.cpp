/*
 * Builds each listed shape on the CPU and checks its bounding box and the winding of its
 * triangles. Both are read from the raw vertex and index arrays, so the helpers below must match
 * the vertex layout that BuildMesh writes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/Vec3.h"
#include "engine/render/gl/GlMeshes.h"

namespace lh::gl {
namespace {

Vec3 Pos(const MeshData& m, std::uint32_t i) {
  // A vertex is six floats, position then normal, so vertex 2 has its position at 12 to 14 and its
  // normal at 15 to 17.
  return {m.vertices[i * 6], m.vertices[i * 6 + 1], m.vertices[i * 6 + 2]};
}
Vec3 Normal(const MeshData& m, std::uint32_t i) {
  return {m.vertices[i * 6 + 3], m.vertices[i * 6 + 4], m.vertices[i * 6 + 5]};
}

// Back-face culling is on, so every triangle must wind counter-clockwise seen
// from the side its vertex normals point to, or the shape shows holes.
TEST(GlMeshes, EveryTriangleFacesAlongItsNormalsAndShapesHaveTheirSize) {
  struct Case {
    MeshShape shape;
    Vec3 min, max;
  };
  const Case cases[] = {
      {MeshShape::Cube, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {MeshShape::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {MeshShape::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {MeshShape::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {MeshShape::Plane, {-5, 0, -5}, {5, 0, 5}},
      {MeshShape::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.shape));
    const MeshData m = BuildMesh(c.shape);
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    // The box starts inside out, so the first vertex replaces both limits.
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (std::size_t v = 0; v < m.VertexCount(); ++v) {
      const Vec3 p = Pos(m, static_cast<std::uint32_t>(v));
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    EXPECT_NEAR(lo.x, c.min.x, 1e-4f);
    EXPECT_NEAR(lo.y, c.min.y, 1e-4f);
    EXPECT_NEAR(lo.z, c.min.z, 1e-4f);
    EXPECT_NEAR(hi.x, c.max.x, 1e-4f);
    EXPECT_NEAR(hi.y, c.max.y, 1e-4f);
    EXPECT_NEAR(hi.z, c.max.z, 1e-4f);
    int wrong = 0, degenerate = 0;
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
      const Vec3 a = Pos(m, m.indices[t]), b = Pos(m, m.indices[t + 1]), d = Pos(m, m.indices[t + 2]);
      // This points to the side from which a, b, d run counter-clockwise, and its length is twice
      // the triangle's area.
      const Vec3 n = Vec3::Cross(b - a, d - a);
      const float area = n.Length();
      if (area < 1e-7f) {
        ++degenerate;  // the poles of a lathe: harmless slivers
        continue;
      }
      Vec3 avg;
      // The sum is not divided by three, since only the sign of the dot product matters.
      for (int k = 0; k < 3; ++k) avg += Normal(m, m.indices[t + k]);
      if (Vec3::Dot(n, avg) <= 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    // There are three indices to a triangle, so this requires at least one triangle with a real
    // area.
    EXPECT_LT(degenerate * 3, static_cast<int>(m.indices.size()));
  }
}

}  // namespace
}  // namespace lh::gl
