// World members that destroy objects and components: at once, at the end of the frame, or after a delay.

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/RecycledMemory.h"
#include "engine/core/World.h"
#include "engine/core/WorldInternal.h"

namespace lh {
namespace {

// Entries are nulled instead of erased because RunHook or RunStarts may be walking the list by
// index; erasing would shift the next component into a place already passed.
void NullOut(std::vector<Component*>& v, const Component* c) {
  for (Component*& entry : v)
    if (entry == c) entry = nullptr;
}

}  // namespace

void World::Destroy(GameObject* object, float delay) {
  if (!object || object->world_ != this) return;
  if (delay > 0) {
    // Due in game time: a delay of 2.5 asked for at 12.0 falls due at 14.5, and a time scale of 0
    // holds it back. The handle lets the target be destroyed earlier by other means.
    delayedDestroys_.push_back({time_.time + delay, object->Handle()});
    return;
  }
  // Keeps one queue entry however often the object is destroyed in a frame.
  if (object->destroyQueued_) return;
  object->destroyQueued_ = true;
  destroyQueue_.push_back(object->Handle());
}

void World::Destroy(Component* component, float delay) {
  if (!component || !component->InWorld() || &component->world() != this) return;
  if (delay > 0) {
    delayedDestroys_.push_back({time_.time + delay, component->Handle()});
    return;
  }
  if (component->destroyQueued_) return;
  component->destroyQueued_ = true;
  componentDestroyQueue_.push_back(component->Handle());
}

void World::DestroyImmediate(GameObject* object) {
  if (!object || object->world_ != this || object->dying_) return;
  DestroyTree(*object);
}

void World::DestroyImmediate(Component* component) {
  if (!component || !component->InWorld() || &component->world() != this) return;
  DestroyComponentNow(*component);
}

void World::DestroyTree(GameObject& root) {
  // Mark the whole tree first: hooks below must not destroy parts of it again.
  std::vector<GameObject*, RecyclingAllocator<GameObject*>> tree;  // recycled: arrows are destroyed all battle long
  // Lists parents before their children, the order in which the hooks below run; deletion goes
  // through the list backwards.
  auto collect = [&](auto& self, GameObject& o) -> void {
    o.dying_ = true;
    tree.push_back(&o);
    for (Transform* child : o.transform_.children_) self(self, child->gameObject());
  };
  collect(collect, root);

  // The whole tree gets OnDisable before the first OnDestroy, and nothing is deleted until both
  // passes and the systems' calls are over, so hooks can still reach the other objects of the
  // tree.
  for (GameObject* o : tree) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.awoken_ && c.enabled_ && o->activeInHierarchy_) c.OnDisable();
    }
  }
  for (GameObject* o : tree) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.awoken_) c.OnDestroy();
    }
  }
  for (GameObject* o : tree)
    for (WorldSystem* s : systems_) s->ObjectDestroyed(*this, *o);

  if (root.transform_.parent_)
    root.transform_.Detach();
  else
    RemoveRoot(root.transform_);

  // Children before parents, so no object is deleted while a live one lists it.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) DeleteTree(**it);
}

// Deletes this one object, not its children: DestroyTree calls it for each object of the tree,
// deepest first.
void World::DeleteTree(GameObject& o) {
  for (const auto& c : o.components_) {
    StopRoutinesOf(*c);
    NullOut(updaters_, c.get());
    NullOut(lateUpdaters_, c.get());
    NullOut(fixedUpdaters_, c.get());
    // The flag is set exactly while the component waits for Start, which spares searching both
    // lists for the rest.
    if (c->startQueued_) {
      NullOut(startQueue_, c.get());
      NullOut(startBatch_, c.get());
    }
  }
  hookListsDirty_ = true;
  RemoveFromTag(o);
  o.transform_.children_.clear();
  for (auto& slot : objects_) {
    if (slot.get() == &o) {
      // The slot stays as null, so other objects keep their places; ProcessDestroys or Clear packs
      // the list later.
      slot.reset();
      ++deadObjects_;
      break;
    }
  }
  --liveObjects_;
}

// The erase at the end frees the component, so c must not be used after it. OnDisable is skipped
// if the component was already off.
void World::DestroyComponentNow(Component& c) {
  GameObject& o = c.gameObject();
  if (c.awoken_ && c.enabled_ && o.activeInHierarchy_) c.OnDisable();
  if (c.awoken_) c.OnDestroy();
  StopRoutinesOf(c);
  NullOut(updaters_, &c);
  NullOut(lateUpdaters_, &c);
  NullOut(fixedUpdaters_, &c);
  if (c.startQueued_) {
    NullOut(startQueue_, &c);
    NullOut(startBatch_, &c);
  }
  hookListsDirty_ = true;
  auto& list = o.components_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == &c) {
      list.erase(it);
      break;
    }
  }
}

void World::ProcessDestroys() {
  if (!delayedDestroys_.empty()) {
    std::erase_if(delayedDestroys_, [this](const DelayedDestroy& d) {
      if (time_.time + kFixedStepEpsilon < d.at) return false;
      Object* target = Object::Lookup(d.target);
      // The target may be of either kind, or gone, in which case both casts give null and the
      // entry is just dropped. Destroy without a delay fills the queues emptied below, so a due
      // target goes in this same call.
      if (auto* o = dynamic_cast<GameObject*>(target)) Destroy(o);
      if (auto* c = dynamic_cast<Component*>(target)) Destroy(c);
      return true;
    });
  }
  // Hooks run by a destroy may queue more; keep going until none is left.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    destroyScratch_.clear();
    // Swapping leaves an empty queue for hooks to add to while the scratch list is walked.
    destroyScratch_.swap(componentDestroyQueue_);
    for (ObjectHandle h : destroyScratch_)
      if (auto* c = static_cast<Component*>(Object::Lookup(h))) DestroyComponentNow(*c);
    destroyScratch_.clear();
    destroyScratch_.swap(destroyQueue_);
    // When a parent and its child are both queued, destroying the parent first also deletes the
    // child, whose handle then finds nothing.
    for (ObjectHandle h : destroyScratch_)
      if (auto* o = static_cast<GameObject*>(Object::Lookup(h)); o && !o->dying_) DestroyTree(*o);
    destroyScratch_.clear();
  }
  if (hookListsDirty_) {
    auto isNull = [](const Component* c) { return c == nullptr; };
    std::erase_if(updaters_, isNull);
    std::erase_if(lateUpdaters_, isNull);
    std::erase_if(fixedUpdaters_, isNull);
    hookListsDirty_ = false;
  }
  // Packing moves the whole list, so it waits until more than 64 slots, and over half, are null:
  // 100 of 180 is packed, 100 of 300 is not.
  if (deadObjects_ > 64 && deadObjects_ * 2 > objects_.size()) {
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o == nullptr; });
    deadObjects_ = 0;
  }
  std::erase_if(routines_, [](const std::unique_ptr<RoutineState>& r) { return r == nullptr; });
}

void World::Clear() {
  // Takes the last root afresh each time, since hooks may add or remove roots; ones they create
  // are destroyed too.
  while (!roots_.empty()) {
    GameObject& o = roots_.back()->gameObject();
    DestroyTree(o);
  }
  // Requests left over from the old objects must not carry into the next scene.
  destroyQueue_.clear();
  componentDestroyQueue_.clear();
  delayedDestroys_.clear();
  startQueue_.clear();
  startBatch_.clear();
  std::erase_if(updaters_, [](const Component* c) { return c == nullptr; });
  std::erase_if(lateUpdaters_, [](const Component* c) { return c == nullptr; });
  std::erase_if(fixedUpdaters_, [](const Component* c) { return c == nullptr; });
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o == nullptr; });
  deadObjects_ = 0;
}

}  // namespace lh
