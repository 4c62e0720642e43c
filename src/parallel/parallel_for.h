#pragma once

// Loops whose iterations run on OpenMP threads (OMP_NUM_THREADS; every core
// by default). The bodies compute and nothing else: they write to no file and
// no console, so that the order of the output never depends on which thread
// ran what. The caller writes the results in order once the loop is done.

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <exception>

namespace varod {

// Threads a loop may use: the size of per-thread work arrays.
inline int worker_count() { return omp_get_max_threads(); }

// body(i, t) for i = first..last, t being the number of the thread that runs
// it (0..worker_count()-1, for its work arrays). Iterations go to whichever
// thread is free. An exception thrown by a body skips the bodies not yet
// started and is thrown again here, on the calling thread; of several, the
// one of the lowest i.
template <class Body>
void parallel_for(int first, int last, Body&& body) {
  std::exception_ptr error;
  int error_at = last + 1;
  std::atomic<bool> failed{false};
#pragma omp parallel for schedule(dynamic, 1)
  for (int i = first; i <= last; ++i) {
    if (failed.load(std::memory_order_relaxed)) continue;
    try {
      body(i, omp_get_thread_num());
    } catch (...) {
#pragma omp critical(varod_parallel_for_error)
      {
        if (i < error_at) {
          error = std::current_exception();
          error_at = i;
        }
      }
      failed.store(true, std::memory_order_relaxed);
    }
  }
  if (error) std::rethrow_exception(error);
}

// The iterations first..last in blocks of block iterations: the threads run
// body(i, t) for the iterations b0..b1 of a block (as parallel_for does),
// then the calling thread runs after(b0, b1), outside the parallel region
// (so after may write, or end the run by throwing); then the next block.
template <class Body, class After>
void parallel_for_in_blocks(int first, int last, int block, Body&& body, After&& after) {
  for (int b0 = first; b0 <= last; b0 += block) {
    const int b1 = std::min(last, b0 + block - 1);
    parallel_for(b0, b1, body);
    after(b0, b1);
  }
}

}  // namespace varod
