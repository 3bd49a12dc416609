#pragma once

// Counts the calls of operator new while a CountAllocations is alive, for the
// tests that hold a battle in steady state to no heap allocation at all. The
// counting operator new is tests/support/AllocationCount.cpp, linked into the
// test programs that use this. Under AddressSanitizer nothing is counted (the
// sanitizer's allocator stays in place and the engine recycles no memory, so
// that use after free is still caught): AllocationCountWorks() says so and the
// tests skip.
namespace lh::test {

bool AllocationCountWorks();

class CountAllocations {
 public:
  CountAllocations();
  ~CountAllocations();
  CountAllocations(const CountAllocations&) = delete;
  CountAllocations& operator=(const CountAllocations&) = delete;

  long long Count() const;  // operator new calls since construction
};

}  // namespace lh::test
