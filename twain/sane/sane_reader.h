// Reads pages from a SANE device on a worker thread, so the application's thread never waits
// while the device delivers data.
#pragma once
#include <sane/sane.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "twain/source/page_buffer.h"

class TSaneReader {
 public:
  // Called on the worker once the page has started (page set) or could not start (page null,
  // status SANE's answer, SANE_STATUS_NO_DOCS for an empty feeder).
  using TStarted = std::function<void(std::shared_ptr<TPageBuffer> page, SANE_Status status)>;

  explicit TSaneReader(SANE_Handle handle);
  ~TSaneReader();  // cancels what runs and joins the worker
  TSaneReader(const TSaneReader&) = delete;
  TSaneReader& operator=(const TSaneReader&) = delete;

  // Queues one page: sane_start, its parameters, then every row into the page as it arrives.
  // base gives what SANE's parameters do not carry (resolution, caption).
  void Request(const TPageFormat& base, TStarted started);
  // Ends the scan in progress and the batch (sane_cancel); safe from any thread. Requests
  // not yet started are answered with no page and SANE_STATUS_CANCELLED.
  void Cancel();

 private:
  struct TRequest {
    TPageFormat Base;
    TStarted Started;
  };
  void Run();
  void ReadPage(const TRequest& request);
  void Drop(std::deque<TRequest> dropped);

  SANE_Handle handle_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<TRequest> requests_;
  bool stop_ = false;
  std::thread worker_;
};

// The page format a SANE frame maps to; false for frames the bridge does not deliver
// (separate colour planes, 1-bit colour).
bool PageFormatFromSane(const SANE_Parameters& p, TPageFormat& format);
