#include "io/io_thread.h"

#include <algorithm>
#include <mutex>

#include "io/image_io.h"

void TIEIOThread::Start(ZIzaraRuDO& owner, int kind, std::function<void()> call) {
  auto* t = new TIEIOThread(owner, kind, std::move(call));
  std::thread th;
  {
    // Listed before it runs (it waits for this lock first), so IsInsideThread sees it at once.
    std::lock_guard<std::mutex> lock(owner.threads_lock_);
    th = std::thread([t] {
      { std::lock_guard<std::mutex> wait(t->owner_.threads_lock_); }
      t->Execute();
    });
    t->id_ = th.get_id();
    owner.threads_.push_back(t);
  }
  th.detach();
}

void TIEIOThread::Execute() {
  try {
    call_();
  } catch (...) {
    // A failure in the background never takes the process down.
    owner_.aborting_ = true;
    if (owner_.abort_reason_.empty()) owner_.abort_reason_ = "exception in background operation";
  }
  ZIzaraRuDO& owner = owner_;
  {
    std::lock_guard<std::mutex> lock(owner.threads_lock_);
    owner.threads_.erase(std::remove(owner.threads_.begin(), owner.threads_.end(), this), owner.threads_.end());
    delete this;
  }
}
