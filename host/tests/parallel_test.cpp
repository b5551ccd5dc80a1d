// Work spread over threads: every item once, on workers of the numbers asked for, job after
// job, the first failure thrown after all, a job started within a job, and a task that
// throws on the calling thread left only once every helper has left it.

#include "host/parallel.hpp"

#include <atomic>
#include <bit>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(Parallel, EveryItemOnceOnTheWorkersAskedForJobAfterJob) {
  for (const int round : {0, 1, 2}) {
    SCOPED_TRACE(round);
    std::vector<std::atomic<int>> hits(1000);
    std::atomic<bool> worker_in_range{true};
    std::atomic<unsigned> workers_seen{0};  // a bit a worker
    host::for_each_index_on(hits.size(), 8, [&](std::size_t i, std::size_t worker) {
      if (worker >= 8) worker_in_range = false;
      workers_seen |= 1u << (worker % 8);
      // The first item is held until another worker has taken one (bounded, so that a
      // job on one thread fails rather than hangs): the helpers really work beside it.
      const auto give_up = std::chrono::steady_clock::now() + 10s;
      while (i == 0 && std::popcount(workers_seen.load()) < 2 &&
             std::chrono::steady_clock::now() < give_up)
        std::this_thread::yield();
      ++hits[i];
    });
    EXPECT_TRUE(worker_in_range);
    EXPECT_GE(std::popcount(workers_seen.load()), 2) << "one worker did it all";
    for (std::size_t i = 0; i < hits.size(); ++i)
      ASSERT_EQ(hits[i], 1) << "item " << i;
  }
}

TEST(Parallel, AJobWithinAJobAndTheFirstFailureAfterEveryItem) {
  std::vector<std::atomic<int>> inner(40);
  host::for_each_index(4, [&](std::size_t i) {
    host::for_each_index(10, [&](std::size_t j) { ++inner[i * 10 + j]; });
  });
  for (const auto& hit : inner)
    EXPECT_EQ(hit, 1);

  std::atomic<int> done{0};
  EXPECT_THROW(host::for_each_index(500,
                                    [&](std::size_t i) {
                                      if (i == 250) throw std::runtime_error("item 250");
                                      ++done;
                                    }),
               std::runtime_error);
  EXPECT_EQ(done, 499);
}

TEST(Parallel, ATaskThatThrowsHereIsLeftOnlyAfterEveryHelperHasLeftIt) {
  constexpr std::size_t kThreads = 8;
  for (const int round : {0, 1, 2}) {
    SCOPED_TRACE(round);
    std::atomic<bool> thrown{false};
    std::atomic<std::size_t> helpers_done{0};
    std::vector<int> helpers_work(kThreads, 0);  // the task's own state, gone when it is
    const auto task = std::make_unique<std::function<void(std::size_t)>>(
        [&](std::size_t worker) {
          if (worker == 0) {
            thrown = true;
            throw std::runtime_error("the calling thread's part");
          }
          // Still at work well after the calling thread's part has thrown.
          while (!thrown) std::this_thread::yield();
          for (int i = 0; i < 2000; ++i) {
            ++helpers_work[worker];
            std::this_thread::yield();
          }
          ++helpers_done;
        });
    EXPECT_THROW(host::parallel_detail::run_on_threads(kThreads, *task), std::runtime_error);
    const std::size_t done_when_left = helpers_done;
    EXPECT_EQ(done_when_left, kThreads - 1);
    for (std::size_t worker = 1; worker < kThreads; ++worker)
      EXPECT_EQ(helpers_work[worker], 2000) << "helper " << worker;
  }
}

}  // namespace
