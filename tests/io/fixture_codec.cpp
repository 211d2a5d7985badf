/*
 * Implements the fixture format as built-in codec callbacks that can be swapped in and out. Read
 * checks the 11-byte header and puts width, height, DPI and an 8-bit, three-sample layout into the
 * parameters. Unless only parameters are wanted, it then allocates a 24-bit bitmap, reads it row
 * by row with progress and stops on abort, and reads an 8-bit alpha mask when the flag is set.
 * Write emits the same layout, and FixtureBytes builds encoded images for tests. FixtureCodecScope
 * installs both callbacks into each given slot for its lifetime and puts the saved codecs back
 * when destroyed. HoldReads and ReadsStarted let a test stall a read on a worker thread.
 */
#include "tests/io/fixture_codec.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/io_params.h"
#include "platform/stream.h"

// ReadsStarted goes up before the wait, so a test can tell that a read is already blocked on
// HoldReads.
std::atomic<bool> HoldReads{false};
std::atomic<int> ReadsStarted{0};

namespace {

// Little-endian: the bytes 0x2C, 0x01 give 300.
int Get16(const uint8_t* p) { return p[0] | (p[1] << 8); }

void Read(TIEReadArgs& a) {
  ++ReadsStarted;
  while (HoldReads.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  uint8_t h[11];
  if (a.Stream.Read(h, 11) != 11 || h[0] != 'B' || h[1] != 'M') return SetAborting(a.Progress, "bad fixture header");
  const int w = Get16(h + 2), ht = Get16(h + 4);
  a.Params.Width = w;
  a.Params.Height = ht;
  a.Params.DpiX = Get16(h + 6);
  a.Params.DpiY = Get16(h + 8);
  a.Params.BitsPerSample = 8;
  a.Params.SamplesPerPixel = 3;
  // A parameters-only read stops after the header and leaves the bitmap untouched.
  if (a.ParamsOnly) return;
  a.Bitmap.Allocate(w, ht, ibf24RGB);
  // Each row is one progress unit: 50 rows give 2 % per row.
  a.Progress.per = ht > 0 ? 100.0 / ht : 0;
  for (int y = 0; y < ht; ++y) {
    // Rows read before the short one stay in the bitmap.
    if (a.Stream.Read(a.Bitmap.ScanLine(y), 3 * w) != 3 * w) return SetAborting(a.Progress, "truncated fixture");
    ReportProgress(a.Progress, y + 1);
    if (Aborted(a.Progress)) return;
  }
  // Alpha bytes are read only when the flag is set and the caller supplied an alpha target.
  if (h[10] && a.Alpha != nullptr) {
    TIEMask& m = a.Alpha->Ensure();
    m.AllocateBits(w, ht, 8);
    for (int y = 0; y < ht; ++y)
      if (a.Stream.Read(m.ScanLine(y), w) != w) return SetAborting(a.Progress, "truncated fixture alpha");
  }
}

void Write(TIEWriteArgs& a) {
  TIEBitmap& b = a.Bitmap;
  const int w = b.Width(), ht = b.Height();
  // Width, height and DPI are written as their low 16 bits; the flag byte records whether an alpha
  // mask was passed.
  const uint8_t h[11] = {'B', 'M', uint8_t(w), uint8_t(w >> 8), uint8_t(ht), uint8_t(ht >> 8),
                         uint8_t(a.Params.DpiX), uint8_t(a.Params.DpiX >> 8), uint8_t(a.Params.DpiY),
                         uint8_t(a.Params.DpiY >> 8), uint8_t(a.Alpha != nullptr)};
  if (a.Stream.Write(h, 11) != 11) return SetAborting(a.Progress, "short write");
  for (int y = 0; y < ht; ++y)
    if (a.Stream.Write(b.ScanLine(y), 3 * w) != 3 * w) return SetAborting(a.Progress, "short write");
  if (a.Alpha != nullptr)
    for (int y = 0; y < ht; ++y) a.Stream.Write(a.Alpha->ScanLine(y), w);
}

}  // namespace

// The current codec of each slot is saved before the fixture replaces it, so the destructor can
// put it back.
FixtureCodecScope::FixtureCodecScope(std::vector<TIEFileType> types) {
  for (TIEFileType t : types) {
    saved_.emplace_back(t, IEBuiltinCodec(t));
    TIEBuiltinCodec c;
    c.Reader = &Read;
    c.Writer = &Write;
    IEInstallBuiltinCodec(t, c);
  }
}

FixtureCodecScope::~FixtureCodecScope() {
  for (auto& [t, c] : saved_) IEInstallBuiltinCodec(t, c);
}

// Pixel bytes wrap at 256; alpha at (x, y) is (x * 16 + y) & 255, for example 50 at (3, 2).
std::string FixtureBytes(int w, int h, int dpix, int dpiy, bool alpha) {
  std::string s = {'B', 'M', char(w), char(w >> 8), char(h), char(h >> 8), char(dpix), char(dpix >> 8),
                   char(dpiy), char(dpiy >> 8), char(alpha ? 1 : 0)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      s.push_back(char(x));
      s.push_back(char(y));
      s.push_back(char(x + y));
    }
  if (alpha)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) s.push_back(char((x * 16 + y) & 255));
  return s;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
