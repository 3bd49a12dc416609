/*
 * Finds the trigger pairs that overlap after a step, compares them with those of the step before
 * and reports the new ones to both objects. Pairs are stored under an order-free key so that
 * either body order matches. The new set is in place before the first callback runs, so pairs
 * dropped during a callback leave the current set.
 */
#include "engine/physics/TriggerContacts.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cstddef>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"

namespace lh {

namespace {

bool HandleLess(ObjectHandle x, ObjectHandle y) {
  return x.index != y.index ? x.index < y.index : x.generation < y.generation;
}

}  // namespace

// Handles with indices 7 and 3 give the pair (3, 7) in either order.
PairKey MakePair(ObjectHandle x, ObjectHandle y) { return HandleLess(x, y) ? PairKey{x, y} : PairKey{y, x}; }

// Erasing keeps the rest in order, which the binary search in Dispatch needs. A dropped pair that
// touches again counts as new.
void TriggerContacts::DropPairsOf(ObjectHandle h) {
  std::erase_if(touching_, [h](const PairKey& p) { return p.a == h || p.b == h; });
}

void TriggerContacts::Dispatch(btDispatcher& dispatcher) {
  current_.clear();
  started_.clear();

  const int manifolds = dispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
    const PhysicsBody* a = BodyOf(manifold->getBody0());
    const PhysicsBody* b = BodyOf(manifold->getBody1());
    if (!a || !b || !(a->trigger || b->trigger)) continue;
    bool inContact = false;
    for (int i = 0; i < manifold->getNumContacts() && !inContact; ++i)
      inContact = manifold->getContactPoint(i).getDistance() < 0;
    if (!inContact) continue;
    const PairKey key = MakePair(a->colliderHandle, b->colliderHandle);
    current_.push_back(key);
    if (std::binary_search(touching_.begin(), touching_.end(), key)) continue;
    // Kept apart from key, which is sorted by handle: trigger 9 against collider 4 has the key (4,
    // 9) but is reported as (9, 4).
    const PairKey ordered =
        a->trigger ? PairKey{a->colliderHandle, b->colliderHandle} : PairKey{b->colliderHandle, a->colliderHandle};
    if (std::find(started_.begin(), started_.end(), ordered) == started_.end()) started_.push_back(ordered);
  }
  // Sorted only now, since the loop searches touching_ and not this list.
  std::sort(current_.begin(), current_.end());
  current_.erase(std::unique(current_.begin(), current_.end()), current_.end());
  std::swap(touching_, current_);

  // Callbacks may switch colliders off or destroy objects: look every collider up again before each call.
  auto notify = [](ObjectHandle selfHandle, ObjectHandle otherHandle) {
    auto* self = dynamic_cast<Collider*>(Object::Lookup(selfHandle));
    if (!self) return;
    GameObject& object = self->gameObject();
    // Uses an index and reads the size anew each time, because a callback may add or remove
    // components and invalidate iterators.
    for (std::size_t i = 0; i < object.Components().size(); ++i) {
      auto* other = dynamic_cast<Collider*>(Object::Lookup(otherHandle));
      if (!other || !Object::Lookup(selfHandle)) return;
      Component* c = object.Components()[i].get();
      if (c->IsActiveAndEnabled()) c->OnTriggerEnter(*other);
    }
  };
  for (std::size_t i = 0; i < started_.size(); ++i) {
    const PairKey p = started_[i];  // the trigger's side first
    notify(p.a, p.b);
    notify(p.b, p.a);
  }
  started_.clear();
}

}  // namespace lh
