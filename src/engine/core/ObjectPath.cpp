/*
 * Splits the path into names, then searches each root's tree depth first, matching one name per
 * level and backing out of branches that fail.
 */
#include "engine/core/ObjectPath.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace lh {
namespace {

// index stays below names.size(): FindByPath passes at least one name, and the recursion stops at
// the last.
GameObject* Descend(const Transform& t, const std::vector<std::string_view>& names, std::size_t index) {
  GameObject& o = t.gameObject();
  if (!o.ActiveSelf() || o.Name() != names[index]) return nullptr;
  if (index + 1 == names.size()) return &o;
  for (const Transform* child : t.Children())
    if (GameObject* found = Descend(*child, names, index + 1)) return found;
  return nullptr;
}

}  // namespace

GameObject* FindByPath(const World& world, std::string_view path) {
  std::vector<std::string_view> names;
  for (std::size_t start = 0;;) {
    const std::size_t slash = path.find('/', start);
    // In "Canvas/Hud" the slash at 6 gives "Canvas"; the search from 7 finds none, so npos as the
    // length takes the rest, "Hud".
    const std::string_view name = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (name.empty()) return nullptr;
    names.push_back(name);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  for (const Transform* root : world.Roots())
    if (GameObject* found = Descend(*root, names, 0)) return found;
  return nullptr;
}

}  // namespace lh
