/*
 * Keeps the process-wide table that turns handles into live objects: constructing an Object claims
 * a slot, destroying it frees the slot under a new generation, and Lookup compares generations to
 * spot stale handles.
 */
#include "engine/core/Object.h"

#include <vector>

namespace lh {
namespace {

struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};

// Main thread only, like every engine object.
struct HandleTable {
  std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 is the empty handle
  std::vector<std::uint32_t> freeSlots;

  ObjectHandle Acquire(Object* object) {
    std::uint32_t index;
    if (!freeSlots.empty()) {
      index = freeSlots.back();
      freeSlots.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots.size());
      slots.emplace_back();
    }
    slots[index].object = object;
    return {index, slots[index].generation};
  }

  void Release(ObjectHandle handle) {
    Slot& slot = slots[handle.index];
    slot.object = nullptr;
    // A handle {3, 1} kept past this point meets generation 2 in slot 3, so Lookup gives null even
    // after another object takes the slot.
    ++slot.generation;
    freeSlots.push_back(handle.index);
  }
};

HandleTable& table() {
  // Built on first use, so objects constructed during static initialization find it ready.
  static HandleTable t;
  return t;
}

}  // namespace

Object::Object() : handle_(table().Acquire(this)) {}

Object::~Object() { table().Release(handle_); }

Object* Object::Lookup(ObjectHandle handle) {
  if (handle.index == 0) return nullptr;
  HandleTable& t = table();
  if (handle.index >= t.slots.size()) return nullptr;
  const Slot& slot = t.slots[handle.index];
  return slot.generation == handle.generation ? slot.object : nullptr;
}

}  // namespace lh
