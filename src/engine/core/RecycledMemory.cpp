#include "engine/core/RecycledMemory.h"

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define LH_RECYCLE_NOTHING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LH_RECYCLE_NOTHING 1
#endif
#endif

namespace lh {
namespace {

#if defined(LH_RECYCLE_NOTHING)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif

// Size classes: every 16 bytes up to 512, then every power of two up to
// kLargestRecycled. A class's blocks hold its largest size.
constexpr std::size_t kFineStep = 16;
constexpr std::size_t kFineLimit = 512;
constexpr std::size_t kFineClasses = kFineLimit / kFineStep;  // classes 0..31: 16..512 bytes

constexpr int Log2(std::size_t n) {
  int bits = 0;
  while (n > 1) {
    n >>= 1;
    ++bits;
  }
  return bits;
}
constexpr std::size_t kClasses = kFineClasses + static_cast<std::size_t>(Log2(kLargestRecycled) - Log2(kFineLimit));
static_assert(kLargestRecycled > kFineLimit && (kLargestRecycled & (kLargestRecycled - 1)) == 0);

std::size_t ClassOf(std::size_t size) {
  if (size <= kFineLimit) return size == 0 ? 0 : (size - 1) / kFineStep;
  std::size_t blockSize = kFineLimit * 2, index = kFineClasses;
  while (blockSize < size) {
    blockSize *= 2;
    ++index;
  }
  return index;
}

std::size_t BlockSizeOf(std::size_t sizeClass) {
  if (sizeClass < kFineClasses) return (sizeClass + 1) * kFineStep;
  return kFineLimit << (sizeClass - kFineClasses + 1);
}

// A free block holds the next free block of its class.
struct FreeBlock {
  FreeBlock* next;
};

// Never destroyed, so blocks freed during static destruction still have a list.
FreeBlock* g_free[kClasses] = {};

// An empty class is refilled with a slab of blocks at once: a battle's crowd
// grows by a few objects at a time (one more arrow in flight than ever), and
// each such step then finds its blocks already there instead of reaching
// the heap. A slab holds kSlabBytes, or one block of a larger class.
constexpr std::size_t kSlabBytes = 16 * 1024;

FreeBlock* Refill(std::size_t sizeClass) {
  const std::size_t blockSize = BlockSizeOf(sizeClass);
  const std::size_t blocks = blockSize >= kSlabBytes ? 1 : kSlabBytes / blockSize;
  char* slab = static_cast<char*>(::operator new(blocks* blockSize, std::align_val_t(kRecycledAlignment)));
  // Chained in address order; the first is handed out at once.
  for (std::size_t i = 1; i < blocks; ++i) {
    auto* block = reinterpret_cast<FreeBlock*>(slab + i * blockSize);
    block->next = i + 1 < blocks ? reinterpret_cast<FreeBlock*>(slab + (i + 1) * blockSize) : nullptr;
  }
  g_free[sizeClass] = blocks > 1 ? reinterpret_cast<FreeBlock*>(slab + blockSize) : nullptr;
  return reinterpret_cast<FreeBlock*>(slab);
}

}  // namespace

void* AllocateRecycled(std::size_t size) {
  if (!kRecycle || size > kLargestRecycled) return ::operator new(size, std::align_val_t(kRecycledAlignment));
  const std::size_t sizeClass = ClassOf(size);
  if (FreeBlock* block = g_free[sizeClass]) {
    g_free[sizeClass] = block->next;
    return block;
  }
  return Refill(sizeClass);
}

void FreeRecycled(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (!kRecycle || size > kLargestRecycled) {
    ::operator delete(block, std::align_val_t(kRecycledAlignment));
    return;
  }
  const std::size_t sizeClass = ClassOf(size);
  auto* free = static_cast<FreeBlock*>(block);
  free->next = g_free[sizeClass];
  g_free[sizeClass] = free;
}

}  // namespace lh
