#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/RecycledMemory.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

namespace lh {

class World;

namespace detail {

// Whether a component is a T (of type T or derived from it), as dynamic_cast
// says, without its walk of the type's bases on every call: the answer for
// each concrete component type is asked once and kept, indexed by the type's
// componentIndex. Lookups by a type that is not a component (an interface)
// and types past the table's end still ask dynamic_cast every time.
template <typename T>
class ComponentCast {
 public:
  static T* Of(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>) {
      const std::uint32_t index = c->Type().componentIndex;
      if (index < kTypes) {
        std::uint8_t known = answers_[index].load(std::memory_order_relaxed);
        if (known == kUnknown) {
          known = dynamic_cast<T*>(c) ? kIsA : kIsNot;
          answers_[index].store(known, std::memory_order_relaxed);
        }
        // Component is a single, non-virtual base of every component type, so
        // the static cast adjusts the pointer exactly as dynamic_cast would.
        return known == kIsA ? static_cast<T*>(c) : nullptr;
      }
    }
    return dynamic_cast<T*>(c);
  }

 private:
  static constexpr std::uint32_t kTypes = 1024;  // far above the game's component types
  enum : std::uint8_t { kUnknown = 0, kIsA = 1, kIsNot = 2 };
  static inline std::atomic<std::uint8_t> answers_[kTypes] = {};
};

}  // namespace detail

// An object's components, in the order they were added.
using ComponentList = std::vector<std::unique_ptr<Component>, RecyclingAllocator<std::unique_ptr<Component>>>;

// A scene object: a name, a tag, an active flag, a transform and components.
// Objects of a scene belong to its World; objects of a template belong to the
// template and are never awake (they are only copied).
class GameObject : public Object {
 public:
  ~GameObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag);
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  // Activating wakes (Awake, first time only) and enables the components of
  // this object and of every child that becomes active; deactivating disables them.
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World* GetWorld() const { return world_; }  // null for template objects
  std::uint64_t Id() const { return id_; }    // creation order in its world or template
  bool DestroyQueued() const { return destroyQueued_; }

  // "Root/Child/Name", the names from the root down.
  std::string Path() const;

  template <typename T>
  T* AddComponent();
  Component* AddComponent(const TypeInfo& type);  // a registered component type by reflection
  template <typename T>
  T* GetComponent() const;
  template <typename T>
  void GetComponents(std::vector<T*>& out) const;
  // This object first, then its children depth first in sibling order.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;
  const ComponentList& Components() const { return components_; }

 private:
  friend class World;
  friend class Template;
  friend class Transform;
  friend class Component;

  GameObject(std::string name, World* world, std::uint64_t id);

  Component* Attach(std::unique_ptr<Component> component, const TypeInfo& type);
  void UpdateActiveInHierarchy();  // after SetActive or a change of parent

  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;  // activeSelf here and in every ancestor
  bool destroyQueued_ = false;
  bool dying_ = false;  // being destroyed right now
  World* world_ = nullptr;
  std::uint64_t id_ = 0;
  Transform transform_{*this};
  ComponentList components_;
};

template <typename T>
T* GameObject::AddComponent() {
  static_assert(std::is_base_of_v<Component, T>, "components derive from lh::Component");
  return static_cast<T*>(Attach(std::make_unique<T>(), TypeOf<T>()));
}

template <typename T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_)
    if (T* t = detail::ComponentCast<T>::Of(c.get())) return t;
  return nullptr;
}

template <typename T>
void GameObject::GetComponents(std::vector<T*>& out) const {
  for (const auto& c : components_)
    if (T* t = detail::ComponentCast<T>::Of(c.get())) out.push_back(t);
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* child : transform_.Children())
    if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <typename T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  GetComponents<T>(out);
  for (Transform* child : transform_.Children()) child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
}

template <typename T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->Parent())
    if (T* c = t->gameObject().GetComponent<T>()) return c;
  return nullptr;
}

template <typename T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

inline Transform& Component::transform() const { return gameObject_->transform(); }

}  // namespace lh
