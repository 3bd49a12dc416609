#pragma once

#include <array>
#include <span>
#include <vector>

#include "common/Vec3.h"

namespace lh::gl {

// Column-major 4 × 4 matrix, as OpenGL takes it.
using Mat4 = std::array<float, 16>;

constexpr int kMaxCascades = 4;

// The part of the world a camera sees, in world units: its place, its axes
// and how wide the picture is. Perspective: the half width and height of the
// picture at a view depth of 1 (the tangents of the half angles);
// orthographic: the half width and height in metres at any depth.
struct ViewVolume {
  Vec3 eye, right, up, forward;
  bool orthographic = false;
  float halfWidth = 1, halfHeight = 1;
  float nearPlane = 0.3f;
};

// Reads the volume back from the matrices the renderer is given (a view that
// looks down its -z, a perspective or orthographic projection).
ViewVolume ViewVolumeOf(const Mat4& view, const Mat4& projection, Vec3 eye);

// The view depths where the cascades meet: count + 1 values from the near
// plane to the shadow distance, increasing. The splits are the mean of an
// even split and a geometric one, so the near cascades stay small (sharp
// shadows at the feet of the figures) without starving the far ones.
// count is brought to 1, 2 or 4; a distance at or below the near plane gives
// a distance just beyond it.
std::vector<float> CascadeSplits(int count, float nearPlane, float distance);

// The eight corners of the view volume between two view depths (near face
// first: bottom left, bottom right, top right, top left; then the far face).
std::array<Vec3, 8> SliceCorners(const ViewVolume& volume, float nearDepth, float farDepth);

// The points that bound the slice cut to the heights where shadows fall
// (floor ≤ y ≤ ceiling): its corners inside the band and the points where its
// edges cross the band's planes. Empty when the slice misses the band.
std::vector<Vec3> ClipToBand(const std::array<Vec3, 8>& corners, float floor, float ceiling);

// One cascade's light box. lightViewProjection maps world points to [-1, 1]
// across the light and along it; texel is the world size of one shadow texel
// (the larger side's, for a close fit) and depthRange the box's length along
// the light, both in metres.
struct CascadeFit {
  Mat4 lightViewProjection{};
  float texel = 0;
  float depthRange = 1;
};

// How much farther towards the sun than the receivers the box reaches, for
// casters above what the camera sees (metres).
constexpr float kCasterReach = 30;

// Close fit: the box is the light-space bounds of the points, as tight as it
// gets; it changes size and place with every move of the camera, so the
// shadows' edges shimmer while it moves.
CascadeFit CloseFit(Vec3 lightDirection, std::span<const Vec3> points, int mapSize);

// Stable fit: a square box around a sphere that holds the points (centred on
// their mean), its radius rounded up to a quarter metre and its centre
// snapped to whole texels, so a camera that moves, or turns about the
// vertical, moves the shadows by whole texels only: they do not shimmer. A
// change of pitch changes the slice's cut through the ground and may resize
// the box. Wastes some of the map on the corners.
CascadeFit StableFit(Vec3 lightDirection, std::span<const Vec3> points, int mapSize);

// The stable box itself: x and y span [-radius, radius] across the light
// around the centre, snapped to texels; depth runs along the light.
Mat4 LightViewProjection(Vec3 direction, Vec3 centre, float radius, int mapSize);

Mat4 Multiply(const Mat4& a, const Mat4& b);
// The matrix applied to a point (w = 1), without the divide.
Vec3 Apply(const Mat4& m, Vec3 p);

}  // namespace lh::gl
