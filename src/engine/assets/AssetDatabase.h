#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetError.h"
#include "engine/core/Resource.h"
#include "engine/core/Template.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace lh {

namespace detail {
struct AssetStore;
}

// The game's authored data, read from one assets folder:
//   scenes.json                  {"scenes": ["Menu", "Defence", ...]}: the scene list, in build order
//   scenes/<Name>.json           {"objects": [object, ...]}
//   templates/**/<name>.json     one object (the template's root, named after the file)
//   resources/**/<name>.json     {"type": "LevelData", field: value, ...}
// Template and resource names are file stems, unique within their folder tree.
// Names that come from data (scene fields, template and resource references)
// are only ever looked up in these lists; they never become file paths.
//
// Templates and resources are loaded on first use and kept for the whole run:
// one Template per name, one shared Resource instance per name. The database
// must outlive every world that uses its assets (objects hold plain pointers
// to templates and resources, and the world calls it as a system): make it
// before the world and let it go after.
//
// Main thread only, like the rest of the game.
class AssetDatabase : public WorldSystem {
 public:
  // Indexes the folder and reads the scene list; problems found here are
  // reported by CheckAll and by the loads they affect, never thrown.
  AssetDatabase(std::filesystem::path assetsDir, const TypeRegistry& types);
  ~AssetDatabase() override;
  AssetDatabase(const AssetDatabase&) = delete;
  AssetDatabase& operator=(const AssetDatabase&) = delete;

  // Adds itself to the world and becomes its scene loader.
  void Attach(World& world);
  // The database attached to world, through which game code loads scenes and
  // resources; throws std::logic_error when the world has none.
  static AssetDatabase& Of(const World& world);

  const std::filesystem::path& AssetsDir() const { return assetsDir_; }
  const TypeRegistry& Types() const { return types_; }

  // --- scenes -----------------------------------------------------------------
  const std::vector<std::string>& SceneList() const;
  bool HasScene(std::string_view name) const;
  std::string SceneNameAt(int index) const;  // empty when out of range
  // Why the scene list could not be read (no scenes.json, a broken one), or
  // empty when it was: the first problem of scenes.json.
  std::string SceneListProblem() const;
  // Requests the scene for the end of the frame (the old scene's objects are
  // destroyed first). An unknown name or index is logged as an error and
  // nothing happens; a scene whose file is broken throws AssetError here, at
  // the request, and the current scene stays.
  void LoadScene(World& world, std::string_view name);
  void LoadScene(World& world, int index);
  // Loads the scene now showing again by its name (a restart): every object
  // is made afresh from the file at the end of the frame. Logged as an error
  // when no scene has been loaded yet.
  void ReloadActiveScene(World& world);
  // The same at once (start-up, tests). Throws AssetError for an unknown
  // scene or a broken file, before the current scene is touched.
  void LoadSceneNow(World& world, std::string_view name);

  // --- templates and resources ------------------------------------------------
  // Throws AssetError when there is no such template or its file is broken.
  const Template& LoadTemplate(std::string_view name);
  bool HasTemplate(std::string_view name) const;

  // The shared instance; nullptr when there is no such resource or it is not
  // a T. A resource whose file is broken throws AssetError.
  template <class T>
  T* LoadResource(std::string_view name) {
    return dynamic_cast<T*>(LoadResource(name, TypeOf<T>()));
  }
  Resource* LoadResource(std::string_view name, const TypeInfo& type);
  bool HasResource(std::string_view name) const;

  // Loads and validates everything: the scene list, every scene file, every
  // template and every resource. One message per problem (AssetError text),
  // in a stable order; empty when all is well. Never throws for bad data.
  std::vector<std::string> CheckAll();

  // --- content checks ---------------------------------------------------------
  // A rule of the game over loaded assets that checking each file cannot see
  // (how many objects a level's pools must hold). CheckAll runs every check,
  // in the order added, after the files themselves; a check appends one
  // message per problem (AssetError::Format: file, JSON pointer, what) and
  // should pass over assets that are broken, which CheckAll reports anyway.
  using ContentCheck = std::function<void(AssetDatabase& assets, std::vector<std::string>& problems)>;
  void AddContentCheck(ContentCheck check);
  // The scene's objects built into a template of their own, where nothing
  // wakes (template copies expanded, references set): for a content check
  // that must see what a scene holds. The scene's top-level objects are the
  // root's children, in file order. nullptr when there is no such scene or
  // its file is broken (CheckAll reports that).
  std::unique_ptr<Template> BuildSceneForCheck(std::string_view name);
  // Every template's name, sorted, and the file that holds one (empty when
  // there is no such template): what a content check walks.
  std::vector<std::string> TemplateNames() const;
  std::filesystem::path TemplateFile(std::string_view name) const;
  std::filesystem::path SceneFile(std::string_view name) const;  // empty when there is no such scene
  // The file that holds a resource (empty when there is no such resource).
  std::filesystem::path ResourceFile(std::string_view name) const;

  // The name a file has in messages: "assets/scenes/Menu.json".
  std::string DisplayName(const std::filesystem::path& file) const;

 private:
  void BuildScene(World& world, const std::string& name);  // the world's scene loader
  void ReadSceneList();

  std::filesystem::path assetsDir_;
  const TypeRegistry& types_;
  std::unique_ptr<detail::AssetStore> store_;
  World* attached_ = nullptr;
  std::vector<ContentCheck> contentChecks_;
};

}  // namespace lh
