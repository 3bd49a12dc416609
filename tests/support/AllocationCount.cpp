/*
 * Replaces the program's global new and delete so that a test can count heap allocations while a
 * CountAllocations object lives. The forms of new add to one shared total as long as a counter is
 * alive, and the deletes hand the memory back with free. Under AddressSanitizer, which brings its
 * own operators, the replacements are left out and AllocationCountWorks returns false.
 */
#include "support/AllocationCount.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define LH_TEST_NO_ALLOCATION_COUNT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LH_TEST_NO_ALLOCATION_COUNT 1
#endif
#endif

namespace {
long long g_allocations = 0;
int g_counters = 0;  // CountAllocations alive
}  // namespace

namespace lh::test {

#if defined(LH_TEST_NO_ALLOCATION_COUNT)
bool AllocationCountWorks() { return false; }
#else
bool AllocationCountWorks() { return true; }
#endif

CountAllocations::CountAllocations() {
  ++g_counters;
  // The total is shared, so a nested counter also sets the outer one's count back to zero.
  g_allocations = 0;
}
CountAllocations::~CountAllocations() { --g_counters; }
long long CountAllocations::Count() const { return g_allocations; }

}  // namespace lh::test

#if !defined(LH_TEST_NO_ALLOCATION_COUNT)
namespace {
void* Allocate(std::size_t size) {
  if (g_counters > 0) ++g_allocations;
  // malloc(0) may return null, which would look like a failure here, so an empty request asks for
  // one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* AllocateAligned(std::size_t size, std::align_val_t align) {
  if (g_counters > 0) ++g_allocations;
  const auto a = static_cast<std::size_t>(align);
  // aligned_alloc is given a multiple of the alignment: 40 bytes at alignment 32 become 64, and an
  // empty request becomes one full unit.
  const std::size_t rounded = size == 0 ? a : (size + a - 1) / a * a;
  if (void* p = std::aligned_alloc(a, rounded)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// Does not go through Allocate, because failure must come back as null and not as an exception.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (g_counters > 0) ++g_allocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (g_counters > 0) ++g_allocations;
  return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// Memory from aligned_alloc is released with plain free, so the alignment is not needed.
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#endif
