/*
 * Indexes the scene, template and resource JSON files of an assets folder by file stem, then reads
 * and builds an asset the first time it is asked for and keeps the result, its error messages
 * included. The constructor only scans names and reads the scene list; the detail functions do the
 * loading and share one AssetStore, which holds the index and the entries. Templates are built
 * after the templates they place. A scene is first built into a staging template to find its
 * problems, and goes into a world only when that gave none. Problems collect as text: load methods
 * throw the first one as AssetError, CheckAll returns the whole set.
 */
#include "engine/assets/AssetDatabase.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include "engine/assets/AssetStore.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"

namespace lh {
namespace detail {
namespace {

// Files larger than this are refused unread: no asset comes near it, and a
// link to something endless could otherwise fill the memory.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

}  // namespace

// Expects realDir to be resolved already, since only path is made canonical here. The comparison
// goes by path component, not by text: for realDir /a/assets, the file /a/assets2/x.json differs
// at the second component and is outside, though the strings share a prefix.
bool LeadsOutside(const std::filesystem::path& path, const std::filesystem::path& realDir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Every link on the way is resolved, the file's own and its folders'.
  const fs::path real = fs::canonical(path, ec);
  if (ec) return false;  // nothing there (a dangling link): reading it fails on its own
  // Stopping at the end of realDir means that each of its components was matched, so the file lies
  // in or below it.
  auto [dirEnd, realAt] = std::mismatch(realDir.begin(), realDir.end(), real.begin(), real.end());
  return dirEnd != realDir.end();
}

namespace {

constexpr const char* kOutside = "a link that leads outside the assets folder; refused";

// Scans folder (and below, when recursive) for *.json files, by stem. Links
// that lead outside the assets folder are refused by name; links to folders
// are not followed (so a folder cannot hold itself).
void IndexFolder(const AssetDatabase& db, const std::filesystem::path& realDir, const std::filesystem::path& folder,
                 bool recursive, const char* kind, std::map<std::string, std::filesystem::path, std::less<>>& out,
                 std::vector<std::string>& errors) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Tested before is_directory, because the folder itself may be a link and is_directory would
  // follow it.
  if (LeadsOutside(folder, realDir)) {
    errors.push_back(AssetError::Format(db.DisplayName(folder), "", kOutside));
    return;
  }
  // A folder that does not exist is no error; its index just stays empty.
  if (!fs::is_directory(folder, ec)) return;
  std::vector<fs::path> files;
  auto consider = [&](const fs::directory_entry& entry) {
    std::error_code e;
    const bool json = entry.path().extension() == ".json" && !entry.path().filename().string().starts_with(".");
    // Only links are resolved, so ordinary files skip that cost. A link matters if it is a
    // candidate file or a folder; a link to, say, a text file is passed over without a message.
    // Names that begin with a dot do not count as candidates.
    if (entry.is_symlink(e) && (json || entry.is_directory(e)) && LeadsOutside(entry.path(), realDir)) {
      errors.push_back(AssetError::Format(db.DisplayName(entry.path()), "", kOutside));
      return;
    }
    if (entry.is_regular_file(e) && json) files.push_back(entry.path());
  };
  if (recursive) {
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec))
      consider(*it);
  } else {
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec))
      consider(*it);
  }
  // Directory iteration has no fixed order. Sorting makes the winner of a name clash, and the
  // order of the messages, the same on each run.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::string stem = file.stem().string();
    // The first file in path order keeps the name. With templates/a/door.json and
    // templates/b/door.json, "door" means the one in a, and the one in b is reported with the path
    // of the first.
    if (auto it = out.find(stem); it != out.end()) {
      errors.push_back(AssetError::Format(
          db.DisplayName(file), "",
          std::string(kind) + " name " + Quoted(stem) + " is also used by " + db.DisplayName(it->second)));
      continue;
    }
    out.emplace(std::move(stem), file);
  }
}

}  // namespace

// Each way to fail adds one message to errors before it returns nullopt, so callers can judge
// success by either.
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& path, const std::string& displayName,
                                           std::vector<std::string>& errors) {
  std::error_code ec;
  // A size that cannot be determined, as for a missing file, passes this test and is left to the
  // open below to report. The limit is 64 << 20 = 67108864 bytes, and the shift back by 20 prints
  // it as 64 MB.
  if (const auto bytes = std::filesystem::file_size(path, ec); !ec && bytes > kMaxFileBytes) {
    errors.push_back(AssetError::Format(displayName, "", "larger than " + std::to_string(kMaxFileBytes >> 20) + " MB"));
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors.push_back(AssetError::Format(displayName, "", "cannot read the file"));
    return std::nullopt;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  nlohmann::json doc;
  JsonSyntaxError syntax;
  if (ReadJson(text, doc, syntax)) return doc;
  // A repeated key gets a message with two positions, the repeat and the first use, so both can be
  // found in the file.
  if (syntax.Duplicate())
    errors.push_back(displayName + ":" + std::to_string(syntax.line) + ":" + std::to_string(syntax.column) + ": " +
                     syntax.what + " (first at " + std::to_string(syntax.firstLine) + ":" +
                     std::to_string(syntax.firstColumn) + ")");
  else
    errors.push_back(AssetError::FormatMalformed(displayName, syntax.line, syntax.column, syntax.what));
  return std::nullopt;
}

namespace {

// Creates the entry of a template and reads its file; builds nothing.
TemplateEntry* OpenTemplate(AssetDatabase& db, AssetStore& store, std::string_view name) {
  // An entry that failed to read is found here too, so a bad file is read and reported once, not
  // on each request.
  if (auto it = store.templates.find(name); it != store.templates.end()) return it->second.get();
  auto file = store.templateFiles.find(name);
  // A null result means that no file has this name; a file that exists but cannot be read still
  // yields an entry, in state Failed.
  if (file == store.templateFiles.end()) return nullptr;
  auto owned = std::make_unique<TemplateEntry>();
  // The raw pointer stays valid after the move below, since the entry lives on the heap and only
  // its ownership passes to the map.
  TemplateEntry* entry = owned.get();
  store.templates.emplace(std::string(name), std::move(owned));
  entry->file = db.DisplayName(file->second);
  entry->tmpl = std::make_unique<Template>(std::string(name));
  if (auto doc = ReadJsonFile(file->second, entry->file, entry->errors))
    entry->doc = std::move(*doc);
  else
    entry->state = LoadState::Failed;
  return entry;
}

// The names of the templates a template's file places ("template" keys of its
// root and of the objects below it), in file order. Levels past the limit are
// left to the build, which refuses them.
std::vector<std::string> PlacedTemplates(const nlohmann::json& doc) {
  std::vector<std::string> names;
  // An explicit stack of nodes with their depth, the root being 1. Children are pushed last to
  // first so that they are popped first to last: for children A and B, A and all below it come
  // before B. Names may repeat in the result; EnsureTemplate sorts that out by state.
  std::vector<std::pair<const nlohmann::json*, int>> open{{&doc, 1}};
  while (!open.empty()) {
    auto [node, depth] = open.back();
    open.pop_back();
    if (!node->is_object() || depth > kMaxDepth) continue;
    if (auto it = node->find("template"); it != node->end() && it->is_string()) names.push_back(it->get<std::string>());
    if (auto it = node->find("children"); it != node->end() && it->is_array())
      for (auto child = it->rbegin(); child != it->rend(); ++child) open.emplace_back(&*child, depth + 1);
  }
  return names;
}

// Expects an entry whose file was read without errors, because the final state is judged by
// entry.errors alone. The name is on store.expanding only for the time of its own build.
void BuildOpened(AssetDatabase& db, AssetStore& store, TemplateEntry& entry, const std::string& name) {
  entry.state = LoadState::Building;
  store.expanding.push_back(name);
  ++store.loading;
  Builder builder(db, store, nullptr, entry.tmpl.get(), entry.errors);
  builder.BuildTemplate(entry.doc, entry.file, entry.tmpl->Root());
  --store.loading;
  store.expanding.pop_back();
  // The size is recorded for a failed build as well, so templates that place this one find it
  // filled in either way.
  entry.depth = builder.Deepest();
  entry.objects = builder.Objects();
  entry.state = entry.errors.empty() ? LoadState::Ready : LoadState::Failed;
}

}  // namespace

// Returns null for an unknown name and otherwise the entry in whatever state it is, so callers
// must test for Failed. If A places B and B places C, the queue grows to A, B, C and the builds
// run C, B, A. If C places A in turn, A is already Queued, is not added again, and C is built
// first.
TemplateEntry* EnsureTemplate(AssetDatabase& db, AssetStore& store, std::string_view name) {
  TemplateEntry* top = OpenTemplate(db, store, name);
  if (!top || top->state != LoadState::Parsed) return top;
  // Depth first, building each template after every template it places, with
  // a stack of our own: chains of any length cost no call stack, and every
  // placed template is Ready (or Failed) with its size known when its user
  // is built. A template met again while queued is part of a loop, which the
  // build reports.
  struct Pending {
    // Not owned; the entry belongs to store.templates.
    TemplateEntry* entry;
    std::string name;
    std::vector<std::string> placed;
    // Index of the next name in placed to look at; once it reaches the end, the template itself is
    // due.
    std::size_t next = 0;
  };
  std::vector<Pending> queue;
  // Marked before its placed templates are looked at, so a template that places itself is not
  // queued a second time.
  top->state = LoadState::Queued;
  queue.push_back({top, std::string(name), PlacedTemplates(top->doc)});
  while (!queue.empty()) {
    Pending& p = queue.back();
    if (p.next < p.placed.size()) {
      // Copied out, because the push_back below may move the Pending that p refers to.
      const std::string child = p.placed[p.next++];
      TemplateEntry* entry = OpenTemplate(db, store, child);
      // Names without a file, files that failed to read and templates already built or queued are
      // passed over here; the build of the template that places them has to deal with them.
      if (entry && entry->state == LoadState::Parsed) {
        entry->state = LoadState::Queued;
        queue.push_back({entry, child, PlacedTemplates(entry->doc)});  // p is not used after this
      }
      continue;
    }
    // Entry and name are taken out first, since pop_back destroys what p refers to.
    TemplateEntry* entry = p.entry;
    const std::string built = std::move(p.name);
    queue.pop_back();
    BuildOpened(db, store, *entry, built);
  }
  return top;
}

// Returns null only when no file has this name. Any other failure gives a cached entry in state
// Failed with at least one message. The entry is stored before its file is read, so a request for
// the same name made while it loads finds this entry and does not start over.
ResourceEntry* EnsureResource(AssetDatabase& db, AssetStore& store, std::string_view name) {
  if (auto it = store.resources.find(name); it != store.resources.end()) return it->second.get();
  auto file = store.resourceFiles.find(name);
  if (file == store.resourceFiles.end()) return nullptr;
  auto owned = std::make_unique<ResourceEntry>();
  ResourceEntry* entry = owned.get();
  store.resources.emplace(std::string(name), std::move(owned));
  entry->file = db.DisplayName(file->second);
  // Returns the entry so that each early exit below can record its problem and leave in one
  // statement.
  auto fail = [&](const std::string& pointer, const std::string& what) {
    entry->errors.push_back(AssetError::Format(entry->file, pointer, what));
    entry->state = LoadState::Failed;
    return entry;
  };
  auto doc = ReadJsonFile(file->second, entry->file, entry->errors);
  if (!doc) {
    entry->state = LoadState::Failed;
    return entry;
  }
  if (!doc->is_object()) return fail("", "expected an object with a \"type\"");
  auto typeIt = doc->find("type");
  if (typeIt == doc->end()) return fail("", "missing \"type\"");
  if (!typeIt->is_string()) return fail("/type", "expected a string");
  const std::string& typeName = typeIt->get_ref<const std::string&>();
  const TypeInfo* type = db.Types().Find(typeName);
  if (!type) return fail("/type", "unknown resource type " + Quoted(typeName));
  // A known type can still be unfit: it may belong to another category, or have no function to
  // create it.
  if (type->category != TypeCategory::Resource || !type->createResource)
    return fail("/type", Quoted(typeName) + " is not a resource type");
  // An exception from creating the object becomes an ordinary error of this entry, so the failure
  // is remembered like a bad file.
  try {
    entry->resource = type->createResource();
  } catch (const std::exception& e) {
    return fail("", std::string("cannot be loaded: ") + e.what());
  }
  // The object is stored in the entry and named before its fields are filled, so a nested request
  // for it meets an object that exists, though not yet complete.
  entry->resource->SetIdentity(std::string(name), type);
  ++store.loading;
  Builder builder(db, store, nullptr, nullptr, entry->errors);
  builder.FillResource(*doc, entry->file, *entry->resource, *type);
  --store.loading;
  entry->state = entry->errors.empty() ? LoadState::Ready : LoadState::Failed;
  return entry;
}

// A scene file checked by building it into a throw-away template, where
// nothing wakes; the real load builds it again, into the world.
SceneCheck* CheckScene(AssetDatabase& db, AssetStore& store, std::string_view name) {
  // The check is kept with its errors and parsed document. Later calls cost one lookup and do not
  // notice changes to the file on disk.
  if (auto it = store.scenes.find(name); it != store.scenes.end()) return it->second.get();
  auto file = store.sceneFiles.find(name);
  if (file == store.sceneFiles.end()) return nullptr;
  auto owned = std::make_unique<SceneCheck>();
  SceneCheck* check = owned.get();
  store.scenes.emplace(std::string(name), std::move(owned));
  check->file = db.DisplayName(file->second);
  // When reading fails, doc stays empty and errors holds the reason, so callers must look at
  // errors before they use doc.
  if (auto doc = ReadJsonFile(file->second, check->file, check->errors)) {
    check->doc = std::move(*doc);
    // Lives only for this block; what outlasts the check is the document and the messages.
    Template staging("scene " + std::string(name));
    Builder builder(db, store, nullptr, &staging, check->errors);
    builder.BuildScene(check->doc, check->file);
  }
  return check;
}

}  // namespace detail

AssetDatabase::AssetDatabase(std::filesystem::path assetsDir, const TypeRegistry& types)
    : assetsDir_(std::move(assetsDir)), types_(types), store_(std::make_unique<detail::AssetStore>()) {
  detail::AssetStore& s = *store_;
  std::error_code ec;
  // The weak form also accepts a folder that does not exist. This has to come before the scans,
  // which compare each link against realDir.
  s.realDir = std::filesystem::weakly_canonical(assetsDir_, ec);
  if (ec) s.realDir = std::filesystem::absolute(assetsDir_).lexically_normal();
  // Scenes are taken only from the top of their folder, templates and resources from any depth
  // below theirs.
  detail::IndexFolder(*this, s.realDir, assetsDir_ / "scenes", false, "scene", s.sceneFiles, s.indexErrors);
  detail::IndexFolder(*this, s.realDir, assetsDir_ / "templates", true, "template", s.templateFiles, s.indexErrors);
  detail::IndexFolder(*this, s.realDir, assetsDir_ / "resources", true, "resource", s.resourceFiles, s.indexErrors);

  // Comes last because it looks up each listed name among the scene files just indexed.
  ReadSceneList();
}

// Problems are added to indexErrors instead of being thrown, so the database can still be
// constructed with a partial or empty list. Positions in the list are the indices that LoadScene
// takes.
void AssetDatabase::ReadSceneList() {
  std::filesystem::path listFile = assetsDir_ / "scenes.json";
  std::string listName = DisplayName(listFile);
  detail::AssetStore& s = *store_;
  auto fail = [&](const std::string& pointer, const std::string& what) {
    s.indexErrors.push_back(AssetError::Format(listName, pointer, what));
  };
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling link is not called missing but goes on
  // to fail as unreadable.
  if (!std::filesystem::exists(std::filesystem::symlink_status(listFile, ec)))
    return fail("", "missing; an assets folder lists its scenes there");
  if (detail::LeadsOutside(listFile, s.realDir)) return fail("", detail::kOutside);
  auto doc = detail::ReadJsonFile(listFile, listName, s.indexErrors);
  if (!doc) return;
  if (!doc->is_object()) return fail("", "expected an object with a \"scenes\" list");
  // An unknown key is reported without ending the read; the scenes are still taken.
  for (const auto& [key, value] : doc->items())
    if (key != "scenes") fail("/" + key, "unknown key " + detail::Quoted(key));
  auto list = doc->find("scenes");
  if (list == doc->end()) return fail("", "missing \"scenes\"");
  if (!list->is_array()) return fail("/scenes", "expected an array");
  for (std::size_t i = 0; i < list->size(); ++i) {
    const auto& entry = (*list)[i];
    std::string pointer = "/scenes/" + std::to_string(i);
    // For the list "a", 5, "b" the result is "a", an empty name, "b", so "b" keeps index 2.
    // HasScene and SceneNameAt's callers treat the empty name as no scene.
    if (!entry.is_string() || entry.get_ref<const std::string&>().empty()) {
      fail(pointer, "expected a scene name");
      s.sceneList.emplace_back();  // keeps the later scenes at their index
      continue;
    }
    const std::string& name = entry.get_ref<const std::string&>();
    if (std::find(s.sceneList.begin(), s.sceneList.end(), name) != s.sceneList.end())
      fail(pointer, "scene " + detail::Quoted(name) + " is listed twice");
    else if (!s.sceneFiles.contains(name))
      fail(pointer, "scene " + detail::Quoted(name) + " has no file");
    // A name listed twice or without a file is added all the same, again to keep the indices. This
    // is why SceneProblem has to handle a listed scene that has no file.
    s.sceneList.push_back(name);
  }
}

// The worlds it is attached to are gone by now (the database outlives them).
AssetDatabase::~AssetDatabase() = default;

// Gives the name used in messages: the assets folder's own name plus the path below it, with
// forward slashes. For the folder /game/assets, the file /game/assets/scenes/a.json becomes
// assets/scenes/a.json.
std::string AssetDatabase::DisplayName(const std::filesystem::path& file) const {
  std::filesystem::path dir = assetsDir_.lexically_normal();
  // A trailing slash leaves an empty last component, so the parent path is what carries the
  // folder's name.
  if (!dir.has_filename()) dir = dir.parent_path();
  if (dir.filename() == "." || dir.empty()) dir = std::filesystem::absolute(dir).lexically_normal();
  std::filesystem::path rel = file.lexically_normal().lexically_relative(assetsDir_.lexically_normal());
  // No relative path exists when, for instance, one path is absolute and the other is not; the
  // bare file name then has to do.
  if (rel.empty()) rel = file.filename();
  return (dir.filename() / rel).generic_string();
}

// The database is attached to one world at a time: a new one replaces the old, and the same one
// again changes nothing. The loader captures this, so the database must still exist whenever the
// world loads a scene.
void AssetDatabase::Attach(World& world) {
  if (attached_ == &world) return;
  if (attached_) attached_->RemoveSystem(this);
  attached_ = &world;
  world.AddSystem(this);
  world.SetSceneLoader([this](World& w, const std::string& name) { BuildScene(w, name); });
}

AssetDatabase& AssetDatabase::Of(const World& world) { return world.RequireSystem<AssetDatabase>("AssetDatabase"); }

// --- scenes ----------------------------------------------------------------------

const std::vector<std::string>& AssetDatabase::SceneList() const { return store_->sceneList; }

bool AssetDatabase::HasScene(std::string_view name) const {
  // Bad entries are kept in the list as empty names, so an empty name would otherwise be found
  // there.
  if (name.empty()) return false;
  const auto& list = store_->sceneList;
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Picks the message by its text, so this prefix and the way messages begin, file name and then a
// colon, have to agree.
std::string AssetDatabase::SceneListProblem() const {
  const std::string prefix = DisplayName(assetsDir_ / "scenes.json") + ":";
  for (const std::string& e : store_->indexErrors)
    if (e.starts_with(prefix)) return e;
  return {};
}

std::string AssetDatabase::SceneNameAt(int index) const {
  const auto& list = store_->sceneList;
  // An index out of range and the place of a bad entry both give an empty name, which the caller
  // takes as no scene.
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return {};
  return list[static_cast<std::size_t>(index)];
}

namespace {

// Why a scene cannot be loaded: unknown, no file, or the first problem of its file.
std::string SceneProblem(AssetDatabase& db, detail::AssetStore& store, std::string_view name, bool& unknown) {
  // The flag separates a name that is not in the list from a scene that is listed but broken,
  // because some callers log the first and throw the second. The first call for a scene builds it
  // for checking; later ones use the stored check.
  unknown = false;
  std::string listName = db.DisplayName(db.AssetsDir() / "scenes.json");
  if (!db.HasScene(name)) {
    unknown = true;
    return AssetError::Format(listName, "", "unknown scene " + detail::Quoted(name));
  }
  detail::SceneCheck* check = detail::CheckScene(db, store, name);
  if (!check) return AssetError::Format(listName, "", "scene " + detail::Quoted(name) + " has no file");
  if (!check->errors.empty()) return check->errors.front();
  return {};
}

}  // namespace

// An unknown name is only logged and nothing is loaded, while a scene with problems throws. Both
// are settled before the world is touched.
void AssetDatabase::LoadScene(World& world, std::string_view name) {
  bool unknown = false;
  std::string problem = SceneProblem(*this, *store_, name, unknown);
  if (unknown) {
    Log::Error(problem);
    return;
  }
  if (!problem.empty()) throw AssetError(problem);
  // Attached before the request, since the world reaches BuildScene through the loader that Attach
  // installs.
  Attach(world);
  world.RequestSceneLoad(std::string(name));
}

void AssetDatabase::LoadScene(World& world, int index) {
  std::string name = SceneNameAt(index);
  if (name.empty()) {
    Log::Error(
        AssetError::Format(DisplayName(assetsDir_ / "scenes.json"), "", "no scene at index " + std::to_string(index)));
    return;
  }
  LoadScene(world, name);
}

void AssetDatabase::ReloadActiveScene(World& world) {
  // A copy: the world's own name is replaced while the load runs.
  const std::string name = world.ActiveSceneName();
  if (name.empty()) {
    Log::Error(AssetError::Format(DisplayName(assetsDir_ / "scenes.json"), "", "no scene is loaded to load again"));
    return;
  }
  LoadScene(world, name);
}

// Differs from LoadScene in that an unknown name throws too, so a normal return means that the
// name was listed and its check found nothing.
void AssetDatabase::LoadSceneNow(World& world, std::string_view name) {
  bool unknown = false;
  std::string problem = SceneProblem(*this, *store_, name, unknown);
  // An unreadable scene list explains an unknown name better than the name does.
  if (unknown && store_->sceneList.empty() && !store_->indexErrors.empty()) problem = store_->indexErrors.front();
  if (!problem.empty()) throw AssetError(problem);
  Attach(world);
  world.LoadSceneNow(std::string(name));
}

// Goes by the file index, not the scene list, so unlisted scenes work too. It reads the file again
// instead of using the stored check, and gives null for any failure, with the messages dropped.
std::unique_ptr<Template> AssetDatabase::BuildSceneForCheck(std::string_view name) {
  detail::AssetStore& s = *store_;
  auto file = s.sceneFiles.find(name);
  if (file == s.sceneFiles.end()) return nullptr;
  std::vector<std::string> errors;
  auto doc = detail::ReadJsonFile(file->second, DisplayName(file->second), errors);
  if (!doc) return nullptr;
  auto staging = std::make_unique<Template>("scene " + std::string(name));
  detail::Builder builder(*this, s, nullptr, staging.get(), errors);
  builder.BuildScene(*doc, DisplayName(file->second));
  if (!errors.empty()) return nullptr;
  return staging;
}

// Reached through the loader set in Attach. The checks are repeated because a world can ask for a
// name that did not pass through LoadScene; for a scene already checked they cost only lookups.
void AssetDatabase::BuildScene(World& world, const std::string& name) {
  bool unknown = false;
  std::string problem = SceneProblem(*this, *store_, name, unknown);
  if (unknown) {
    Log::Error(problem);  // a load asked of the world directly, for a name not in the list
    return;
  }
  if (!problem.empty()) throw AssetError(problem);
  // Not null here: SceneProblem found no problem, so the check exists and its document was read.
  detail::SceneCheck* check = detail::CheckScene(*this, *store_, name);
  std::vector<std::string> errors;
  // With a world and no template the objects go into the world; the checks pass them the other way
  // round.
  detail::Builder builder(*this, *store_, &world, nullptr, errors);
  builder.BuildScene(check->doc, check->file);
  if (!errors.empty()) throw AssetError(errors.front());  // the objects stay asleep
  // Reached only after a build without errors.
  builder.Finish();
}

// --- templates and resources -----------------------------------------------------------

const Template& AssetDatabase::LoadTemplate(std::string_view name) {
  detail::TemplateEntry* entry = detail::EnsureTemplate(*this, *store_, name);
  if (!entry)
    throw AssetError(
        AssetError::Format(DisplayName(assetsDir_ / "templates"), "", "unknown template " + detail::Quoted(name)));
  // front() is valid because an entry becomes Failed only together with at least one message. The
  // same holds for resources.
  if (entry->state == detail::LoadState::Failed) throw AssetError(entry->errors.front());
  return *entry->tmpl;
}

bool AssetDatabase::HasTemplate(std::string_view name) const { return store_->templateFiles.contains(name); }

void AssetDatabase::AddContentCheck(ContentCheck check) {
  // An empty check is dropped here, since CheckAll calls each one without testing it.
  if (check) contentChecks_.push_back(std::move(check));
}

// The names come out sorted and without repeats, as the index is an ordered map.
std::vector<std::string> AssetDatabase::TemplateNames() const {
  std::vector<std::string> names;
  names.reserve(store_->templateFiles.size());
  for (const auto& [name, file] : store_->templateFiles) names.push_back(name);
  return names;
}

std::filesystem::path AssetDatabase::TemplateFile(std::string_view name) const {
  auto it = store_->templateFiles.find(name);
  // An unknown name gives an empty path, here and in the two methods below.
  return it == store_->templateFiles.end() ? std::filesystem::path() : it->second;
}

std::filesystem::path AssetDatabase::SceneFile(std::string_view name) const {
  auto it = store_->sceneFiles.find(name);
  return it == store_->sceneFiles.end() ? std::filesystem::path() : it->second;
}

std::filesystem::path AssetDatabase::ResourceFile(std::string_view name) const {
  auto it = store_->resourceFiles.find(name);
  return it == store_->resourceFiles.end() ? std::filesystem::path() : it->second;
}

// Null means that no resource of this name and type is available; a file that exists but failed to
// load throws instead. The resource stays owned by its entry.
Resource* AssetDatabase::LoadResource(std::string_view name, const TypeInfo& type) {
  detail::ResourceEntry* entry = detail::EnsureResource(*this, *store_, name);
  if (!entry) return nullptr;
  if (entry->state == detail::LoadState::Failed) throw AssetError(entry->errors.front());
  if (!entry->resource || !entry->resource->Type().IsA(type)) return nullptr;
  return entry->resource.get();
}

bool AssetDatabase::HasResource(std::string_view name) const { return store_->resourceFiles.contains(name); }

// Loads each indexed asset, scenes missing from the list included, and returns the messages
// without repeats. Assets already loaded add their stored messages instead of being built again.
std::vector<std::string> AssetDatabase::CheckAll() {
  detail::AssetStore& s = *store_;
  std::vector<std::string> all = s.indexErrors;
  // Turns an exception from one asset into a message under that file's name, so the loop goes on
  // with the next.
  auto guarded = [&](const std::filesystem::path& file, auto&& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      all.push_back(AssetError::Format(DisplayName(file), "", std::string("cannot be loaded: ") + e.what()));
    }
  };
  for (const auto& [name, file] : s.templateFiles)
    guarded(file, [&, &name = name] {  // clang 14 cannot capture a structured binding itself
      // Not null, since the name comes from the same index that EnsureTemplate searches; the two
      // loops below rely on the same.
      const auto* entry = detail::EnsureTemplate(*this, s, name);
      all.insert(all.end(), entry->errors.begin(), entry->errors.end());
    });
  for (const auto& [name, file] : s.resourceFiles)
    guarded(file, [&, &name = name] {  // clang 14 cannot capture a structured binding itself
      const auto* entry = detail::EnsureResource(*this, s, name);
      all.insert(all.end(), entry->errors.begin(), entry->errors.end());
    });
  for (const auto& [name, file] : s.sceneFiles)
    guarded(file, [&, &name = name] {  // clang 14 cannot capture a structured binding itself
      const auto* check = detail::CheckScene(*this, s, name);
      all.insert(all.end(), check->errors.begin(), check->errors.end());
    });
  // Run last, so the checks find the assets already loaded. They are handed the list itself and
  // can add to it.
  for (const ContentCheck& check : contentChecks_) {
    try {
      check(*this, all);
    } catch (const std::exception& e) {
      // A check that trips over bad data says so instead of ending the whole check.
      std::string folder = DisplayName(assetsDir_);
      // The folder relative to itself is ".", so its display name is assets/. and cutting two
      // characters leaves assets.
      if (folder.ends_with("/.")) folder.resize(folder.size() - 2);
      all.push_back(AssetError::Format(folder, "", std::string("content check failed: ") + e.what()));
    }
  }
  // A broken template is reported once, however many assets use it.
  std::vector<std::string> unique;
  // Holds copies of the messages, so moving m into unique afterwards is fine. The first of equal
  // messages keeps its place in the order.
  std::unordered_set<std::string> seen;
  for (std::string& m : all)
    if (seen.insert(m).second) unique.push_back(std::move(m));
  return unique;
}

}  // namespace lh

