// Posted messages and the windows that receive them: the port's stand-in for the window
// system's message queue (PostMessage, GetMessage, DispatchMessage). Each thread has its own
// queue; waiting for a message keeps the thread's Qt events flowing and never spins.
#pragma once
#include <cstdint>
#include <functional>

struct TWindowRec;
using TWindowHandle = TWindowRec*;

// C layout on purpose: data sources in their own shared libraries receive these as raw
// pointers (TW_USERINTERFACE.hParent, TW_EVENT.pEvent) and use nothing else of the pump.
struct TMsg {
  TWindowHandle Window;
  uint32_t Message;
  uintptr_t WParam;
  intptr_t LParam;
};

struct TWindowRec {
  uint32_t Magic;
  // Thread-safe: queues a message for the thread that created the window and wakes it.
  // Posting to a destroyed window does nothing.
  void (*Post)(TWindowHandle self, uint32_t message, uintptr_t wParam, intptr_t lParam);
  void* Toolkit;  // the QWidget this window stands for, or nullptr
  void* Impl;     // private to the pump
};

constexpr uint32_t kWindowMagic = 0x5a58574e;  // "ZXWN"

// A window whose messages go to the calling thread's queue. Records are kept for reuse rather
// than freed, so a source holding a stale handle never touches freed memory.
TWindowHandle CreateMessageWindow(void* toolkitWidget = nullptr);
void DestroyMessageWindow(TWindowHandle window);
bool IsMessageWindow(TWindowHandle window);
void SetWindowProc(TWindowHandle window, std::function<void(const TMsg&)> proc);
bool EnableMessageWindow(TWindowHandle window, bool enable);  // answers the previous state
bool IsMessageWindowEnabled(TWindowHandle window);

bool PostMessageTo(TWindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Takes the next message of the calling thread's queue, waiting for one while processing the
// thread's Qt events. False after PostQuitMessage (the request is then consumed) or when
// timeoutMs (negative: no limit) elapsed.
bool GetMessage(TMsg& msg, int timeoutMs = -1);
// Takes a message only when one is queued; processes pending Qt events first.
bool PeekMessage(TMsg& msg);
// Hands the message to its window's procedure, when the window is alive and has one.
void DispatchMessage(const TMsg& msg);
// Makes the calling thread's next (or current) GetMessage answer false.
void PostQuitMessage();
