#pragma once

#include <cstddef>
#include <new>

namespace lh {

// Memory for what the game makes and drops all the time in a battle: objects
// and components (arrows, effects), routine frames, the small lists they hold
// and the physics engine's bodies. A freed block waits on the free list of
// its size class for the next allocation of that class, so once a battle has
// reached its largest crowd nothing it makes or drops reaches the heap.
// Blocks are never given back: the number alive at once is bounded by the
// scene's pools and armies, and the next scene reuses them. An empty class
// is refilled a slab (16 KiB) at a time. Main thread only,
// like every engine object. Blocks are aligned to 16 bytes; sizes above
// kLargestRecycled come from the heap and go back to it. Under
// AddressSanitizer every block is the heap's, so use after free is still
// caught.
inline constexpr std::size_t kRecycledAlignment = 16;
inline constexpr std::size_t kLargestRecycled = 64 * 1024;

void* AllocateRecycled(std::size_t size);
void FreeRecycled(void* block, std::size_t size) noexcept;

// A standard allocator over the recycled blocks, for the lists that engine
// objects own (an object's components, a transform's children) and the
// scratch lists of the frame's bookkeeping.
template <typename T>
struct RecyclingAllocator {
  using value_type = T;
  static_assert(alignof(T) <= kRecycledAlignment, "recycled blocks are aligned to 16 bytes");

  RecyclingAllocator() = default;
  template <typename U>
  RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) { return static_cast<T*>(AllocateRecycled(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { FreeRecycled(p, n * sizeof(T)); }

  template <typename U>
  bool operator==(const RecyclingAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace lh
