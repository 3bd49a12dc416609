#include "defence/level/LevelContentCheck.h"

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string_view>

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

class LevelWalker {
 public:
  LevelWalker(std::string file, std::vector<std::string>& problems) : file_(std::move(file)), problems_(problems) {}

  void CheckLevel(const Level& level, const Json* root) {
    const int allowed = level.maxAvailableSoldiers;
    std::string what;
    if (allowed < 0)
      // The battle starts when exactly this many are placed: never.
      what = "the level allows " + std::to_string(allowed) + " soldiers; it must be 0 or more";
    else if (allowed > PlayerSoldierSpawnManager::POOL_SIZE)
      what = "the level allows " + std::to_string(allowed) + " soldiers; the soldier and marker pools hold " +
             std::to_string(PlayerSoldierSpawnManager::POOL_SIZE) + " each";
    if (!what.empty())
      problems_.push_back(lh::AssetError::Format(file_, FieldPointer(root, "", "Level", "maxAvailableSoldiers"), what));
  }

  // object and node walk down together. A template's own children come first
  // and are not in this file; the children written here follow them.
  void Visit(const lh::GameObject& object, const Json* node, const std::string& pointer) {
    std::vector<EnemySpawner*> spawners;
    object.GetComponents(spawners);
    for (const EnemySpawner* spawner : spawners) {
      const std::int64_t enemies = WaveEnemies(spawner->waves);
      if (enemies <= EnemySpawner::kPoolSize) continue;
      problems_.push_back(lh::AssetError::Format(file_, FieldPointer(node, pointer, "EnemySpawner", "waves"),
                                                 "the waves hold " + std::to_string(enemies) +
                                                     " enemies; the pool holds " +
                                                     std::to_string(EnemySpawner::kPoolSize)));
    }

    const std::vector<lh::Transform*>& children = object.transform().Children();
    const Json* written = Member(node, "children");
    const std::size_t authored = written && written->is_array() ? written->size() : 0;
    const std::size_t inherited = children.size() > authored ? children.size() - authored : 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (i < inherited) {
        Visit(children[i]->gameObject(), nullptr, pointer);
      } else {
        const std::size_t j = i - inherited;
        Visit(children[i]->gameObject(), &(*written)[j], pointer + "/children/" + std::to_string(j));
      }
    }
  }

 private:
  std::string file_;
  std::vector<std::string>& problems_;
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
    walker.CheckLevel(*level, root);
    walker.Visit(tmpl->Root(), root, "");
  }
}

void AddLevelContentCheck(lh::AssetDatabase& assets) { assets.AddContentCheck(CheckLevelContent); }

}  // namespace Game::Scripts
