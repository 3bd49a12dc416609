#pragma once

#include <string>

#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavSystem.h"

class dtNavMesh;

namespace lh::navdetail {

// Voxelises geometry and turns it into a single-tile Detour mesh (the caller
// frees it with dtFreeNavMesh). Null when nothing walkable came out; error then
// says why.
dtNavMesh* BuildNavMesh(const NavInputGeometry& geometry, const NavSettings& settings, std::string& error);

}  // namespace lh::navdetail
