#pragma once

#include <string>
#include <vector>

namespace lh {
class AssetDatabase;
}

namespace Game::Scripts {

// Level content the game could not play. Every enemy spawner owns a fixed
// pool of EnemySpawner::kPoolSize enemies and the soldier spawn manager fixed
// pools of PlayerSoldierSpawnManager::POOL_SIZE soldiers and markers; nothing
// ever grows them. A level template (a template whose root carries a Level)
// is rejected when
//   - the waves of one of its spawners hold more enemies than the pool, or
//   - its maxAvailableSoldiers is more than the soldier and marker pools hold
//     (or below 0: the battle, which starts when exactly that many are placed,
//     would never start), or
//   - it can never be won: the level itself is switched off or disabled; it
//     has no enemy spawner, or every one is switched off (on an inactive
//     object); no wave of its active spawners holds an enemy (nothing ever
//     dies, so victory is never announced); or an active spawner counts
//     enemies it never releases (the component is disabled, or it has no
//     enemy template).
// One message per problem, naming the file and the JSON pointer of the value:
//   "assets/templates/levels/Level3.json: /children/0/components/EnemySpawner/waves: the waves hold 60 enemies; the
//   pool holds 50"
//   "assets/templates/levels/Level3.json: /children/0/active: every enemy spawner of the level is switched off; it
//   can never be won"
// A value that comes from a nested template is reported at the object of this
// file that brings it in. Templates that do not load are passed over (the
// asset check reports them already).
void CheckLevelContent(lh::AssetDatabase& assets, std::vector<std::string>& problems);

// Adds CheckLevelContent to the database's content checks (run by CheckAll).
void AddLevelContentCheck(lh::AssetDatabase& assets);

}  // namespace Game::Scripts
