#pragma once

#include <string>
#include <vector>

namespace lh {
class AssetDatabase;
}

// The content rules of the "Level data" asset that loading the file cannot
// see, for --check-assets: it is a LevelData, it holds at least one level,
// and every scene a level plays holds one enemy army on even coordinates.
// The rules of the file itself (each formation lists exactly gridSize ×
// gridSize slots of enemies, the numbers' ranges) are the loader's, so the
// game refuses at load what the check refuses. No asset at all is no
// problem: a game without placement scenes needs none.
void CheckLevelDataContent(lh::AssetDatabase& assets, std::vector<std::string>& problems);

// Adds the check above to the database's content checks.
void AddLevelDataContentCheck(lh::AssetDatabase& assets);
