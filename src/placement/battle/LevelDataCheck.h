#pragma once

#include <string>
#include <vector>

namespace lh {
class AssetDatabase;
}

// The content rules of the "Level data" asset that loading the file cannot
// see, for --check-assets: it is a LevelData, it holds at least one level,
// and every level's formation lists exactly gridSize × gridSize slots (a
// shorter list would leave the far slots empty without a word, a longer one
// would hide enemies that never come). No asset at all is no problem: a game
// without placement scenes needs none.
void CheckLevelDataContent(lh::AssetDatabase& assets, std::vector<std::string>& problems);

// Adds the check above to the database's content checks.
void AddLevelDataContentCheck(lh::AssetDatabase& assets);
