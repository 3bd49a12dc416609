/*
 * Builds a prefab's object tree, with one flat list owning the objects while transforms link them
 * into parent and child.
 */
#include "engine/core/Template.h"

namespace lh {

Template::Template(std::string name) {
  objects_.push_back(std::unique_ptr<GameObject>(new GameObject(std::move(name), nullptr, 1)));
  root_ = objects_.front().get();
}

Template::~Template() {
  // Children first, so no object outlives the parent that lists it.
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) it->reset();
}

GameObject* Template::CreateObject(std::string name, Transform* parent) {
  // Numbers continue from the root's 1, so the first object added here gets 2.
  auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name), nullptr, objects_.size() + 1));
  GameObject* raw = object.get();
  objects_.push_back(std::move(object));
  raw->transform().SetParent(parent ? parent : &root_->transform(), false);
  return raw;
}

}  // namespace lh
