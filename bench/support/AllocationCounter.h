// Heap allocations of a benchmark program, counted by replacing operator new
// and wrapping malloc, calloc and realloc (the libraries allocate through
// those). To see where a measured frame allocates, run the program with
// LINEHOLD_ALLOC_STACKS=1: the call stacks of the allocations made while
// measuring are written to stderr at exit, each with how often it came, as
// "binary(+offset)" frames for addr2line -f -C -i -e binary. Or break on
// AllocationWhileMeasured under gdb.
#pragma once

namespace bench {
extern long long g_allocations;  // operator new, since the program started
extern long long g_mallocs;      // malloc, calloc and realloc: the libraries' own allocations too
extern bool g_measuring;         // set while a measured frame or step runs
}  // namespace bench

// Called for every allocation while bench::g_measuring is set.
extern "C" void AllocationWhileMeasured();
