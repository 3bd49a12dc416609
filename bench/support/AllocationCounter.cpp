// Counts every heap allocation of a benchmark program: operator new, and the
// C allocator that Bullet and Detour use. Linked into the benchmarks that
// report allocations per frame or step.
#include "support/AllocationCounter.h"

#include <execinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace bench {
long long g_allocations = 0;
long long g_mallocs = 0;
bool g_measuring = false;
}  // namespace bench

// With LINEHOLD_ALLOC_STACKS set, the call stacks of the allocations made
// while measuring are kept (the first kMaxStacks distinct ones, each with how
// often it came) and written to stderr at exit, one frame a line as
// "binary(+offset)", for addr2line -f -C -e binary. Nothing here allocates:
// the stacks live in a fixed table and are written with
// backtrace_symbols_fd.
namespace {
constexpr int kMaxFrames = 28;
constexpr int kMaxStacks = 512;
struct Stack {
  void* frames[kMaxFrames];
  int depth;
  long long count;
};
Stack g_stacks[kMaxStacks];
int g_stackCount = 0;
long long g_stacksDropped = 0;
bool g_inRecord = false;
const bool g_recordStacks = std::getenv("LINEHOLD_ALLOC_STACKS") != nullptr;

void WriteText(const char* text) {
  if (write(2, text, std::strlen(text)) < 0) return;
}

void WriteNumber(long long n) {
  char digits[24];
  int i = 23;
  digits[i] = '\0';
  do {
    digits[--i] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && i > 0);
  WriteText(digits + i);
}

void RecordStack() {
  if (g_inRecord) return;  // the unwinder's own first allocations
  g_inRecord = true;
  void* frames[kMaxFrames];
  const int depth = backtrace(frames, kMaxFrames);
  bool found = false;
  for (int i = 0; i < g_stackCount && !found; ++i) {
    Stack& s = g_stacks[i];
    if (s.depth == depth && std::memcmp(s.frames, frames, sizeof(void*) * static_cast<std::size_t>(depth)) == 0) {
      ++s.count;
      found = true;
    }
  }
  if (!found && g_stackCount < kMaxStacks) {
    Stack& s = g_stacks[g_stackCount++];
    std::memcpy(s.frames, frames, sizeof(frames));
    s.depth = depth;
    s.count = 1;
  } else if (!found) {
    ++g_stacksDropped;
  }
  g_inRecord = false;
}

struct StackReport {
  ~StackReport() {
    if (!g_recordStacks) return;
    WriteText("allocation stacks while measured: ");
    WriteNumber(g_stackCount);
    WriteText(" distinct, ");
    WriteNumber(g_stacksDropped);
    WriteText(" not kept\n");
    for (int i = 0; i < g_stackCount; ++i) {
      WriteText("--- stack, allocations: ");
      WriteNumber(g_stacks[i].count);
      WriteText("\n");
      backtrace_symbols_fd(g_stacks[i].frames, g_stacks[i].depth, 2);
    }
  }
} g_stackReport;
}  // namespace

extern "C" __attribute__((noinline)) void AllocationWhileMeasured() {
  asm volatile("");
  if (g_recordStacks) RecordStack();
}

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
