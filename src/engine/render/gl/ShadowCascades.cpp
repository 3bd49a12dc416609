#include "engine/render/gl/ShadowCascades.h"

#include <algorithm>
#include <cmath>

namespace lh::gl {
namespace {

// A unit vector; a (near) zero one points straight down.
Vec3 Normalised(Vec3 v) {
  const float l = v.Length();
  return l > 1e-6f ? v / l : Vec3::Down();
}

// The light's axes: right and up across it, forward along it.
struct LightBasis {
  Vec3 right, up, forward;
};

LightBasis BasisOf(Vec3 direction) {
  const Vec3 f = Normalised(direction);
  const Vec3 helper = std::abs(f.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Vec3 right = Normalised(Vec3::Cross(helper, f));
  return {right, Vec3::Cross(f, right), f};
}

// The light box [x0, x1] × [y0, y1] × [z0, z1] in light axes, as a matrix to [-1, 1]³.
Mat4 BoxMatrix(const LightBasis& b, float x0, float x1, float y0, float y1, float z0, float z1) {
  const float sx = 2 / std::max(x1 - x0, 1e-4f), sy = 2 / std::max(y1 - y0, 1e-4f), sz = 2 / std::max(z1 - z0, 1e-4f);
  const float cx = 0.5f * (x0 + x1), cy = 0.5f * (y0 + y1), cz = 0.5f * (z0 + z1);
  Mat4 m{};
  m[0] = b.right.x * sx, m[4] = b.right.y * sx, m[8] = b.right.z * sx, m[12] = -cx * sx;
  m[1] = b.up.x * sy, m[5] = b.up.y * sy, m[9] = b.up.z * sy, m[13] = -cy * sy;
  m[2] = b.forward.x * sz, m[6] = b.forward.y * sz, m[10] = b.forward.z * sz, m[14] = -cz * sz;
  m[15] = 1;
  return m;
}

}  // namespace

Mat4 Multiply(const Mat4& a, const Mat4& b) {
  Mat4 r{};
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[k * 4 + row] * b[c * 4 + k];
      r[c * 4 + row] = s;
    }
  return r;
}

Vec3 Apply(const Mat4& m, Vec3 p) {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

ViewVolume ViewVolumeOf(const Mat4& view, const Mat4& projection, Vec3 eye) {
  ViewVolume v;
  v.eye = eye;
  v.right = Vec3(view[0], view[4], view[8]);
  v.up = Vec3(view[1], view[5], view[9]);
  v.forward = -Vec3(view[2], view[6], view[10]);  // the view looks down its -z
  v.orthographic = projection[11] == 0;
  v.halfWidth = 1 / std::max(std::abs(projection[0]), 1e-6f);
  v.halfHeight = 1 / std::max(std::abs(projection[5]), 1e-6f);
  // depth row: z_clip = p10 z + p14 (w = -z) for a perspective, w = 1 for an orthographic one; z = -near maps to -1
  v.nearPlane = v.orthographic ? (projection[14] + 1) / projection[10] : projection[14] / (projection[10] - 1);
  return v;
}

std::vector<float> CascadeSplits(int count, float nearPlane, float distance) {
  count = count >= 4 ? 4 : count >= 2 ? 2 : 1;
  const float n = std::max(nearPlane, 0.01f);
  const float f = std::max(distance, n + 0.01f);
  std::vector<float> splits(static_cast<std::size_t>(count) + 1);
  for (int i = 0; i <= count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(count);
    const float even = n + (f - n) * t;
    const float geometric = n * std::pow(f / n, t);
    splits[static_cast<std::size_t>(i)] = 0.5f * (even + geometric);
  }
  splits.front() = n;  // exact ends, whatever the rounding of pow
  splits.back() = f;
  return splits;
}

std::array<Vec3, 8> SliceCorners(const ViewVolume& v, float nearDepth, float farDepth) {
  std::array<Vec3, 8> corners;
  const float depths[2] = {nearDepth, farDepth};
  for (int face = 0; face < 2; ++face) {
    const float d = depths[face];
    const float w = v.orthographic ? v.halfWidth : v.halfWidth * d;
    const float h = v.orthographic ? v.halfHeight : v.halfHeight * d;
    const Vec3 centre = v.eye + v.forward * d;
    const Vec3 x = v.right * w, y = v.up * h;
    corners[static_cast<std::size_t>(face * 4 + 0)] = centre - x - y;
    corners[static_cast<std::size_t>(face * 4 + 1)] = centre + x - y;
    corners[static_cast<std::size_t>(face * 4 + 2)] = centre + x + y;
    corners[static_cast<std::size_t>(face * 4 + 3)] = centre - x + y;
  }
  return corners;
}

std::vector<Vec3> ClipToBand(const std::array<Vec3, 8>& c, float floor, float ceiling) {
  // the twelve edges: around each face, then the four from near to far
  static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                        {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  std::vector<Vec3> points;
  for (const Vec3& p : c)
    if (p.y >= floor && p.y <= ceiling) points.push_back(p);
  for (const auto& e : kEdges) {
    const Vec3 a = c[static_cast<std::size_t>(e[0])], b = c[static_cast<std::size_t>(e[1])];
    for (const float plane : {floor, ceiling}) {
      if ((a.y - plane) * (b.y - plane) >= 0) continue;  // both on one side (or touching: already a corner)
      const float t = (plane - a.y) / (b.y - a.y);
      points.push_back(a + (b - a) * t);
    }
  }
  return points;
}

CascadeFit CloseFit(Vec3 lightDirection, std::span<const Vec3> points, int mapSize) {
  const LightBasis b = BasisOf(lightDirection);
  float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
  for (const Vec3& p : points) {
    const float x = Vec3::Dot(b.right, p), y = Vec3::Dot(b.up, p), z = Vec3::Dot(b.forward, p);
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
    z0 = std::min(z0, z), z1 = std::max(z1, z);
  }
  if (points.empty()) x0 = x1 = y0 = y1 = z0 = z1 = 0;
  // half a metre of margin so the filter's taps at the edge still find the map
  x0 -= 0.5f, x1 += 0.5f, y0 -= 0.5f, y1 += 0.5f;
  z0 -= kCasterReach, z1 += 1;
  CascadeFit fit;
  fit.lightViewProjection = BoxMatrix(b, x0, x1, y0, y1, z0, z1);
  fit.texel = std::max(x1 - x0, y1 - y0) / static_cast<float>(std::max(mapSize, 1));
  fit.depthRange = z1 - z0;
  return fit;
}

CascadeFit StableFit(Vec3 lightDirection, std::span<const Vec3> points, int mapSize) {
  // the points' mean turns and moves with them (a box of their bounds would
  // not), so the sphere's radius stays as the camera turns about the vertical
  Vec3 sum;
  for (const Vec3& p : points) sum += p;
  const Vec3 centre = points.empty() ? Vec3() : sum / static_cast<float>(points.size());
  float radius = 0.5f;
  for (const Vec3& p : points) radius = std::max(radius, (p - centre).Length());
  radius = std::ceil(radius * 4) / 4;  // the same size while the camera turns on the spot
  CascadeFit fit;
  fit.lightViewProjection = LightViewProjection(lightDirection, centre, radius, mapSize);
  fit.texel = 2 * radius / static_cast<float>(std::max(mapSize, 1));
  fit.depthRange = 2 * (radius + kCasterReach);
  return fit;
}

Mat4 LightViewProjection(Vec3 direction, Vec3 centre, float radius, int mapSize) {
  const LightBasis b = BasisOf(direction);
  radius = std::max(radius, 0.5f);
  // snap the centre across the light to whole texels
  const float texel = 2 * radius / static_cast<float>(std::max(mapSize, 1));
  const float cx = std::floor(Vec3::Dot(b.right, centre) / texel) * texel;
  const float cy = std::floor(Vec3::Dot(b.up, centre) / texel) * texel;
  const float cz = Vec3::Dot(b.forward, centre);
  // depth: casters up to kCasterReach above the sphere, receivers below it
  const float depth = radius + kCasterReach;
  return BoxMatrix(b, cx - radius, cx + radius, cy - radius, cy + radius, cz - depth, cz + depth);
}

}  // namespace lh::gl
