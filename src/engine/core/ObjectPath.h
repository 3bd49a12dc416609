#pragma once

#include <string_view>

namespace lh {

class GameObject;
class World;

// The active object at a path of names from a root down ("Canvas/Hud/Banner",
// the form GameObject::Path gives), or null. Every object on the way must be
// active itself; among siblings of the same name the first one that leads to
// an active match wins, in hierarchy order. An empty path or an empty name
// ("Canvas//Ok") finds nothing.
GameObject* FindByPath(const World& world, std::string_view path);

}  // namespace lh
