// Waiting on the application's thread for something a worker thread provides, while the
// thread's Qt events keep flowing (input excluded), so windows keep painting.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>

class TPumpingSignal {
 public:
  // Returns once ready() holds; ready is evaluated under the signal's lock.
  void Wait(const std::function<bool()>& ready);
  // Thread-safe: re-evaluates the waiter's condition.
  void Notify();

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  void* dispatcher_ = nullptr;  // the waiter's event dispatcher while it waits in Qt
};
