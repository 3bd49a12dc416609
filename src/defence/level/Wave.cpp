/*
 * Describes a wave's three fields for reflection; at the top of both ranges a block holds 100 *
 * 100 = 10000 enemies.
 */
#include "defence/level/Wave.h"

namespace Game::Scripts {

void Wave::Describe(lh::TypeBuilder<Wave>& t) {
  t.Name("Wave");
  t.Field<&Wave::enemiesInRow>("enemiesInRow", lh::NumberRange{0, 100});
  t.Field<&Wave::enemiesInColumn>("enemiesInColumn", lh::NumberRange{0, 100});
  t.Field<&Wave::spawnDelay>("spawnDelay", lh::kSeconds);
}

}  // namespace Game::Scripts
