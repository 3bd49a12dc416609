#include "defence/level/LevelContentCheck.h"

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "defence/deployment/PlayerSoldierSpawnManager.h"
#include "defence/level/EnemySpawner.h"
#include "defence/level/Level.h"
#include "defence/level/Wave.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"

namespace Game::Scripts {
namespace {

using Json = nlohmann::json;

// The template's file as written, to point at the values; null when it cannot
// be read again (the message then names the file alone).
Json ReadDocument(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Json();
  return Json::parse(in, nullptr, /*allow_exceptions=*/false);
}

const Json* Member(const Json* node, std::string_view key) {
  if (!node || !node->is_object()) return nullptr;
  auto it = node->find(key);
  return it == node->end() ? nullptr : &*it;
}

// Where a component's field is written in this file: the field, else the
// component, else the object that carries it (a value brought in by a nested
// template, or by the template's defaults).
std::string FieldPointer(const Json* node, const std::string& pointer, std::string_view type, std::string_view field) {
  const Json* component = Member(Member(node, "components"), type);
  if (!component) return pointer;
  std::string at = pointer + "/components/" + std::string(type);
  if (Member(component, field)) at += "/" + std::string(field);
  return at;
}

std::int64_t WaveEnemies(const std::vector<lh::ResourceRef<Wave>>& waves) {
  std::int64_t total = 0;
  for (const lh::ResourceRef<Wave>& wave : waves) {
    if (!wave) continue;
    // Counted wide: two large counts must not wrap into a small one.
    if (wave->enemiesInRow > 0 && wave->enemiesInColumn > 0)
      total += std::int64_t{wave->enemiesInRow} * std::int64_t{wave->enemiesInColumn};
  }
  return total;
}

// Where a component is written in this file, else the object that carries it.
std::string ComponentPointer(const Json* node, const std::string& pointer, std::string_view type) {
  return Member(Member(node, "components"), type) ? pointer + "/components/" + std::string(type) : pointer;
}

// Where an object is switched off: its "active" key when this file writes it,
// else the object (switched off in a nested template's own file).
std::string ActivePointer(const Json* node, const std::string& pointer) {
  return Member(node, "active") ? pointer + "/active" : pointer;
}

constexpr std::string_view kNeverWon = "; it can never be won";

class LevelWalker {
 public:
  LevelWalker(std::string file, std::vector<std::string>& problems) : file_(std::move(file)), problems_(problems) {}

  void CheckLevel(const lh::GameObject& root, const Level& level, const Json* node) {
    CheckAllowance(level, node);
    spawners_.clear();
    Visit(root, node, "", std::nullopt);
    CheckWinnable(root, level, node);
  }

 private:
  // One spawner as the level will see it when it first runs.
  struct Found {
    std::optional<std::string> switchedOffAt;  // the object, or an ancestor below the root, is inactive
    bool enabled;
    bool hasEnemyTemplate;
    std::int64_t enemies;
    std::string waves, enabledAt, enemyPrefabAt;  // JSON pointers
  };

  void Report(const std::string& pointer, const std::string& what) {
    problems_.push_back(lh::AssetError::Format(file_, pointer, what));
  }

  void CheckAllowance(const Level& level, const Json* root) {
    const int allowed = level.maxAvailableSoldiers;
    if (allowed < 0)
      // The battle starts when exactly this many are placed: never.
      Report(FieldPointer(root, "", "Level", "maxAvailableSoldiers"),
             "the level allows " + std::to_string(allowed) + " soldiers; it must be 0 or more");
    else if (allowed > PlayerSoldierSpawnManager::POOL_SIZE)
      Report(FieldPointer(root, "", "Level", "maxAvailableSoldiers"),
             "the level allows " + std::to_string(allowed) + " soldiers; the soldier and marker pools hold " +
                 std::to_string(PlayerSoldierSpawnManager::POOL_SIZE) + " each");
  }

  // object and node walk down together. A template's own children come first
  // and are not in this file; the children written here follow them.
  void Visit(const lh::GameObject& object, const Json* node, const std::string& pointer,
             std::optional<std::string> switchedOffAt) {
    if (!switchedOffAt && !object.ActiveSelf() && object.transform().Parent())
      switchedOffAt = ActivePointer(node, pointer);

    std::vector<EnemySpawner*> found;
    object.GetComponents(found);
    for (const EnemySpawner* spawner : found) {
      Found f{switchedOffAt,
              spawner->Enabled(),
              static_cast<bool>(spawner->enemyPrefab),
              WaveEnemies(spawner->waves),
              FieldPointer(node, pointer, "EnemySpawner", "waves"),
              FieldPointer(node, pointer, "EnemySpawner", "enabled"),
              FieldPointer(node, pointer, "EnemySpawner", "enemyPrefab")};
      if (f.enemies > EnemySpawner::kPoolSize)
        Report(f.waves, "the waves hold " + std::to_string(f.enemies) + " enemies; the pool holds " +
                            std::to_string(EnemySpawner::kPoolSize));
      spawners_.push_back(std::move(f));
    }

    const lh::TransformList& children = object.transform().Children();
    const Json* written = Member(node, "children");
    const std::size_t authored = written && written->is_array() ? written->size() : 0;
    const std::size_t inherited = children.size() > authored ? children.size() - authored : 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (i < inherited) {
        Visit(children[i]->gameObject(), nullptr, pointer, switchedOffAt);
      } else {
        const std::size_t j = i - inherited;
        Visit(children[i]->gameObject(), &(*written)[j], pointer + "/children/" + std::to_string(j), switchedOffAt);
      }
    }
  }

  // The level is won when none of the enemies it counted at its first run is
  // left: it counts the waves of the spawners on active objects below it, and
  // a spawner releases them only when it runs and has an enemy template. A
  // level that counts no enemy is never won either (nothing ever dies).
  void CheckWinnable(const lh::GameObject& root, const Level& level, const Json* node) {
    if (!root.ActiveSelf())
      return Report(ActivePointer(node, ""), "the level is switched off" + std::string(kNeverWon));
    if (!level.Enabled())
      return Report(FieldPointer(node, "", "Level", "enabled"), "the level is disabled" + std::string(kNeverWon));
    if (spawners_.empty())
      return Report(ComponentPointer(node, "", "Level"), "the level has no enemy spawner" + std::string(kNeverWon));

    const Found* firstActive = nullptr;
    std::int64_t counted = 0;
    for (const Found& f : spawners_) {
      if (f.switchedOffAt) continue;  // the level never sees it
      if (!firstActive) firstActive = &f;
      counted += f.enemies;
      if (f.enemies == 0) continue;
      const std::string enemies =
          f.enemies == 1 ? std::string("1 enemy never comes") : std::to_string(f.enemies) + " enemies never come";
      if (!f.enabled)
        Report(f.enabledAt, "the spawner is disabled, so its " + enemies + std::string(kNeverWon));
      else if (!f.hasEnemyTemplate)
        Report(f.enemyPrefabAt, "the spawner has no enemy template, so its " + enemies + std::string(kNeverWon));
    }
    if (!firstActive)
      return Report(*spawners_.front().switchedOffAt,
                    "every enemy spawner of the level is switched off" + std::string(kNeverWon));
    if (counted == 0)
      Report(firstActive->waves, "no wave of the level's spawners holds an enemy" + std::string(kNeverWon));
  }

  std::string file_;
  std::vector<std::string>& problems_;
  std::vector<Found> spawners_;  // hierarchy order
};

}  // namespace

void CheckLevelContent(lh::AssetDatabase& assets, std::vector<std::string>& problems) {
  for (const std::string& name : assets.TemplateNames()) {
    const lh::Template* tmpl = nullptr;
    try {
      tmpl = &assets.LoadTemplate(name);
    } catch (const lh::AssetError&) {
      continue;  // broken: already reported by the file check
    }
    const Level* level = tmpl->Root().GetComponent<Level>();
    if (!level) continue;  // not a level template

    const std::filesystem::path file = assets.TemplateFile(name);
    const Json doc = ReadDocument(file);
    const Json* root = doc.is_object() ? &doc : nullptr;
    LevelWalker walker(assets.DisplayName(file), problems);
    walker.CheckLevel(tmpl->Root(), *level, root);
  }
}

void AddLevelContentCheck(lh::AssetDatabase& assets) { assets.AddContentCheck(CheckLevelContent); }

}  // namespace Game::Scripts
