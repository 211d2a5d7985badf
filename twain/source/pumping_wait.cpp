/*
 * Waits for a condition either on a plain condition variable or, when a Qt application exists, by
 * running the thread's Qt event dispatcher until Notify wakes it; ready is checked again under the
 * lock after every wake-up.
 */
#include "twain/source/pumping_wait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>

void TPumpingSignal::Wait(const std::function<bool()>& ready) {
  QAbstractEventDispatcher* dispatcher =
      QCoreApplication::instance() != nullptr ? QAbstractEventDispatcher::instance() : nullptr;
  std::unique_lock<std::mutex> lock(lock_);
  while (!ready()) {
    if (dispatcher == nullptr) {
      changed_.wait(lock);
      continue;
    }
    // Qt remembers a wake-up that comes between the unlock and the wait.
    dispatcher_ = dispatcher;
    // The lock is released while Qt runs so a producer's Notify can take it and wake the
    // dispatcher.
    lock.unlock();
    dispatcher->processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    lock.lock();
    dispatcher_ = nullptr;
  }
}

void TPumpingSignal::Notify() {
  std::lock_guard<std::mutex> guard(lock_);
  changed_.notify_all();
  if (dispatcher_ != nullptr) static_cast<QAbstractEventDispatcher*>(dispatcher_)->wakeUp();
}
