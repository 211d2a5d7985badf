/*
 * Builds gradient test images, runs them through WriteJPEG and ReadJPEG on in-memory streams, and
 * provides byte-level helpers for finding and building JPEG marker segments. A typical test fills
 * a bitmap with FillPattern, encodes it with EncodeJpeg (72 dpi is set before the caller's setup
 * runs), edits the bytes with FindMarker, AfterLeadingApp0 and Segment, then decodes into a
 * TJpegRun and compares pixels with MaxDifference. The remaining helpers run shell commands and
 * exchange pixels with external tools through PNM files. Those helpers reverse each pixel's three
 * bytes between the bitmap's order and the files' RGB order.
 */
#include "tests/codec_jpeg/jpeg_test_util.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/wait.h>

#include "codecs/jpeg/jpeg_codec.h"
#include "platform/stream.h"

void FillPattern(TIEBitmap& b, int w, int h) {
  // 24-bit format, so each pixel is three bytes and the p += 3 stride below matches the row
  // layout.
  b.Allocate(w, h, ibf24RGB);
  for (int y = 0; y < h; ++y) {
    uint8_t* p = b.ScanLine(y);
    for (int x = 0; x < w; ++x, p += 3) {
      // The first byte ramps 0..255 across the row and the second ramps down the column; max(1,
      // ...) avoids a division by zero for one-pixel widths or heights. With w = 5, x = 4 gives
      // 4*255/4 = 255.
      p[0] = static_cast<uint8_t>(x * 255 / std::max(1, w - 1));
      p[1] = static_cast<uint8_t>(y * 255 / std::max(1, h - 1));
      // Stays near 128 and shifts with the diagonal: x = 0, y = 8 gives 128 + (-8)/4 = 126.
      p[2] = static_cast<uint8_t>(128 + (x - y) / 4);
    }
  }
}

std::string EncodeJpeg(TIEBitmap& bitmap, const TParamsSetup& setup) {
  TJpegRun run;
  // Set before setup runs, so a test's own setup can override the density.
  run.params->DpiX = 72;
  run.params->DpiY = 72;
  if (setup) setup(*run.params);
  TMemoryStream ms;
  // The run is local, so the writer's aborting flag is not reported back; the result is exactly
  // the ms.Size() bytes the writer emitted.
  WriteJPEG(ms, bitmap, *run.params, run.progress);
  return std::string(reinterpret_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
}

std::string EncodePattern(int w, int h, const TParamsSetup& setup) {
  TIEBitmap b;
  FillPattern(b, w, h);
  return EncodeJpeg(b, setup);
}

void DecodeJpeg(const std::string& bytes, TJpegRun& run, bool paramsOnly, const TParamsSetup& setup) {
  // Setup runs before reading, so a test can preset reader options in run.params; the pixels,
  // parameters and abort flag all end up in run.
  if (setup) setup(*run.params);
  TMemoryViewStream s(bytes.data(), bytes.size());
  ReadJPEG(s, run.bitmap, *run.params, paramsOnly, run.progress);
}

size_t AfterLeadingApp0(const std::string& jpeg) {
  // Bytes 0-1 are SOI. When bytes 2-3 are FF E0, the big-endian length at 4-5 counts itself but
  // not the marker, so the segment ends at 4 + length; a 16-byte APP0 gives 20.
  if (jpeg.size() >= 6 && static_cast<uint8_t>(jpeg[2]) == 0xFF && static_cast<uint8_t>(jpeg[3]) == 0xE0)
    return 4 + (static_cast<uint8_t>(jpeg[4]) << 8 | static_cast<uint8_t>(jpeg[5]));
  return 2;
}

std::string Segment(uint8_t code, const std::string& payload) {
  // The length field counts its own two bytes plus the payload: payload "abc" yields FF code 00 05
  // a b c.
  const size_t len = payload.size() + 2;
  std::string s = {'\xFF', static_cast<char>(code), static_cast<char>(len >> 8), static_cast<char>(len & 0xFF)};
  return s + payload;
}

size_t FindMarker(const std::string& jpeg, uint8_t code, size_t from) {
  // A linear scan that stops one byte early so jpeg[i + 1] stays in range; it matches any FF-code
  // pair, wherever it occurs.
  for (size_t i = from; i + 1 < jpeg.size(); ++i)
    if (static_cast<uint8_t>(jpeg[i]) == 0xFF && static_cast<uint8_t>(jpeg[i + 1]) == code) return i;
  return std::string::npos;
}

int MaxDifference(TIEBitmap& a, TIEBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  int worst = 0;
  // Sized for three bytes per pixel, so both bitmaps must be 24-bit. The buffer lets a's row be
  // copied out before b's row is mapped.
  std::vector<uint8_t> row(static_cast<size_t>(a.Width()) * 3);
  for (int y = 0; y < a.Height(); ++y) {
    std::copy_n(a.ScanLine(y), row.size(), row.begin());  // mapped rows live until the next ScanLine
    const uint8_t* q = b.ScanLine(y);
    // The subtraction is done in int, so std::abs sees negative differences.
    for (size_t i = 0; i < row.size(); ++i) worst = std::max(worst, std::abs(row[i] - q[i]));
  }
  return worst;
}

int MaxDifferenceRGB(TIEBitmap& a, int w, int h, const std::vector<uint8_t>& rgb) {
  if (a.Width() != w || a.Height() != h || rgb.size() != static_cast<size_t>(w) * h * 3) return -1;
  int worst = 0;
  for (int y = 0; y < h; ++y) {
    const uint8_t* p = a.ScanLine(y);
    const uint8_t* q = rgb.data() + static_cast<size_t>(y) * w * 3;
    for (int x = 0; x < w; ++x, p += 3, q += 3)
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(p[c] - q[2 - c]));
  }
  return worst;
}

bool HaveTool(const std::string& name) { return RunCommand("command -v " + name + " >/dev/null 2>&1") == 0; }

int RunCommand(const std::string& command) {
  const int rc = std::system(command.c_str());
  // std::system returns a wait status. Only a normal exit yields an exit code; a signal or a
  // failure to start gives -1.
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // The extra parentheses keep this a constructor call rather than a function declaration; an
  // unreadable file gives an empty string.
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

bool ReadPnm(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb) {
  const std::string bytes = ReadBytes(path);
  std::istringstream in(bytes);
  std::string magic;
  int maxval = 0;
  in >> magic >> w >> h >> maxval;
  // Only maxval 255 is accepted, so every sample is exactly one byte.
  if ((magic != "P5" && magic != "P6") || w <= 0 || h <= 0 || maxval != 255) return false;
  // Consumes the single whitespace byte after maxval, so tellg points at the first sample.
  in.get();
  const size_t channels = magic == "P6" ? 3 : 1;
  const size_t start = static_cast<size_t>(in.tellg());
  const size_t n = static_cast<size_t>(w) * h * channels;
  // Refuses a truncated raster; w and h have already been written to the caller's variables by
  // then.
  if (bytes.size() < start + n) return false;
  rgb.resize(static_cast<size_t>(w) * h * 3);
  for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i)
    for (size_t c = 0; c < 3; ++c) rgb[i * 3 + c] = static_cast<uint8_t>(bytes[start + i * channels + (channels == 3 ? c : 0)]);
  return true;
}

void WritePpm(const std::string& path, TIEBitmap& b) {
  std::string out = "P6\n" + std::to_string(b.Width()) + " " + std::to_string(b.Height()) + "\n255\n";
  for (int y = 0; y < b.Height(); ++y) {
    const uint8_t* p = b.ScanLine(y);
    // Writes bytes 2, 1, 0 of each bitmap pixel to reverse them into RGB order; assumes a 24-bit
    // bitmap.
    for (int x = 0; x < b.Width(); ++x, p += 3) out += {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0])};
  }
  WriteBytes(path, out);
}
