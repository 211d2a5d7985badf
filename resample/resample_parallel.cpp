/*
 * Runs the row loops of the resize on the calling thread and at most one helper thread, with the
 * allowed count kept in a process-wide atomic that holds only 1 or 2. RunRows cuts the rows into
 * bands and reports each finished row on the caller's thread. RunSplit halves a band between a new
 * worker and the caller and joins the worker before returning. If both halves throw, the caller's
 * exception wins; otherwise the worker's exception is rethrown after the join.
 */
#include "resample/resample_parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

#include "resample/resample.h"

namespace {

int DefaultThreads() {
  const unsigned hw = std::thread::hardware_concurrency();
  // hardware_concurrency returns 0 when it cannot tell, which falls to 1 thread.
  return hw >= 2 ? 2 : 1;
}

std::atomic<int> g_threads{DefaultThreads()};

void RunSplit(int begin, int end, bool parallel, const std::function<void(int, int)>& body) {
  if (!parallel || end - begin < 2) {
    body(begin, end);
    return;
  }
  const int mid = begin + (end - begin) / 2;
  std::exception_ptr failure;
  std::thread worker;
  try {
    worker = std::thread([&] {
      try {
        body(mid, end);
      } catch (...) {
        failure = std::current_exception();
      }
    });
  } catch (const std::system_error&) {
    // If the thread cannot be started, the whole band runs on the caller instead.
    body(begin, end);
    return;
  }
  try {
    body(begin, mid);
  } catch (...) {
    // The worker is joined before rethrowing, because destroying a thread that is still joinable
    // ends the program.
    worker.join();
    throw;
  }
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

int ResampleThreadCount() { return g_threads.load(); }
void SetResampleThreadCount(int count) { g_threads.store(std::clamp(count, 1, 2)); }

void RunRows(int n, bool parallel, const std::function<void(int, int)>& body, const std::function<void(int)>& report) {
  if (n <= 0) return;
  const bool split = parallel && ResampleThreadCount() > 1;
  // Without a report the rows go in one band; with one, in up to 64 bands so that progress
  // keeps moving.
  const int band = report ? std::max(1, (n + 63) / 64) : n;
  for (int begin = 0; begin < n; begin += band) {
    const int end = std::min(n, begin + band);
    RunSplit(begin, end, split, body);
    if (report)
      for (int k = begin; k < end; ++k) report(k);
  }
}
