// TIEIOThread: runs one load, save or acquisition of a ZIzaraRuDO in the background.
#pragma once
#include <functional>
#include <thread>

class ZIzaraRuDO;

class TIEIOThread {
 public:
  // The kinds of call a thread repeats (the operation's argument shape).
  enum Kind { kFileProc = 0, kStreamProc = 1, kFileFunc = 2, kAcquire = 3, kStreamFunc = 4,
              kFileTypeProc = 5, kStreamTypeProc = 6, kFileSizeProc = 9 };

  // Adds a thread to the component's list and starts it; it frees itself when done.
  static void Start(ZIzaraRuDO& owner, int kind, std::function<void()> call);
  std::thread::id ThreadId() const { return id_; }
  int CallKind() const { return kind_; }

 private:
  TIEIOThread(ZIzaraRuDO& owner, int kind, std::function<void()> call)
      : owner_(owner), kind_(kind), call_(std::move(call)) {}
  void Execute();

  ZIzaraRuDO& owner_;
  int kind_;
  std::function<void()> call_;  // the operation and its recorded arguments
  std::thread::id id_;
};
