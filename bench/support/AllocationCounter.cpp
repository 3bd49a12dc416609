// Counts every heap allocation of a benchmark program: operator new, and the
// C allocator that Bullet and Detour use. Linked into the benchmarks that
// report allocations per frame or step.
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace bench {
long long g_allocations = 0;
long long g_mallocs = 0;
bool g_measuring = false;
}  // namespace bench

extern "C" __attribute__((noinline)) void AllocationWhileMeasured() { asm volatile(""); }


// The C allocator is wrapped too, as Bullet and Detour allocate through it.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* malloc(std::size_t size) {
  ++bench::g_mallocs;
  if (bench::g_measuring) AllocationWhileMeasured();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  ++bench::g_mallocs;
  if (bench::g_measuring) AllocationWhileMeasured();
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  ++bench::g_mallocs;
  if (bench::g_measuring) AllocationWhileMeasured();
  return __libc_realloc(p, size);
}
}

namespace {
void* CountedAlloc(std::size_t size) {
  ++bench::g_allocations;
  if (size == 0) size = 1;
  void* p = std::malloc(size);
  if (!p) throw std::bad_alloc();
  return p;
}
void* CountedAlignedAlloc(std::size_t size, std::align_val_t align) {
  ++bench::g_allocations;
  ++bench::g_mallocs;
  if (bench::g_measuring) AllocationWhileMeasured();
  const std::size_t a = static_cast<std::size_t>(align);
  std::size_t rounded = (size + a - 1) / a * a;
  if (rounded == 0) rounded = a;
  void* p = std::aligned_alloc(a, rounded);
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

void* operator new(std::size_t size) { return CountedAlloc(size); }
void* operator new[](std::size_t size) { return CountedAlloc(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAlloc(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAlloc(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t align) { return CountedAlignedAlloc(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return CountedAlignedAlloc(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
