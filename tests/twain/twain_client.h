// A TWAIN application in miniature for the tests: it reaches the manager only through
// DSM_Entry of the built libzxtwaindsm.so, as any application would.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/message_pump.h"
#include "twain/protocol/twain.h"

struct TDecodedImage {
  int32_t Width = 0;
  int32_t Height = 0;
  int Bits = 0;                  // DIB bit count, or the memory transfer's BitsPerPixel
  std::vector<uint8_t> Rows;     // top-down, RowBytes apart
  size_t RowBytes = 0;
  std::vector<uint32_t> Palette; // 0x00RRGGBB
  uint32_t Compression = 0;
};

class TTwainClient {
 public:
  TTwainClient();
  ~TTwainClient();

  TW_UINT16 Manager(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 Source(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 ManagerCondition();
  TW_UINT16 SourceCondition();

  bool OpenManager();
  bool CloseManager();
  std::vector<std::string> SourceNames();
  bool OpenSource(const std::string& name);  // empty: the default source
  bool CloseSource();
  TW_UINT16 Enable(bool showUI);
  TW_UINT16 Disable();
  // Pumps the message queue until the source reports an event; MSG_NULL after timeoutMs.
  TW_UINT16 WaitEvent(int timeoutMs = 10000);
  TW_UINT16 ImageInfo(TW_IMAGEINFO& info);
  // Native transfer: the packed DIB decoded; rc receives the answer.
  TDecodedImage Native(TW_UINT16& rc);
  // Memory transfer with a buffer of the given size (0: the source's preferred); rc the last answer.
  TDecodedImage Memory(TW_UINT16& rc, uint32_t bufferSize = 0, int* strips = nullptr);
  TW_UINT16 EndTransfer(TW_UINT16& count);
  TW_UINT16 ResetTransfers();

  TW_UINT16 GetCap(TW_UINT16 cap, TW_UINT16 msg, TW_CAPABILITY& out);  // caller frees hContainer
  TW_UINT16 SetOneValue(TW_UINT16 cap, TW_UINT16 type, double value);

  TW_IDENTITY& App() { return app_; }
  TW_IDENTITY& Src() { return source_; }
  TWindowHandle Window() const { return window_; }
  bool ManagerOpen() const { return managerOpen_; }

 private:
  TW_IDENTITY app_{};
  TW_IDENTITY source_{};
  TWindowHandle window_ = nullptr;
  bool managerOpen_ = false;
  bool sourceOpen_ = false;
  bool enabled_ = false;
};

// The DIB bytes of a handle decoded as they are (no palette applied); empty on a bad header.
TDecodedImage DecodePackedDib(TW_HANDLE dib);

// Runs a shell command, answering its exit status.
int RunCommand(const std::string& command);
