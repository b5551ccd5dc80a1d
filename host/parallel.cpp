#include "host/parallel.hpp"

#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>

#include <cerrno>
#include <memory>

namespace host {

std::size_t usable_cores() {
  // A mask large enough for any machine: the system refuses one too small with EINVAL.
  for (int cpus = 1024; cpus <= (1 << 20); cpus *= 4) {
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    const auto free_mask = [](cpu_set_t* set) { CPU_FREE(set); };
    const std::unique_ptr<cpu_set_t, decltype(free_mask)> mask(CPU_ALLOC(cpus), free_mask);
    if (!mask) break;
    CPU_ZERO_S(size, mask.get());
    if (::sched_getaffinity(0, size, mask.get()) == 0) {
      return static_cast<std::size_t>(std::max(CPU_COUNT_S(size, mask.get()), 1));
    }
    if (errno != EINVAL) break;
  }
  return std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
}

void allocate_in_large_steps() {
#if defined(M_MMAP_THRESHOLD) && defined(M_TOP_PAD)
  ::mallopt(M_MMAP_THRESHOLD, 8 << 20);
  ::mallopt(M_TOP_PAD, 16 << 20);
#endif
}

namespace parallel_detail {

void prepare_threads() {
#ifdef M_ARENA_MAX
  // The C library gives each new thread an allocation arena of its own, reserving 64 MiB of
  // address space for it: under a limit on address space (ulimit -v) a dozen threads would
  // take it all before the work has any. There the threads share the one arena instead.
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    static const bool shared = ::mallopt(M_ARENA_MAX, 1) == 1;
    static_cast<void>(shared);
  }
#endif
}

}  // namespace parallel_detail
}  // namespace host
