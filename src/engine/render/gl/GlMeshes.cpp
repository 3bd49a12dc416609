/*
 * Builds the triangle lists for the renderer's shapes on the CPU, without any graphics calls.
 * BuildMesh picks a recipe per shape: flat shapes are put together from Face, and curved ones turn
 * a list of rings about the y axis with Lathe, the cylinder closing its ends with Disc. The
 * helpers append to the same MeshData, so each reads the current vertex count first and offsets
 * its indices by it. Shapes are centred on the origin, and each vertex is six floats, position
 * then normal.
 */
#include "engine/render/gl/GlMeshes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lh::gl {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Appends exactly six floats. MeshData::VertexCount divides by six, so a vertex of another size
// would shift all later indices.
void Vertex(MeshData& m, float x, float y, float z, float nx, float ny, float nz) {
  m.vertices.insert(m.vertices.end(), {x, y, z, nx, ny, nz});
}

// The index the next vertex will get. Callers take it before adding vertices, since their
// triangles count from it.
std::uint32_t Base(const MeshData& m) { return static_cast<std::uint32_t>(m.VertexCount()); }

// One flat face: corner c, edges u and v, facing n.
void Face(MeshData& m, const float c[3], const float u[3], const float v[3], const float n[3]) {
  const std::uint32_t b = Base(m);
  for (int i = 0; i < 4; ++i) {
    // Corners go round the face: c, c + u, c + u + v, c + v. Only in this order do the two
    // triangles below share the diagonal from the first to the third corner.
    const float a = (i == 1 || i == 2) ? 1.0f : 0.0f;
    const float d = (i >= 2) ? 1.0f : 0.0f;
    Vertex(m, c[0] + a * u[0] + d * v[0], c[1] + a * u[1] + d * v[1], c[2] + a * u[2] + d * v[2], n[0], n[1], n[2]);
  }
  // counter-clockwise seen from the side the normal points to
  const float cx = u[1] * v[2] - u[2] * v[1], cy = u[2] * v[0] - u[0] * v[2], cz = u[0] * v[1] - u[1] * v[0];
  // The sign of (u × v) · n tells whether the corners already run counter-clockwise. The cube's +x
  // face has u = (0, 0, 1) and v = (0, 1, 0), so u × v = (-1, 0, 0) and the product with n is -1:
  // the second branch swaps the order.
  if (cx * n[0] + cy * n[1] + cz * n[2] >= 0) {
    m.indices.insert(m.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  } else {
    m.indices.insert(m.indices.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
  }
}

MeshData Cube() {
  MeshData m;
  const float h = 0.5f;
  struct F {
    float c[3], u[3], v[3], n[3];
  };
  const F faces[] = {
      {{h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},    // +x
      {{-h, -h, h}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}},  // -x
      {{-h, h, -h}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},    // +y
      {{-h, -h, h}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},  // -y
      {{h, -h, h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},    // +z
      {{-h, -h, -h}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},  // -z
  };
  for (const F& f : faces) Face(m, f.c, f.u, f.v, f.n);
  return m;
}

// A surface of revolution about y from a profile of (radius, y, normal r, normal y)
// rings; used for the sphere, the capsule and the cylinder's side.
struct Ring {
  float r, y, nr, ny;
};

// Writes segments + 1 vertices per ring, the last in the same place as the first, so a row is 21
// vertices for 20 segments and the closing quad needs no wrap-around. Rings must come from bottom
// to top, or the surface turns inside out.
void Lathe(MeshData& m, const std::vector<Ring>& rings, int segments) {
  const std::uint32_t b = Base(m);
  for (const Ring& ring : rings) {
    for (int s = 0; s <= segments; ++s) {
      const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const float cs = std::cos(a), sn = std::sin(a);
      Vertex(m, ring.r * sn, ring.y, ring.r * cs, ring.nr * sn, ring.ny, ring.nr * cs);
    }
  }
  const std::uint32_t row = static_cast<std::uint32_t>(segments + 1);
  for (std::uint32_t i = 0; i + 1 < rings.size(); ++i) {
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      const std::uint32_t a = b + i * row + s, c = a + row;
      // rings run from bottom to top; wind so the outside is front-facing
      m.indices.insert(m.indices.end(), {a, a + 1, c + 1, a, c + 1, c});
    }
  }
}

// Appends steps + 1 rings, latitude -90° to 0° for the lower half and 0° to 90° for the upper, so
// both run upward as Lathe needs.
void Hemisphere(std::vector<Ring>& rings, float radius, float centreY, bool top, int steps) {
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const float a = top ? t * kPi / 2 : -kPi / 2 + t * kPi / 2;  // latitude
    rings.push_back({radius * std::cos(a), centreY + radius * std::sin(a), std::cos(a), std::sin(a)});
  }
}

// A fan: the centre at index b, then segments + 1 rim vertices from b + 1, the last repeating the
// first.
void Disc(MeshData& m, float radius, float y, bool up, int segments) {
  const std::uint32_t b = Base(m);
  const float ny = up ? 1.0f : -1.0f;
  Vertex(m, 0, y, 0, 0, ny, 0);
  for (int s = 0; s <= segments; ++s) {
    const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    Vertex(m, radius * std::sin(a), y, radius * std::cos(a), 0, ny, 0);
  }
  for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
    if (up) {
      m.indices.insert(m.indices.end(), {b, b + 1 + s, b + 2 + s});
    } else {
      m.indices.insert(m.indices.end(), {b, b + 2 + s, b + 1 + s});
    }
  }
}

}  // namespace

MeshData BuildMesh(MeshShape shape, int segments) {
  MeshData m;
  // Fewer than 3 segments would enclose no volume. At the default 20 the next line gives 12 bands
  // for the sphere and 6 steps per capsule half; at 3 the integer divisions give 1 and 0, and the
  // lower limits raise them to 3 and 2.
  const int kSegments = std::clamp(segments, 3, 256);
  const int sphereRings = std::max(3, kSegments * 3 / 5), capsuleSteps = std::max(2, kSegments * 3 / 10);
  switch (shape) {
    case MeshShape::Cube:
      return Cube();
    case MeshShape::Sphere: {
      std::vector<Ring> rings;
      for (int i = 0; i <= sphereRings; ++i) {
        const float a = -kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(sphereRings);
        rings.push_back({0.5f * std::cos(a), 0.5f * std::sin(a), std::cos(a), std::sin(a)});
      }
      Lathe(m, rings, kSegments);
      return m;
    }
    case MeshShape::Capsule: {
      std::vector<Ring> rings;
      // The lower half ends and the upper begins with a ring of radius 0.5, at y = -0.5 and 0.5.
      // Lathe joins these two neighbours like any others, which makes the straight side.
      Hemisphere(rings, 0.5f, -0.5f, false, capsuleSteps);
      Hemisphere(rings, 0.5f, 0.5f, true, capsuleSteps);
      Lathe(m, rings, kSegments);
      return m;
    }
    case MeshShape::Cylinder:
      // The ends have rim vertices of their own, because their normals point along y while the
      // side's point outward; shared ones would round off the edge.
      Lathe(m, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, kSegments);
      Disc(m, 0.5f, 1, true, kSegments);
      Disc(m, 0.5f, -1, false, kSegments);
      return m;
    case MeshShape::Plane: {
      const float c[3] = {-5, 0, 5}, u[3] = {10, 0, 0}, v[3] = {0, 0, -10}, n[3] = {0, 1, 0};
      Face(m, c, u, v, n);
      return m;
    }
    case MeshShape::Quad: {
      const float c[3] = {0.5f, -0.5f, 0}, u[3] = {-1, 0, 0}, v[3] = {0, 1, 0}, n[3] = {0, 0, -1};
      Face(m, c, u, v, n);
      return m;
    }
    case MeshShape::Count:
      break;
  }
  return m;
}

}  // namespace lh::gl
