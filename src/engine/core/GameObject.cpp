/*
 * Keeps a scene object's tag, active state and components in step with its world. A change of
 * active flag is combined with the parent's state, reported to the world, then passed down to the
 * children. Components enter through one attach path that links them to their object before Awake
 * can run. Template objects have a null world, so the same calls change their data without running
 * hooks.
 */
#include "engine/core/GameObject.h"

#include <stdexcept>

#include "engine/core/World.h"

namespace lh {

GameObject::GameObject(std::string name, World* world, std::uint64_t id)
    : name_(std::move(name)), world_(world), id_(id) {}

GameObject::~GameObject() {
  // Components go before the transform they may still read in destructors.
  while (!components_.empty()) components_.pop_back();
}

void GameObject::SetTag(std::string tag) {
  if (tag == tag_) return;
  // The new tag is in place before the world hears of the old one.
  std::string old = std::exchange(tag_, std::move(tag));
  if (world_) world_->TagChanged(*this, old);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  UpdateActiveInHierarchy();
}

// A child with activeSelf_ true under an inactive parent yields false; once the parent turns
// active, the recursion reaches the child and yields true.
void GameObject::UpdateActiveInHierarchy() {
  const Transform* parent = transform_.Parent();
  bool now = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
  // An unchanged result here leaves the children's results unchanged too, so the walk stops.
  if (now == activeInHierarchy_) return;
  // Stored before the world is told, so a hook that toggles this object again compares against the
  // new value.
  activeInHierarchy_ = now;
  if (world_) {
    world_->MarkTagDirty(*this);
    if (now)
      world_->Activated(*this);
    else
      world_->Deactivated(*this);
  }
  // Children follow, parent first. A hook above may have re-parented or
  // toggled things, so walk by index and re-check.
  for (std::size_t i = 0; i < transform_.children_.size(); ++i)
    transform_.children_[i]->gameObject().UpdateActiveInHierarchy();
}

std::string GameObject::Path() const {
  std::string path = name_;
  for (const Transform* t = transform_.Parent(); t; t = t->Parent()) path = t->gameObject().Name() + "/" + path;
  return path;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  if (type.category != TypeCategory::Component || !type.createComponent)
    throw std::invalid_argument("not a component type that can be created: " + type.name);
  return Attach(type.createComponent(), type);
}

Component* GameObject::Attach(std::unique_ptr<Component> component, const TypeInfo& type) {
  Component* c = component.get();
  c->gameObject_ = this;
  c->type_ = &type;
  components_.push_back(std::move(component));
  if (world_) {
    world_->ComponentAttached(*c);
    if (activeInHierarchy_) {
      c->awoken_ = true;
      c->Awake();
      // Awake may have disabled the component or deactivated the object, so both flags are read
      // afresh.
      if (c->enabled_ && activeInHierarchy_) world_->EnableComponent(*c);
    }
  }
  return c;
}

Component::~Component() = default;

World& Component::world() const {
  if (!gameObject_->world_) throw std::logic_error("component of a template has no world: " + gameObject_->Path());
  return *gameObject_->world_;
}

bool Component::InWorld() const { return gameObject_ && gameObject_->world_; }

const Time& Component::time() const { return world().time(); }

bool Component::IsActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy_; }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  World* w = gameObject_->world_;
  // Here only the flag is kept; Attach reads it after Awake to decide whether to enable.
  if (!w || !gameObject_->activeInHierarchy_ || !awoken_) return;
  if (enabled)
    w->EnableComponent(*this);
  else
    w->DisableComponent(*this);
}

RoutineId Component::StartRoutine(Routine routine) { return world().StartRoutine(*this, std::move(routine)); }
void Component::StopRoutine(RoutineId id) { world().StopRoutine(id); }
void Component::StopAllRoutines() { world().StopRoutinesOf(*this); }

}  // namespace lh
