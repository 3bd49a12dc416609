#include "placement/battle/LevelDataCheck.h"

#include <set>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "placement/battle/EnemyArmy.h"
#include "placement/battle/LevelData.h"

namespace {

// The JSON pointer of an object of a scene built for a check: its place among
// its parent's children, up to the scene's top level.
std::string ObjectPointer(const lh::Transform& object, const lh::Transform& sceneRoot) {
  std::string pointer;
  // Climbs from the object to the root and puts each step in front of the last, so the outermost
  // comes first: the third child of the second top-level object gives "/children/2", then
  // "/objects/1/children/2".
  for (const lh::Transform* t = &object; t && t != &sceneRoot; t = t->Parent()) {
    const bool top = t->Parent() == &sceneRoot;
    pointer = (top ? "/objects/" : "/children/") + std::to_string(t->GetSiblingIndex()) + pointer;
  }
  return pointer;
}

// Every scene that plays a level holds exactly one enemy army, standing on
// even whole coordinates so that the player's grid mirrors it cell for cell.
void CheckLevelScene(lh::AssetDatabase& assets, const std::string& scene, std::vector<std::string>& problems) {
  std::unique_ptr<lh::Template> built = assets.BuildSceneForCheck(scene);
  if (!built) return;  // no such scene (reported with the level) or a broken file (the file check)
  std::vector<EnemyArmy*> armies;
  // Passing true takes in inactive objects, so a second army that is switched off still counts.
  built->Root().GetComponentsInChildren(armies, true);
  const std::string file = assets.DisplayName(assets.SceneFile(scene));
  // None and several both end here: armies[0] below needs an element, and among several there is
  // no telling whose position to test.
  if (armies.size() != 1) {
    problems.push_back(lh::AssetError::Format(file, "/objects",
                                              "a placement scene needs exactly one EnemyArmy; it has " +
                                                  std::to_string(armies.size())));
    return;
  }
  const lh::Transform& army = armies[0]->transform();
  if (!EnemyArmy::OnEvenCoordinates(army.Position()))
    problems.push_back(lh::AssetError::Format(file, ObjectPointer(army, built->Root().transform()) + "/position",
                                              "the enemy army must stand on even whole x and z, or the player's "
                                              "grid does not line up with its formation"));
}

}  // namespace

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
  std::set<std::string> scenes;
  for (const EnemyArmyLevel& level : data->levels) scenes.insert(level.scene);
  for (const std::string& scene : scenes) CheckLevelScene(assets, scene, problems);
}

void AddLevelDataContentCheck(lh::AssetDatabase& assets) { assets.AddContentCheck(CheckLevelDataContent); }
