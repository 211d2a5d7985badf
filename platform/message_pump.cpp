/*
 * Emulates a window-system message queue on top of Qt: each thread gets its own TThreadQueue on
 * first use, and each message window is an entry in a global deque guarded by g_windowsLock, tied
 * to the queue of the thread that created it. Posting finds the entry under the global lock, then
 * appends under the queue's own lock and wakes the waiter through the condition variable or the Qt
 * dispatcher. GetMessage and PeekMessage drain only the calling thread's queue.
 */
#include "platform/message_pump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace {

struct TThreadQueue {
  std::mutex Lock;
  std::condition_variable Ready;
  std::deque<TMsg> Messages;
  bool Quit = false;
  QAbstractEventDispatcher* Dispatcher = nullptr;  // set while the owning thread waits in Qt
};

struct TWindowEntry {
  TWindowRec Rec{};
  // Shared ownership keeps a queue alive while another thread posts to it, even after its thread
  // has exited.
  std::shared_ptr<TThreadQueue> Queue;
  std::function<void(const TMsg&)> Proc;
  bool Alive = false;
  bool Enabled = true;
};

std::mutex g_windowsLock;
std::deque<TWindowEntry>& Windows() {
  static std::deque<TWindowEntry> windows;  // deque: entries never move
  return windows;
}

std::shared_ptr<TThreadQueue>& ThisQueue() {
  thread_local std::shared_ptr<TThreadQueue> queue = std::make_shared<TThreadQueue>();
  return queue;
}

TWindowEntry* EntryOf(TWindowHandle window) {
  // The magic check rejects null and foreign handles; Impl points back to the entry that holds the
  // record.
  if (window == nullptr || window->Magic != kWindowMagic) return nullptr;
  return static_cast<TWindowEntry*>(window->Impl);
}

void Enqueue(TThreadQueue& queue, const TMsg& msg) {
  std::lock_guard<std::mutex> guard(queue.Lock);
  queue.Messages.push_back(msg);
  queue.Ready.notify_one();
  // A thread blocked in processEvents does not watch the condition variable, so the dispatcher is
  // woken as well.
  if (queue.Dispatcher != nullptr) queue.Dispatcher->wakeUp();
}

void PostThunk(TWindowHandle self, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  PostMessageTo(self, message, wParam, lParam);
}

bool TakeQueued(TThreadQueue& queue, TMsg& msg, bool& quit) {
  if (!queue.Messages.empty()) {
    msg = queue.Messages.front();
    queue.Messages.pop_front();
    return true;
  }
  if (queue.Quit) {
    // Reporting a quit clears it, so one PostQuitMessage ends one GetMessage; queued messages are
    // taken before the quit is reported.
    queue.Quit = false;
    quit = true;
  }
  return false;
}

}  // namespace

TWindowHandle CreateMessageWindow(void* toolkitWidget) {
  std::lock_guard<std::mutex> guard(g_windowsLock);
  TWindowEntry* entry = nullptr;
  for (TWindowEntry& e : Windows())
    if (!e.Alive) {
      entry = &e;
      break;
    }
  if (entry == nullptr) entry = &Windows().emplace_back();
  entry->Rec.Magic = kWindowMagic;
  entry->Rec.Post = &PostThunk;
  entry->Rec.Toolkit = toolkitWidget;
  entry->Rec.Impl = entry;
  entry->Queue = ThisQueue();
  entry->Proc = nullptr;
  entry->Alive = true;
  entry->Enabled = true;
  return &entry->Rec;
}

void DestroyMessageWindow(TWindowHandle window) {
  std::lock_guard<std::mutex> guard(g_windowsLock);
  TWindowEntry* entry = EntryOf(window);
  if (entry == nullptr || !entry->Alive) return;
  entry->Alive = false;
  entry->Proc = nullptr;
  // Dropping the queue makes later posts fail; messages already queued stay in the thread's queue
  // and DispatchMessage skips them.
  entry->Queue.reset();
  entry->Rec.Toolkit = nullptr;
}

bool IsMessageWindow(TWindowHandle window) {
  std::lock_guard<std::mutex> guard(g_windowsLock);
  TWindowEntry* entry = EntryOf(window);
  return entry != nullptr && entry->Alive;
}

void SetWindowProc(TWindowHandle window, std::function<void(const TMsg&)> proc) {
  std::lock_guard<std::mutex> guard(g_windowsLock);
  if (TWindowEntry* entry = EntryOf(window); entry != nullptr && entry->Alive) entry->Proc = std::move(proc);
}

bool EnableMessageWindow(TWindowHandle window, bool enable) {
  std::lock_guard<std::mutex> guard(g_windowsLock);
  TWindowEntry* entry = EntryOf(window);
  if (entry == nullptr || !entry->Alive) return false;
  const bool was = entry->Enabled;
  entry->Enabled = enable;
  return was;
}

bool IsMessageWindowEnabled(TWindowHandle window) {
  std::lock_guard<std::mutex> guard(g_windowsLock);
  TWindowEntry* entry = EntryOf(window);
  return entry != nullptr && entry->Alive && entry->Enabled;
}

bool PostMessageTo(TWindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  std::shared_ptr<TThreadQueue> queue;
  {
    std::lock_guard<std::mutex> guard(g_windowsLock);
    TWindowEntry* entry = EntryOf(window);
    if (entry == nullptr || !entry->Alive) return false;
    // The queue is copied out so the global lock is released before the queue's own lock is taken.
    queue = entry->Queue;
  }
  Enqueue(*queue, TMsg{window, message, wParam, lParam});
  return true;
}

bool GetMessage(TMsg& msg, int timeoutMs) {
  TThreadQueue& queue = *ThisQueue();
  QAbstractEventDispatcher* dispatcher = QCoreApplication::instance() ? QAbstractEventDispatcher::instance() : nullptr;
  // Example: timeoutMs 0 gives an already expired deadline, so with an empty queue the call
  // returns false after one look.
  QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(timeoutMs));
  std::unique_ptr<QTimer> wake;
  if (dispatcher != nullptr && timeoutMs >= 0) {
    // The Qt wait returns on any event: a timer makes the deadline one of them.
    wake = std::make_unique<QTimer>();
    wake->setSingleShot(true);
    wake->start(timeoutMs);
  }
  std::unique_lock<std::mutex> lock(queue.Lock);
  for (;;) {
    bool quit = false;
    if (TakeQueued(queue, msg, quit)) return true;
    if (quit || deadline.hasExpired()) return false;
    if (dispatcher == nullptr) {
      if (deadline.isForever())
        queue.Ready.wait(lock);
      else
        queue.Ready.wait_for(lock, std::chrono::milliseconds(deadline.remainingTime()));
      continue;
    }
    // Qt's wake-up is remembered, so a post between the unlock and the wait is not lost.
    queue.Dispatcher = dispatcher;
    // The queue lock is released during the Qt wait so other threads, and Qt callbacks on this
    // thread, can post.
    lock.unlock();
    dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    lock.lock();
    queue.Dispatcher = nullptr;
  }
}

bool PeekMessage(TMsg& msg) {
  if (QCoreApplication::instance() != nullptr && QAbstractEventDispatcher::instance() != nullptr)
    QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
  TThreadQueue& queue = *ThisQueue();
  std::lock_guard<std::mutex> guard(queue.Lock);
  bool quit = false;
  const bool got = TakeQueued(queue, msg, quit);
  if (quit) queue.Quit = true;  // a peek does not consume the quit request
  return got;
}

void DispatchMessage(const TMsg& msg) {
  std::function<void(const TMsg&)> proc;
  {
    std::lock_guard<std::mutex> guard(g_windowsLock);
    TWindowEntry* entry = EntryOf(msg.Window);
    if (entry == nullptr || !entry->Alive || !entry->Proc) return;
    proc = entry->Proc;
  }
  // Called outside g_windowsLock so the procedure may create, destroy or post to windows.
  proc(msg);
}

void PostQuitMessage() {
  TThreadQueue& queue = *ThisQueue();
  std::lock_guard<std::mutex> guard(queue.Lock);
  queue.Quit = true;
  queue.Ready.notify_one();
}
