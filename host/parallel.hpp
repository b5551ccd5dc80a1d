#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>

namespace host {

// How many cores this process may run on: its CPU affinity (as taskset, cgroups or a
// container's cpuset leave it), at least 1.
std::size_t usable_cores();

// How many threads for_each_index sets to work on `count` items: as many as the process has
// usable cores, never more than `count`, at least 1.
inline std::size_t thread_count(std::size_t count) {
  return std::clamp<std::size_t>(usable_cores(), 1, std::max<std::size_t>(count, 1));
}

namespace parallel_detail {
// Runs `task(0)` on the calling thread and `task(1)` to `task(threads - 1)` on helper
// threads started for the call, and returns only once every helper has ended: the helpers
// are joined as the call is left, however it is left, so none outlives `task`. A helper the
// system will not start (few processes allowed, little address space) is one worker fewer.
// The helpers only compute: the signals from outside go to the process's other threads.
// `task` must not throw on a helper; for_each_index_on catches what its work throws.
void run_on_threads(std::size_t threads, const std::function<void(std::size_t)>& task);
}  // namespace parallel_detail

// Runs `work(i, worker)` for every i below `count` on at most `threads` threads, `worker`
// (below `threads`) telling which, so that each thread can keep what it reuses from one
// item to the next. The calling thread works too, so a system that starts no more threads
// only makes it slower. The first exception thrown by `work` is thrown again here, after
// every item has been tried and every thread has finished.
template <typename Work>
void for_each_index_on(std::size_t count, std::size_t threads, const Work& work) {
  threads = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(count, 1));
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::atomic_flag failed = ATOMIC_FLAG_INIT;
  // Catches all that `work` throws: nothing leaves a helper.
  const std::function<void(std::size_t)> run = [&](std::size_t worker) noexcept {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) {
      try {
        work(i, worker);
      } catch (...) {
        if (!failed.test_and_set()) failure = std::current_exception();
      }
    }
  };
  parallel_detail::run_on_threads(threads, run);
  if (failure) std::rethrow_exception(failure);
}

// Runs `work(i)` for every i below `count` on the usable cores, as for_each_index_on does.
template <typename Work>
void for_each_index(std::size_t count, const Work& work) {
  for_each_index_on(count, thread_count(count), [&](std::size_t i, std::size_t) { work(i); });
}

}  // namespace host
