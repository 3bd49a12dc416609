#include "defence/level/Wave.h"

namespace Game::Scripts {

void Wave::Describe(lh::TypeBuilder<Wave>& t) {
  t.Name("Wave");
  t.Field<&Wave::enemiesInRow>("enemiesInRow");
  t.Field<&Wave::enemiesInColumn>("enemiesInColumn");
  t.Field<&Wave::spawnDelay>("spawnDelay");
}

}  // namespace Game::Scripts
