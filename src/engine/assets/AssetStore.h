#pragma once

// Inside the assets module only: the parsed files and the caches behind
// AssetDatabase, and the builder that turns JSON into objects.

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Resource.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

namespace lh {

class AssetDatabase;

namespace detail {

// Parsed: read, not built yet. Queued: waiting for the templates it places
// to be built first. Building: being built (on the stack).
enum class LoadState { Parsed, Queued, Building, Ready, Failed };

// How far one scene or template may reach: levels of nesting (each object
// inside another, each template placed, each value inside a list or record
// is a level) and objects made. Far above any real content (the defence
// scene is a few hundred objects, a dozen levels deep), low enough that no
// file can run the stack out or build for minutes.
constexpr int kMaxDepth = 128;
constexpr int kMaxObjects = 20000;
// Templates and resources whose references load others, loading in turn.
constexpr int kMaxLoading = 64;

struct TemplateEntry {
  std::string file;  // display name
  nlohmann::json doc;
  std::unique_ptr<Template> tmpl;  // kept even when broken: other assets may already point at its root
  std::vector<std::string> errors;
  LoadState state = LoadState::Parsed;
  int depth = 0;    // Ready: the levels one copy takes, its root's included
  int objects = 0;  // Ready: the objects one copy adds below the object it is placed on
};

struct ResourceEntry {
  std::string file;
  std::unique_ptr<Resource> resource;  // kept even when broken, like templates
  std::vector<std::string> errors;
  LoadState state = LoadState::Building;
};

struct SceneCheck {
  std::string file;
  nlohmann::json doc;
  std::vector<std::string> errors;
};

struct AssetStore {
  std::filesystem::path realDir;  // the assets folder with every link resolved
  // Every file found by name (stem), in sorted order.
  std::map<std::string, std::filesystem::path, std::less<>> sceneFiles, templateFiles, resourceFiles;
  std::vector<std::string> sceneList;
  std::vector<std::string> indexErrors;  // scenes.json, duplicate names

  std::map<std::string, std::unique_ptr<TemplateEntry>, std::less<>> templates;
  std::map<std::string, std::unique_ptr<ResourceEntry>, std::less<>> resources;
  std::map<std::string, std::unique_ptr<SceneCheck>, std::less<>> scenes;
  std::vector<std::string> expanding;  // templates being built or expanded, innermost last
  int loading = 0;                     // templates and resources being built, one inside another
};

TemplateEntry* EnsureTemplate(AssetDatabase& db, AssetStore& store, std::string_view name);  // null: no such file
ResourceEntry* EnsureResource(AssetDatabase& db, AssetStore& store, std::string_view name);

// Turns the JSON of a scene, a template or a resource into objects through
// the reflection, collecting one message per problem and carrying on past
// each (a bad value keeps its default), so a check reports everything and no
// input can crash it. Objects go into a template, or into a world: there they
// are made inactive and switched on by Finish, so no component wakes before
// every object of the scene exists with its values and references set.
class Builder {
 public:
  Builder(AssetDatabase& db, AssetStore& store, World* world, Template* tmpl, std::vector<std::string>& errors);
  ~Builder();
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  void BuildScene(const nlohmann::json& doc, const std::string& file);
  void BuildTemplate(const nlohmann::json& doc, const std::string& file, GameObject& root);
  void FillResource(const nlohmann::json& doc, const std::string& file, Resource& resource, const TypeInfo& type);
  void Finish();  // world builds: sets the authored active flags, waking the scene
  int Deepest() const;  // the most levels reached so far
  int Objects() const;  // objects made so far (a template's root not counted)

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A name as messages show it: "Wave1" in quotes.
inline std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// True when path resolves (through links) to somewhere outside realDir.
bool LeadsOutside(const std::filesystem::path& path, const std::filesystem::path& realDir);

// Reads and parses a file. On failure returns nothing and appends the message.
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& path, const std::string& displayName,
                                           std::vector<std::string>& errors);

}  // namespace detail
}  // namespace lh
