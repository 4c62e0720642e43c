/*
 * Checks that parallel_for runs each iteration exactly once, on a thread number below
 * worker_count, runs nothing for an empty range, and rethrows a body's exception on the caller.
 * Also checks that parallel_for_in_blocks calls after once per block, in block order, and only
 * once that block is done.
 */
#include "parallel/parallel_for.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace varod {
namespace {

TEST(ParallelFor, RunsEveryIterationOnceOnAThreadOfItsRange) {
  std::vector<int> runs(1000, 0), thread(1000, -1);
  parallel_for(0, 999, [&](int i, int t) {
    ++runs[static_cast<std::size_t>(i)];
    thread[static_cast<std::size_t>(i)] = t;
  });
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(runs[static_cast<std::size_t>(i)], 1) << i;
    EXPECT_GE(thread[static_cast<std::size_t>(i)], 0) << i;
    EXPECT_LT(thread[static_cast<std::size_t>(i)], worker_count()) << i;
  }
  // first = 5 lies after last = 4, so the loop runs no iteration and the FAIL inside the lambda
  // must never fire.
  parallel_for(5, 4, [](int, int) { FAIL() << "an empty range runs nothing"; });
}

TEST(ParallelFor, AnExceptionOfABodyIsThrownAgainOnTheCallingThread) {
  try {
    parallel_for(1, 200, [](int i, int) {
      if (i == 57) throw std::runtime_error("iteration 57");
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "iteration 57");
  }
}

TEST(ParallelForInBlocks, AfterRunsInOrderOnceItsBlockIsDone) {
  // 23 iterations in blocks of 5: after(b0, b1) sees every body of its
  // block done and none of a later block started, blocks in order.
  std::vector<int> done(23, 0);
  std::vector<int> order;
  parallel_for_in_blocks(
      0, 22, 5, [&](int i, int) { done[static_cast<std::size_t>(i)] = 1; },
      [&](int b0, int b1) {
        for (int i = b0; i <= b1; ++i) {
          order.push_back(i);
          // Last index of the block that holds i: for i = 21, 21/5·5 + 4 = 24, capped at 22.
          const int block_end = std::min(22, i / 5 * 5 + 4);
          for (int k = 0; k <= 22; ++k)
            EXPECT_EQ(done[static_cast<std::size_t>(k)], k <= block_end);
        }
      });
  std::vector<int> expected(23);
  for (int i = 0; i < 23; ++i) expected[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(order, expected);
}

}  // namespace
}  // namespace varod
