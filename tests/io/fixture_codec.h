// A tiny raw image format that stands in for a built-in codec in the I/O framework's tests:
// "BM", width and height (16-bit little-endian), DPI x and y (16-bit), an alpha flag byte,
// then width * height BGR pixels (and as many alpha bytes when the flag is set).
#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "io/builtin_codecs.h"
#include "io/file_types.h"

class TStream;

// Installs the fixture into the given built-in slots for one test and restores them after.
class FixtureCodecScope {
 public:
  explicit FixtureCodecScope(std::vector<TIEFileType> types);
  ~FixtureCodecScope();

 private:
  std::vector<std::pair<TIEFileType, TIEBuiltinCodec>> saved_;
};

// Encoded fixture bytes of a w x h image whose pixel (x, y) is (x, y, x + y) as (b, g, r).
std::string FixtureBytes(int w, int h, int dpix = 72, int dpiy = 72, bool alpha = false);
void WriteFile(const std::string& path, const std::string& bytes);

// Set while a fixture read runs; a read waits while HoldReads is set (for background tests).
extern std::atomic<bool> HoldReads;
extern std::atomic<int> ReadsStarted;
