/*
 * Implements the two scanner commands. SourcesCommand prints each source name from the TWAIN
 * parameters of a fresh ZIzaraRuDO object. AcquireCommand selects a source, applies name=value
 * settings, acquires one page and saves it. Each settings pair goes first to SetAcquisition, which
 * handles the acquisition names itself and returns false for any other name; those other names go
 * to the file-parameter table through FindParamField. Processing stops at the first bad pair, so
 * later pairs are never applied.
 */
#include "tools/zxtool_acquire.h"

#include <cstdlib>
#include <iostream>

#include "acquire/io_acquire.h"
#include "acquire/twain_params.h"
#include "image/ie_bitmap.h"
#include "io/image_io.h"
#include "platform/errors.h"
#include "tools/param_table.h"

namespace {

// The whole string must parse: strtod leaves end at the first unparsed character, so "300dpi"
// fails, and an empty string is rejected explicitly.
bool Number(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return !s.empty() && *end == '\0';
}

bool Flag(const std::string& s, bool& v) {
  // The comma operator assigns v and returns true in one statement; any other spelling, such as
  // "on" or "TRUE", is rejected.
  if (s == "1" || s == "true" || s == "yes") return v = true, true;
  if (s == "0" || s == "false" || s == "no") return v = false, true;
  return false;
}

// An acquisition parameter; false when name is not one, error set when its value is bad.
bool SetAcquisition(TIETWainParams& p, const std::string& name, const std::string& value, std::string& error) {
  double v = 0;
  bool b = false;
  if (name == "XResolution" || name == "YResolution" || name == "Resolution") {
    // For "Resolution" neither exclusion below matches, so X and Y both get v. A zero or negative
    // value still returns true, with error set, so the caller reports it instead of trying the
    // name as a file parameter.
    if (!Number(value, v) || v <= 0) return error = "bad value for " + name + ": " + value, true;
    if (name != "YResolution") p.XResolution().SetCurrentValue(v);
    if (name != "XResolution") p.YResolution().SetCurrentValue(v);
  } else if (name == "PixelType") {
    // Any text other than the three lowercase names maps to -1 and is reported.
    const int type = value == "bw" ? TWPT_BW : value == "gray" ? TWPT_GRAY : value == "rgb" ? TWPT_RGB : -1;
    if (type < 0) return error = "PixelType is bw, gray or rgb", true;
    p.PixelType().SetCurrentValue(type);
  } else if (name == "Threshold") {
    if (!Number(value, v)) return error = "bad value for Threshold: " + value, true;
    // A fractional threshold is truncated toward zero, e.g. 127.9 becomes 127; no range check is
    // made here.
    p.SetThreshold(static_cast<int>(v));
  } else if (name == "Feeder" || name == "Duplex" || name == "MemoryTransfer") {
    if (!Flag(value, b)) return error = name + " is 0 or 1", true;
    if (name == "Feeder") p.SetFeederEnabled(b);
    if (name == "Duplex") p.SetDuplexEnabled(b);
    if (name == "MemoryTransfer") p.SetMemoryTransfer(b);
  } else {
    return false;
  }
  return true;
}

}  // namespace

// EnsureSourceList fills the list before it is read; an empty list prints nothing and still
// returns 0.
int SourcesCommand() {
  ZIzaraRuDO io;
  TIETWainParams& p = TWainParams(io);
  p.EnsureSourceList();
  for (size_t i = 0; i < p.SourceList().size(); ++i) std::cout << p.SourceName(static_cast<int>(i)) << "\n";
  return 0;
}

int AcquireCommand(const std::string& out, const std::string& source,
                   const std::vector<std::pair<std::string, std::string>>& sets) {
  ZIzaraRuDO io;
  TIETWainParams& p = TWainParams(io);
  p.EnsureSourceList();
  if (p.SourceList().empty()) {
    std::cerr << "zxtool: no TWAIN source found\n";
    return 1;
  }
  // An empty source keeps the default selection; only a name that matches no source fails, with
  // status 2.
  if (!source.empty() && !p.SelectSourceByName(source)) {
    std::cerr << "zxtool: no source named " << source << "\n";
    return 2;
  }
  // The source's own dialog is turned off so the command runs without user interaction.
  p.SetShowSourceUI(false);
  for (const auto& [name, value] : sets) {
    std::string error;
    // True with an empty error means the value was applied; true with an error means the name was
    // an acquisition parameter but its value was bad.
    if (SetAcquisition(p, name, value, error)) {
      if (!error.empty()) {
        std::cerr << "zxtool: " << error << "\n";
        return 2;
      }
      continue;
    }
    const TParamField* f = FindParamField(name);
    // Names SetAcquisition did not claim are set on io.Params() before acquisition, so they are in
    // place when the file is saved.
    if (f == nullptr || !f->Set(io.Params(), value)) {
      std::cerr << "zxtool: unknown parameter or bad value " << name << "=" << value << "\n";
      return 2;
    }
  }
  if (!Acquire(io)) {
    std::cerr << "zxtool: no page was acquired\n";
    return 1;
  }
  // A filesystem error arrives as an exception (status 2); other write failures leave io aborting,
  // which is checked afterwards (status 1).
  try {
    io.SaveToFile(out);
  } catch (const EFileSystemError& e) {
    std::cerr << "zxtool: " << e.what() << "\n";
    return 2;
  }
  if (io.Aborting()) {
    std::cerr << "zxtool: cannot write " << out << "\n";
    return 1;
  }
  return 0;
}
