// The thumbnail grid's background loading: a queue of images waiting, a pool of at most
// ThreadPoolSize asynchronous I/O components, and one starter thread that takes images from
// the queue. The queue and the pool change only under one process-wide lock. Loaded
// pictures are handed back to the grid on its own (user-interface) thread, which looks for
// them on a short timer while anything is pending: the loading threads never call into the
// toolkit.
#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/timer.h"
#include "view/thumb_grid.h"

// The lock shared by every grid's queue, pool and store.
std::mutex& IEThumbLock();

class TIEThumbLoaders {
 public:
  using TRecord = ROzozuZiVAror::TImageRecord;

  explicit TIEThumbLoaders(ROzozuZiVAror& grid);
  ~TIEThumbLoaders();
  TIEThumbLoaders(const TIEThumbLoaders&) = delete;
  TIEThumbLoaders& operator=(const TIEThumbLoaders&) = delete;

  // Queues an image given by file name (once); the starter thread is woken.
  void Queue(TRecord* record);
  bool IsPending(const TRecord* record);
  // The record goes away: dropped from the queue, its loader cancelled.
  void Cancel(TRecord* record);
  // Queue entries whose cells are no longer visible are dropped, their loaders cancelled.
  void PruneInvisible();
  // Empties the queue, cancels every loader and waits up to 10 x 100 ms for the pool.
  void StopAll();
  int Pending();
  // Takes over what finished loaders produced (on the grid's thread).
  void Harvest();

 private:
  struct TLoader;
  struct TJob;
  void StarterLoop();
  void Finished(TLoader* loader);
  void Start(TJob job);

  ROzozuZiVAror& grid_;
  std::deque<TJob> queue_;                       // under IEThumbLock
  std::vector<std::unique_ptr<TLoader>> pool_;  // under IEThumbLock
  std::condition_variable_any wake_;
  std::atomic<int> poolsize_{5};
  bool terminated_ = false;  // under IEThumbLock
  TTimer harvest_;
  std::thread starter_;
};
