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

// For a short run that makes and frees much memory on many threads (the contact sheet):
// the C library's allocator then takes memory from the system in large steps and keeps
// blocks of up to 8 MiB in its heaps, rather than mapping and unmapping each large block
// and growing its heaps a page at a time. Every one of those calls locks the process's
// memory map against all its threads' page faults; they took half of the sheet's time.
void allocate_in_large_steps();

namespace parallel_detail {
// Runs `task(worker)` on the calling thread as worker 0 and on up to `threads` - 1 helper
// threads as workers 1 and up, and returns when every one has returned. The helpers are
// kept, parked, for the next call (starting threads costs as much as a short job) and end
// after a second without work. A call from a helper runs `task(0)` alone.
void run_on_threads(std::size_t threads, const std::function<void(std::size_t)>& task);
}  // namespace parallel_detail

// How many threads for_each_index sets to work on `count` items: as many as the process has
// usable cores, never more than `count`, at least 1.
inline std::size_t thread_count(std::size_t count) {
  return std::clamp<std::size_t>(usable_cores(), 1, std::max<std::size_t>(count, 1));
}

// Runs `work(i, worker)` for every i below `count` on at most `threads` threads, `worker`
// (below `threads`) telling which, so that each thread can keep what it reuses from one
// item to the next. The calling thread works too, so a system that starts no more threads
// (few processes allowed, little address space) only makes it slower. The first exception
// thrown by `work` is thrown again here, after every thread has finished.
template <typename Work>
void for_each_index_on(std::size_t count, std::size_t threads, const Work& work) {
  threads = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(count, 1));
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::atomic_flag failed = ATOMIC_FLAG_INIT;
  const std::function<void(std::size_t)> run = [&](std::size_t worker) {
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
