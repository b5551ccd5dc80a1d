// Work spread over threads: every item once, on workers of the numbers asked for, the first
// failure thrown after all, a job started within a job, and the helper threads that end when
// idle started again for the next job.

#include "host/parallel.hpp"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(Parallel, EveryItemOnceOnTheWorkersAskedForJobAfterJob) {
  for (const int round : {0, 1, 2}) {
    SCOPED_TRACE(round);
    // Between the second and the third job the helpers end, idle; the third starts them again.
    if (round == 2) std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    std::vector<std::atomic<int>> hits(1000);
    std::atomic<bool> worker_in_range{true};
    host::for_each_index_on(hits.size(), 8, [&](std::size_t i, std::size_t worker) {
      if (worker >= 8) worker_in_range = false;
      ++hits[i];
    });
    EXPECT_TRUE(worker_in_range);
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

}  // namespace
