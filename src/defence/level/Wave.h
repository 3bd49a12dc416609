#pragma once

#include "engine/core/Reflect.h"
#include "engine/core/Resource.h"

namespace Game::Scripts {

// One wave of an enemy spawner: a block of enemiesInRow (along world x) by
// enemiesInColumn (along world z) enemies, released spawnDelay game seconds
// after the previous wave of the same spawner (or after the battle starts).
class Wave : public lh::Resource {
 public:
  int enemiesInRow = 0;
  int enemiesInColumn = 0;
  float spawnDelay = 0;  // game seconds

  // The enemies this wave fields (0 when either count is 0 or less).
  int EnemiesCount() const { return enemiesInRow > 0 && enemiesInColumn > 0 ? enemiesInRow * enemiesInColumn : 0; }

  static void Describe(lh::TypeBuilder<Wave>& t);
};

}  // namespace Game::Scripts
