#include "placement/battle/LevelDataCheck.h"

#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "placement/battle/LevelData.h"

void CheckLevelDataContent(lh::AssetDatabase& assets, std::vector<std::string>& problems) {
  const std::string_view name = LevelData::kResourceName;
  if (!assets.HasResource(name)) return;
  const std::string file = assets.DisplayName(assets.ResourceFile(name));
  const LevelData* data = nullptr;
  try {
    data = assets.LoadResource<LevelData>(name);
  } catch (const lh::AssetError&) {
    return;  // broken: already reported by the file check
  }
  if (!data) {
    problems.push_back(lh::AssetError::Format(file, "/type", "the resource \"Level data\" must be a LevelData"));
    return;
  }
  if (data->levels.empty())
    problems.push_back(lh::AssetError::Format(file, "/levels", "placement mode needs at least one level"));
  for (int i = 0; i < data->LevelCount(); ++i) {
    const EnemyArmyLevel& level = data->levels[static_cast<std::size_t>(i)];
    const std::string at = "/levels/" + std::to_string(i);
    if (level.gridSize < 0) {
      problems.push_back(lh::AssetError::Format(file, at + "/gridSize", "a formation cannot have fewer than 0 slots"));
      continue;
    }
    const std::size_t slots = static_cast<std::size_t>(level.gridSize) * static_cast<std::size_t>(level.gridSize);
    if (level.units.size() != slots) {
      const std::string side = std::to_string(level.gridSize);
      problems.push_back(lh::AssetError::Format(file, at + "/units",
                                                "a formation of " + side + " by " + side + " slots needs " +
                                                    std::to_string(slots) + " entries; the list holds " +
                                                    std::to_string(level.units.size())));
    }
  }
}

void AddLevelDataContentCheck(lh::AssetDatabase& assets) { assets.AddContentCheck(CheckLevelDataContent); }
