#include "engine/physics/BulletHeap.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <new>

#include "engine/core/RecycledMemory.h"

namespace lh {
namespace {

// Bullet frees by pointer alone: each block starts with a header holding the
// size it was taken with (header included) and the alignment asked for.
struct Header {
  std::size_t size;
  std::size_t alignment;
};
static_assert(sizeof(Header) <= kRecycledAlignment);

void* Allocate(std::size_t size, int alignment) {
  const auto align = static_cast<std::size_t>(alignment > 0 ? alignment : 1);
  // Bullet asks for 16; a larger alignment takes a header of its own size.
  const std::size_t headerSize = align > kRecycledAlignment ? align : kRecycledAlignment;
  const std::size_t total = size + headerSize;
  char* block = align > kRecycledAlignment ? static_cast<char*>(::operator new(total, std::align_val_t(align)))
                                           : static_cast<char*>(AllocateRecycled(total));
  char* user = block + headerSize;
  auto* header = reinterpret_cast<Header*>(user - sizeof(Header));
  header->size = total;
  header->alignment = align;
  return user;
}

void Free(void* memory) {
  if (!memory) return;
  char* user = static_cast<char*>(memory);
  const Header header = *reinterpret_cast<const Header*>(user - sizeof(Header));
  if (header.alignment > kRecycledAlignment) {
    ::operator delete(user - header.alignment, std::align_val_t(header.alignment));
  } else {
    FreeRecycled(user - kRecycledAlignment, header.size);
  }
}

}  // namespace

void UseRecycledMemoryForBullet() {
  static const bool installed = [] {
    btAlignedAllocSetCustomAligned(&Allocate, &Free);
    return true;
  }();
  (void)installed;
}

}  // namespace lh
