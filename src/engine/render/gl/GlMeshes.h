#pragma once

#include <cstdint>
#include <vector>

namespace lh::gl {

// The shapes the renderer can draw. Sizes match the primitive objects the game
// creates: a unit cube, a sphere of diameter 1, capsule and cylinder 2 high and
// 1 across (standing on y), a 10 × 10 plane facing up, a unit quad facing -z.
enum class MeshShape { Cube, Sphere, Capsule, Cylinder, Plane, Quad, Count };

// Interleaved position (3 floats) and normal (3 floats), counter-clockwise
// triangles seen from outside.
struct MeshData {
  std::vector<float> vertices;
  std::vector<std::uint32_t> indices;

  std::size_t VertexCount() const { return vertices.size() / 6; }
};

// segments: around the curved shapes (the sphere, capsule and cylinder); the
// sphere has three rings for every five of them, each half of the capsule
// three for every ten (at least 3 and 2). The flat shapes ignore it.
constexpr int kDefaultMeshDetail = 20;
MeshData BuildMesh(MeshShape shape, int segments = kDefaultMeshDetail);

}  // namespace lh::gl
