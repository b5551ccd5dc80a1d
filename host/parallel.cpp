#include "host/parallel.hpp"

#include <sched.h>

#include <cerrno>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "host/signals.hpp"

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

namespace parallel_detail {

void run_on_threads(std::size_t threads, const std::function<void(std::size_t)>& task) {
  // Joined by its destructor: whether task(0) returns or throws, no helper is left running
  // it once this call is left.
  std::vector<std::jthread> helpers;
  try {
    helpers.reserve(threads > 0 ? threads - 1 : 0);
    // Started with the signals from outside held, a mask each helper keeps for its life.
    const HeldSignals held;
    for (std::size_t worker = 1; worker < threads; ++worker)
      helpers.emplace_back([&task, worker] { task(worker); });
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  task(0);
}

}  // namespace parallel_detail
}  // namespace host
