#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace lh {

// A template (prefab): a tree of scene objects that is never part of a scene
// and never awake. World::Instantiate copies it into the scene. The asset
// cache owns every template for the whole run.
class Template {
 public:
  explicit Template(std::string name);
  ~Template();
  Template(const Template&) = delete;
  Template& operator=(const Template&) = delete;

  const std::string& Name() const { return root_->Name(); }
  GameObject& Root() const { return *root_; }
  // A new object of this template under parent (the root when null).
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);

 private:
  std::vector<std::unique_ptr<GameObject>> objects_;  // creation order; [0] is the root
  GameObject* root_ = nullptr;
};

}  // namespace lh
