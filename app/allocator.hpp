#pragma once

#include <malloc.h>
#include <sys/resource.h>

namespace app {

// For the contact sheet's short run, which makes and frees much memory on many threads, set
// once at its start: the C library's allocator takes memory from the system in large steps
// and keeps blocks of up to 8 MiB in its heaps, rather than mapping and unmapping each large
// block and growing its heaps a page at a time (every one of those calls locks the
// process's memory map against all its threads' page faults). Under a limit on address space
// (ulimit -v) the threads share one heap, where the C library would reserve 64 MiB of
// address space for each thread's own and a dozen threads would take it all before the work
// has any.
inline void allocate_for_the_sheet() {
  ::mallopt(M_MMAP_THRESHOLD, 8 << 20);
  ::mallopt(M_TOP_PAD, 16 << 20);
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    ::mallopt(M_ARENA_MAX, 1);
  }
}

}  // namespace app
