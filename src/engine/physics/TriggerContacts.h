#pragma once

#include <vector>

#include "engine/core/Object.h"

class btDispatcher;

namespace lh {

// Internal to the physics module.

// A pair of colliders in contact, the lower handle first.
struct PairKey {
  ObjectHandle a;
  ObjectHandle b;
  bool operator==(const PairKey&) const = default;
  bool operator<(const PairKey& o) const {
    if (a.index != o.a.index) return a.index < o.a.index;
    if (a.generation != o.a.generation) return a.generation < o.a.generation;
    if (b.index != o.b.index) return b.index < o.b.index;
    return b.generation < o.b.generation;
  }
};

PairKey MakePair(ObjectHandle x, ObjectHandle y);

// Which trigger contacts there are between steps, and the calls for the new
// ones. Called once after each simulation step.
class TriggerContacts {
 public:
  // Reads the step's contacts from the dispatcher and calls OnTriggerEnter(other)
  // on the enabled components of both objects of every contact that started.
  void Dispatch(btDispatcher& dispatcher);
  // Forgets the contacts of a collider leaving the simulation.
  void DropPairsOf(ObjectHandle h);
  // Forgets every contact (a scene is unloaded).
  void Clear() { touching_.clear(); }

 private:
  std::vector<PairKey> touching_;  // sorted: trigger contacts after the last step
  std::vector<PairKey> current_;   // this step's, in contact order
  std::vector<PairKey> started_;   // this step's new ones, in contact order
};

}  // namespace lh
