#include "parallel/parallel_for.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace varod
