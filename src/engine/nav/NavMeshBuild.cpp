#include "engine/nav/NavMeshBuild.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace lh::navdetail {
namespace {

std::array<Vec3, 8> Corners(const NavBox& b) {
  std::array<Vec3, 8> c;
  for (int i = 0; i < 8; ++i) {
    const Vec3 local((i & 1) ? b.halfExtents.x : -b.halfExtents.x, (i & 2) ? b.halfExtents.y : -b.halfExtents.y,
                     (i & 4) ? b.halfExtents.z : -b.halfExtents.z);
    c[static_cast<std::size_t>(i)] = b.center + b.rotation * local;
  }
  return c;
}

// The box's twelve triangles, each wound so that its normal (Recast's
// cross(v1 - v0, v2 - v0)) points out of the box.
void AppendBox(const NavBox& box, std::vector<float>& verts, std::vector<int>& tris) {
  const int base = static_cast<int>(verts.size() / 3);
  const std::array<Vec3, 8> c = Corners(box);
  for (const Vec3& v : c) verts.insert(verts.end(), {v.x, v.y, v.z});
  // Faces as corner quads (bit 0 = x, bit 1 = y, bit 2 = z).
  static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                       {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  for (const auto& f : kFaces) {
    const Vec3 faceCenter = (c[f[0]] + c[f[1]] + c[f[2]] + c[f[3]]) * 0.25f;
    const Vec3 outward = faceCenter - box.center;
    for (const auto& t : {std::array<int, 3>{f[0], f[1], f[2]}, std::array<int, 3>{f[0], f[2], f[3]}}) {
      const Vec3 n = Vec3::Cross(c[t[1]] - c[t[0]], c[t[2]] - c[t[0]]);
      if (Vec3::Dot(n, outward) >= 0)
        tris.insert(tris.end(), {base + t[0], base + t[1], base + t[2]});
      else
        tris.insert(tris.end(), {base + t[0], base + t[2], base + t[1]});
    }
  }
}

// Convex hull of points in the xz plane, counter-clockwise (Andrew's monotone chain).
std::vector<Vec3> HullXZ(std::vector<Vec3> pts) {
  std::sort(pts.begin(), pts.end(), [](Vec3 a, Vec3 b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
  auto cross = [](Vec3 o, Vec3 a, Vec3 b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); };
  std::vector<Vec3> hull(2 * pts.size());
  std::size_t k = 0;
  for (const Vec3& p : pts) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  for (std::size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
    const Vec3& p = pts[i - 1];
    while (k >= t && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  hull.resize(k > 1 ? k - 1 : k);
  return hull;
}

struct HeightfieldDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

constexpr long kMaxCells = 4'000'000;  // keeps a huge scene's voxel grid within memory and time
// Metres across on any axis: ten times the farthest an asset may place an
// object, far below where float positions lose whole cells.
constexpr float kMaxExtent = 1e6f;

std::string Point(const float* p) {
  char text[96];
  std::snprintf(text, sizeof text, "[%g, %g, %g]", static_cast<double>(p[0]), static_cast<double>(p[1]),
                static_cast<double>(p[2]));
  return text;
}

}  // namespace

dtNavMesh* BuildNavMesh(const NavInputGeometry& geometry, const NavSettings& s, std::string& error) {
  if (geometry.walkable.empty()) {
    error = "no walkable geometry";
    return nullptr;
  }
  std::vector<float> verts;
  std::vector<int> tris;
  for (const NavBox& b : geometry.walkable) AppendBox(b, verts, tris);

  float bmin[3] = {verts[0], verts[1], verts[2]};
  float bmax[3] = {verts[0], verts[1], verts[2]};
  for (std::size_t i = 0; i < verts.size(); i += 3)
    for (int a = 0; a < 3; ++a) {
      bmin[a] = std::min(bmin[a], verts[i + static_cast<std::size_t>(a)]);
      bmax[a] = std::max(bmax[a], verts[i + static_cast<std::size_t>(a)]);
    }

  // Geometry placed or scaled absurdly far (a position of 3e38, a scale of
  // -2e9) would overflow the grid's int cell counts and ask for more memory
  // than exists; such a scene is refused with the reason.
  for (int a = 0; a < 3; ++a)
    if (!std::isfinite(bmin[a]) || !std::isfinite(bmax[a]) || bmax[a] - bmin[a] > kMaxExtent) {
      error = "the walkable geometry spans more than " + std::to_string(static_cast<long>(kMaxExtent)) +
              " m (from " + Point(bmin) + " to " + Point(bmax) + ")";
      return nullptr;
    }

  const float ch = std::max(s.cellHeight, 0.01f);
  float cs = std::max(s.cellSize, 0.05f);
  // Align the bottom with the height cells, a hair above a cell boundary, so
  // that a floor at a whole number of cells (y = 0 above all) is not rounded
  // up a whole cell: surfaces then come out within 0.001 cells of their height.
  bmin[1] = (std::floor(bmin[1] / ch) - 1.0f) * ch + 0.001f * ch;
  bmax[1] += s.agentHeight;
  int w = 0, h = 0;
  rcCalcGridSize(bmin, bmax, cs, &w, &h);
  while (static_cast<long>(w) * h > kMaxCells) {
    cs *= 1.25f;
    rcCalcGridSize(bmin, bmax, cs, &w, &h);
  }

  rcConfig cfg{};
  cfg.cs = cs;
  cfg.ch = ch;
  cfg.width = w;
  cfg.height = h;
  rcVcopy(cfg.bmin, bmin);
  rcVcopy(cfg.bmax, bmax);
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / ch)));
  cfg.walkableClimb = std::max(0, static_cast<int>(std::floor(s.agentMaxClimb / ch)));
  cfg.walkableRadius = std::max(0, static_cast<int>(std::ceil(s.agentRadius / cs)));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cs * 6.0f;
  cfg.detailSampleMaxError = ch;

  rcContext ctx(false);
  std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, w, h, cfg.bmin, cfg.bmax, cs, ch)) {
    error = "out of memory for the voxel grid";
    return nullptr;
  }
  const int nverts = static_cast<int>(verts.size() / 3);
  const int ntris = static_cast<int>(tris.size() / 3);
  std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(), ntris, *solid, cfg.walkableClimb)) {
    error = "rasterising failed";
    return nullptr;
  }
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
    error = "compacting the voxel grid failed";
    return nullptr;
  }
  solid.reset();

  // Obstacles first, erosion after: agents then keep their radius from the
  // holes as they do from walls.
  for (const NavBox& b : geometry.obstacles) {
    const std::array<Vec3, 8> c = Corners(b);
    float lo = c[0].y, hi = c[0].y;
    for (const Vec3& v : c) {
      lo = std::min(lo, v.y);
      hi = std::max(hi, v.y);
    }
    const std::vector<Vec3> hull = HullXZ(std::vector<Vec3>(c.begin(), c.end()));
    if (hull.size() < 3) continue;
    std::vector<float> poly;
    for (const Vec3& v : hull) poly.insert(poly.end(), {v.x, v.y, v.z});
    // Reach a little below the box, to the floor it stands on.
    rcMarkConvexPolyArea(&ctx, poly.data(), static_cast<int>(hull.size()), lo - s.agentMaxClimb - ch, hi + ch,
                         RC_NULL_AREA, *chf);
  }
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
      !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    error = "building regions failed";
    return nullptr;
  }
  std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
    error = "building contours failed";
    return nullptr;
  }
  std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
    error = "building polygons failed";
    return nullptr;
  }
  std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
    error = "building the detail mesh failed";
    return nullptr;
  }
  if (pmesh->npolys == 0) {
    error = "no walkable surface";
    return nullptr;
  }
  if (pmesh->nverts >= 0xffff) {
    error = "mesh too large";
    return nullptr;
  }
  for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;

  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) {
    error = "creating the navigation data failed";
    return nullptr;
  }
  dtNavMesh* mesh = dtAllocNavMesh();
  if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    dtFreeNavMesh(mesh);
    error = "loading the navigation data failed";
    return nullptr;
  }
  return mesh;
}

}  // namespace lh::navdetail
