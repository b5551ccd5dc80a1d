#include "host/parallel.hpp"

#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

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
namespace {

// The C library gives each new thread an allocation arena of its own, reserving 64 MiB of
// address space for it: under a limit on address space (ulimit -v) a dozen threads would
// take it all before the work has any. There the threads share the one arena instead.
void prepare_threads() {
#ifdef M_ARENA_MAX
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    static const bool shared = ::mallopt(M_ARENA_MAX, 1) == 1;
    static_cast<void>(shared);
  }
#endif
}

// Whether this thread is working on a job: a job started from within one runs here alone.
thread_local bool on_helper = false;

class Helpers {
 public:
  static Helpers& all() {
    static Helpers helpers;
    return helpers;
  }

  ~Helpers() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (Slot& slot : slots_)
      if (slot.thread.joinable()) slot.thread.join();
  }

  void run(std::size_t threads, const std::function<void(std::size_t)>& task) {
    // One job at a time: another caller waits for it.
    const std::lock_guard job(jobs_);
    prepare_threads();
    std::unique_lock lock(mutex_);
    const std::uint64_t before = generation_;
    // Helpers 1 to threads - 1, started where they are not running; a thread the system will
    // not start (few processes allowed, little address space) is one helper fewer.
    if (slots_.size() < threads) slots_.resize(threads);
    bool starting = true;
    std::size_t helping = 0;
    for (std::size_t id = 1; id < threads; ++id) {
      Slot& slot = slots_[id];
      if (!slot.running && starting) {
        if (slot.thread.joinable()) slot.thread.join();  // one that ended when idle
        try {
          slot.thread = std::thread([this, id, before] { serve(id, before); });
          slot.running = true;
        } catch (const std::system_error&) {
          starting = false;
        } catch (const std::bad_alloc&) {
          starting = false;
        }
      }
      if (slot.running) ++helping;
    }
    task_ = &task;
    wanted_ = threads;
    active_ = helping;
    ++generation_;
    lock.unlock();
    wake_.notify_all();
    on_helper = true;  // what the task itself starts runs on this thread alone
    task(0);
    on_helper = false;
    lock.lock();
    done_.wait(lock, [this] { return active_ == 0; });
    task_ = nullptr;
    wanted_ = 0;
  }

 private:
  struct Slot {
    std::thread thread;
    bool running = false;
  };

  // A helper's life: each new job it is part of, until a second passes without one.
  void serve(std::size_t id, std::uint64_t seen) {
    // A helper only computes: the process's signals go to its other threads, as they would
    // without it.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    on_helper = true;
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!wake_.wait_for(lock, std::chrono::seconds(1),
                          [&] { return stop_ || generation_ != seen; })) {
        slots_[id].running = false;
        return;
      }
      if (stop_) return;
      seen = generation_;
      if (id >= wanted_) continue;
      const std::function<void(std::size_t)>* task = task_;
      lock.unlock();
      (*task)(id);
      lock.lock();
      if (--active_ == 0) done_.notify_all();
    }
  }

  std::mutex jobs_;
  std::mutex mutex_;  // guards all below
  std::condition_variable wake_, done_;
  std::vector<Slot> slots_;  // by helper number; 0, the caller's, unused
  const std::function<void(std::size_t)>* task_ = nullptr;
  std::size_t wanted_ = 0, active_ = 0;
  std::uint64_t generation_ = 0;
  bool stop_ = false;
};

}  // namespace

void run_on_threads(std::size_t threads, const std::function<void(std::size_t)>& task) {
  if (threads <= 1 || on_helper) {
    task(0);
    return;
  }
  Helpers::all().run(threads, task);
}

}  // namespace parallel_detail
}  // namespace host
