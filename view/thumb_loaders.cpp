/*
 * Loads queued images on background threads and hands the results to the grid. Queue records a job
 * for each record, refusing one already queued or loading. The starter thread takes jobs while the
 * pool has room, and Start gives each job its own asynchronous I/O component. When a load ends,
 * Finished runs on the loading thread and reduces the picture to the cell. Harvest, on the grid's
 * timer, removes loaders that are both finished and started and stores their pictures in the grid.
 * Cancelling sets a flag that the loader's progress handler turns into Aborting.
 */
#include "view/thumb_loaders.h"

#include <algorithm>
#include <chrono>

#include "image/ie_bitmap.h"
#include "io/image_io.h"
#include "view/multi_image_io.h"
#include "view/thumb_grid_record.h"

std::mutex& IEThumbLock() {
  // A function-local static, so every grid shares one mutex created on first use.
  static std::mutex lock;
  return lock;
}

// Takes the record's settings when the image is queued, so loading threads read only the job. The
// record pointer is used to match jobs and, in Harvest, to store the result.
struct TIEThumbLoaders::TJob {
  TRecord* record = nullptr;
  std::string filename;
  TColor background = 0;
  bool thumb = false;
  int cellw = 0, cellh = 0;
  TResampleFilter filter = rfFastLinear;
};

struct TIEThumbLoaders::TLoader {
  TJob job;
  TIEBitmap bitmap;
  TIEBitmap reduced;
  // True when Finished produced a reduced copy, which Harvest then stores instead of the full
  // bitmap.
  bool hasreduced = false;
  std::unique_ptr<ZIzaraRuDO> io;
  // Set by the grid's thread; the loader's own progress handler turns it into Aborting on
  // the loading thread, the only thread that reads that flag while the load runs.
  std::atomic<bool> cancel{false};
  // Finished can be reached from the finish event and from Start; only the first call does its
  // work.
  std::atomic<bool> finishfired{false};
  bool finished = false;  // under IEThumbLock
  bool started = false;   // under IEThumbLock: the starter thread is done with it
};

namespace {

constexpr int kHarvestMs = 15;

}  // namespace

TIEThumbLoaders::TIEThumbLoaders(ROzozuZiVAror& grid) : grid_(grid) {
  // The harvest timer is enabled by Queue and turns itself off in Harvest once nothing is pending.
  harvest_.SetInterval(kHarvestMs);
  harvest_.OnTimer = [this](TTimer*) { Harvest(); };
  starter_ = std::thread([this] { StarterLoop(); });
}

TIEThumbLoaders::~TIEThumbLoaders() {
  StopAll();
  {
    std::lock_guard<std::mutex> lock(IEThumbLock());
    // Set under the lock, so the starter's wait predicate sees it after the notify.
    terminated_ = true;
  }
  wake_.notify_all();
  starter_.join();
  // Loaders still running after StopAll's wait: their components wait for their threads.
  std::vector<std::unique_ptr<TLoader>> rest;
  {
    std::lock_guard<std::mutex> lock(IEThumbLock());
    // Remaining loaders are destroyed outside the lock, because a thread still finishing calls
    // Finished, which takes that lock.
    rest.swap(pool_);
  }
  rest.clear();
  harvest_.SetEnabled(false);
}

void TIEThumbLoaders::Queue(TRecord* record) {
  TJob job;
  job.record = record;
  job.filename = record->filename;
  job.background = record->background;
  job.thumb = grid_.StoreType() == ietThumb;
  job.cellw = grid_.ThumbWidth();
  job.cellh = grid_.ThumbHeight();
  job.filter = grid_.ThumbFilter();
  // Read on each call, at least 1, so a changed pool size applies to the next loads started.
  poolsize_ = std::max(1, grid_.ThreadPoolSize());
  {
    std::lock_guard<std::mutex> lock(IEThumbLock());
    // An image already queued or loading is not queued twice.
    for (const TJob& j : queue_)
      if (j.record == record) return;
    for (const auto& l : pool_)
      if (l->job.record == record) return;
    queue_.push_back(std::move(job));
  }
  harvest_.SetEnabled(true);
  wake_.notify_all();
}

bool TIEThumbLoaders::IsPending(const TRecord* record) {
  std::lock_guard<std::mutex> lock(IEThumbLock());
  for (const TJob& j : queue_)
    if (j.record == record) return true;
  for (const auto& l : pool_)
    if (l->job.record == record) return true;
  return false;
}

int TIEThumbLoaders::Pending() {
  std::lock_guard<std::mutex> lock(IEThumbLock());
  // Loaders that have finished but not yet been harvested still count.
  return static_cast<int>(queue_.size() + pool_.size());
}

void TIEThumbLoaders::Cancel(TRecord* record) {
  std::lock_guard<std::mutex> lock(IEThumbLock());
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [&](const TJob& j) { return j.record == record; }),
               queue_.end());
  for (auto& l : pool_)
    if (l->job.record == record) {
      // Clearing the record makes Harvest drop the result; the flag aborts the load.
      l->job.record = nullptr;
      l->cancel = true;
    }
}

void TIEThumbLoaders::PruneInvisible() {
  std::lock_guard<std::mutex> lock(IEThumbLock());
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                              [&](const TJob& j) { return !grid_.CellVisible(*j.record); }),
               queue_.end());
  for (auto& l : pool_)
    if (l->job.record != nullptr && !grid_.CellVisible(*l->job.record)) l->cancel = true;
}

void TIEThumbLoaders::StopAll() {
  {
    std::lock_guard<std::mutex> lock(IEThumbLock());
    queue_.clear();
    for (auto& l : pool_) l->cancel = true;
  }
  // Each round harvests what finished. After 10 rounds (about one second) it returns even if
  // loaders are still running.
  for (int i = 0; i < 10; ++i) {
    Harvest();
    if (Pending() == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

void TIEThumbLoaders::StarterLoop() {
  std::unique_lock<std::mutex> lock(IEThumbLock());
  for (;;) {
    wake_.wait(lock, [&] {
      return terminated_ || (!queue_.empty() && static_cast<int>(pool_.size()) < poolsize_);
    });
    if (terminated_) return;
    TJob job = std::move(queue_.front());
    queue_.pop_front();
    // Start takes the same non-recursive lock itself, so it runs with the lock released.
    lock.unlock();
    Start(std::move(job));
    lock.lock();
  }
}

void TIEThumbLoaders::Start(TJob job) {
  auto loader = std::make_unique<TLoader>();
  TLoader* l = loader.get();
  l->job = std::move(job);
  l->bitmap.SetStorage(ibsMemory);
  l->io = std::make_unique<ZIzaraRuDO>();
  l->io->SetAttachedIEBitmap(&l->bitmap);
  l->io->SetBackground(l->job.background);
  TIOParamsVals& p = l->io->Params();
  if (l->job.thumb) {
    p.JpegScale = ioJpegScaleAuto;
    p.Width = l->job.cellw;
    p.Height = l->job.cellh;
  } else {
    p.JpegScale = ioJpegScaleFull;
  }
  // Runs on the loading thread, where the cancel flag becomes Aborting for the running load.
  l->io->OnProgress = [l](void*, int) {
    if (l->cancel) l->io->SetAborting(true);
  };
  l->io->OnFinishWork = [this, l](void*) { Finished(l); };
  l->io->SetAsyncMode(true);
  {
    std::lock_guard<std::mutex> lock(IEThumbLock());
    // A loader that is not published is destroyed when this returns.
    if (terminated_ || l->cancel) return;
    pool_.push_back(std::move(loader));
  }
  l->io->LoadFromFile(l->job.filename);
  // A load refused before any thread started (an unknown extension) never finishes by itself;
  // a thread that ran has fired its finish before leaving the component's list.
  if (l->io->RunningThreads() == 0) Finished(l);
  {
    std::lock_guard<std::mutex> lock(IEThumbLock());
    // Until this is set, Harvest leaves the loader in the pool, so it is not destroyed while Start
    // still uses it.
    l->started = true;
  }
}

void TIEThumbLoaders::Finished(TLoader* l) {
  if (l->finishfired.exchange(true)) return;
  // On the loading thread: the reduction to the cell costs the most, so it is done here.
  if (!l->cancel && !l->io->Aborting() && l->job.thumb)
    l->hasreduced = IEReduceToCell(l->bitmap, l->job.cellw, l->job.cellh, l->job.filter, l->reduced);
  {
    std::lock_guard<std::mutex> lock(IEThumbLock());
    l->finished = true;
  }
  wake_.notify_all();
}

void TIEThumbLoaders::Harvest() {
  std::vector<std::unique_ptr<TLoader>> done;
  {
    std::lock_guard<std::mutex> lock(IEThumbLock());
    for (auto it = pool_.begin(); it != pool_.end();) {
      // A loader needs both flags: finished from Finished, started once Start is done with it.
      if ((*it)->finished && (*it)->started) {
        done.push_back(std::move(*it));
        it = pool_.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (done.empty()) {
    // Nothing finished and nothing waiting: the timer stops until the next Queue.
    if (Pending() == 0) harvest_.SetEnabled(false);
    return;
  }
  wake_.notify_all();
  bool repaint = false;
  for (auto& l : done) {
    TRecord* r = l->job.record;
    if (r == nullptr || l->cancel) continue;  // gone, or to be loaded again when seen
    // The record may have left the grid since it was queued.
    const int index = grid_.IndexOf(r);
    if (index < 0) continue;
    if (l->io->Aborting() || !l->bitmap.HasStorage()) {
      r->failed = true;
    } else {
      // The full bitmap's size is passed along even when the reduced copy is stored.
      grid_.StorePicture(*r, l->hasreduced ? l->reduced : l->bitmap, l->bitmap.Width(), l->bitmap.Height());
      if (grid_.mio_) {
        if (TIOParamsVals* p = grid_.mio_->Params(index)) p->Assign(l->io->Params());
      }
      r->background = l->io->Background();
    }
    repaint = true;
  }
  done.clear();  // each component waits for its thread to leave
  // One repaint for the whole batch.
  if (repaint) grid_.Invalidate();
}
