#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/RecycledMemory.h"

namespace lh {

// A generation-counted handle to an engine object (a scene object or a
// component). Index 0 is never used, so a default handle is empty.
struct ObjectHandle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;

  bool operator==(const ObjectHandle&) const = default;
  explicit operator bool() const { return index != 0; }
};

// Base of everything a handle can name. Construction takes a slot in the
// process-wide handle table; destruction frees it and bumps its generation,
// so every handle to the object reads empty from then on.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectHandle Handle() const { return handle_; }

  // Objects and components come and go all battle long (arrows, effects):
  // their storage is recycled by size instead of going back to the heap.
  static void* operator new(std::size_t size) { return AllocateRecycled(size); }
  static void operator delete(void* block, std::size_t size) noexcept { FreeRecycled(block, size); }

  // The live object behind a handle, or null once it is destroyed.
  static Object* Lookup(ObjectHandle handle);

 private:
  ObjectHandle handle_;
};

}  // namespace lh
