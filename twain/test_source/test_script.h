// The script that drives the test source (format in twain/README.md).
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "twain/protocol/capability.h"
#include "twain/protocol/twain.h"

struct TTestPage {
  int32_t Width = 64;
  int32_t Height = 48;
  TW_UINT16 PixelType = TWPT_RGB;
  int Depth = 24;
  double XDpi = 100;
  double YDpi = 100;
  bool UnknownLength = false;
  bool Bitfields565 = false;
  std::string Caption;
};

struct TTestFailure {
  TW_UINT32 Group;
  TW_UINT16 Dat;
  TW_UINT16 Msg;
  int Page;  // 1-based page that must be current; 0: any time
};

struct TTestScript {
  std::string Name = "Zentrix Test Source";
  std::vector<TW_UINT16> Mechanisms = {TWSX_NATIVE, TWSX_MEMORY};
  bool VanillaOnly = false;
  TW_UINT32 Buffer = 64 * 1024;
  bool PendingUnknown = false;
  bool CheckStatusOnEnable = false;
  std::vector<TW_UINT16> CheckStatusOnSet;
  std::vector<TTestFailure> Failures;
  int CloseRequestAfter = -1;  // pages ended before MSG_CLOSEDSREQ; -1: never
  std::map<TW_UINT16, std::optional<TCapValue>> Caps;  // nullopt: capability removed
  std::string LogPath;
  std::vector<TTestPage> Pages;
};

// Parses text; on failure answers false with error naming the line and what is wrong.
bool ParseTestScript(const std::string& text, TTestScript& script, std::string& error);
// The script named by ZENTRIX_TWAIN_TEST_SCRIPT, or the default one-page script when unset.
bool LoadTestScript(TTestScript& script, std::string& error);
