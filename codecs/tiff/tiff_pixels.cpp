#include "codecs/tiff/tiff_pixels.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "codecs/common/size_check.h"
#include "codecs/tiff/tiff_directory.h"
#include "codecs/tiff/tiff_info.h"
#include "codecs/tiff/tiff_row_decode.h"
#include "codecs/tiff/tiff_store.h"
#include "codecs/tiff/tiff_ycbcr.h"
#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/codec_types.h"
#include "platform/stream.h"

namespace {

// A PackBits pair (2 bytes) yields at most 128 bytes.
constexpr int64_t kPackBitsRatio = 64;
// LZW codes of at least 9 bits stand for at most 4096 bytes.
constexpr int64_t kLzwRatio = 4096;

bool IsFax(int c) { return c >= 2 && c <= 4; }

// Reason a compression cannot be read, naming it, or null.
const char* TiffCompressionProblem(int c) {
  switch (c) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 32773: case 32946: return nullptr;
    case 34925: return "TIFF: LZMA compression is not supported";
    case 50000: case 34926: return "TIFF: ZSTD compression is not supported";
    case 50001: case 34927: return "TIFF: WebP compression is not supported";
    case 34676: case 34677: return "TIFF: LogLuv compression is not supported";
    case 34887: return "TIFF: LERC compression is not supported";
    case 34712: return "TIFF: JPEG 2000 compression is not supported";
    case 34661: return "TIFF: JBIG compression is not supported";
    default: return "TIFF: unknown compression";
  }
}

// Decoded bytes of `rows` rows `width` wide as stored (YCbCr data units hold a few rows each);
// INT64_MAX when it cannot be represented.
int64_t StoredBytes(const TIFFImageInfo& info, int64_t width, int64_t rows) {
  int64_t perRow = TiffRowBytes(width, info.SamplesPerPixel, info.BitsPerSample);
  if (info.YCbCrUnits() && info.YCbCrSubV > 0) {
    perRow = TYCbCrRows(info).UnitRowBytes(width);
    rows = (rows + info.YCbCrSubV - 1) / info.YCbCrSubV;
  }
  int64_t total = 0;
  return CheckedMul(perRow, rows, total) ? total : INT64_MAX;
}

// A blank CCITT row takes one bit whatever its width, so fax pages are bounded by a ratio that
// real pages stay under: a blank A4 page at 1200 dpi in G4 holds about 80,000 pixels a byte.
constexpr int64_t kFaxPixelsPerByte = 131072;

// Whether the data can hold `rows` rows of `width` pixels in the page's coding: CCITT pages by
// their coded strips; the others by the stream, so a truncated page still shows its first rows.
bool Justified(const TIFFImageInfo& info, int64_t coded, int64_t streamSize, int64_t width, int64_t rows) {
  if (IsFax(info.Compression)) {
    const int64_t available = coded;
    int64_t pixels = 0;
    // Every CCITT row takes at least one bit.
    return rows <= available * 8 + 8 && CheckedMul(width, rows, pixels) &&
           InputJustifies(available, (pixels + 7) / 8, kFaxPixelsPerByte / 8);
  }
  const int64_t needed = StoredBytes(info, width, rows);
  if (needed == INT64_MAX) return false;
  const int64_t ratio = info.Compression == 1 ? 1 : info.Compression == 32773 ? kPackBitsRatio : kLzwRatio;
  return InputJustifies(streamSize, needed, ratio);
}

// The coded bytes the page's strips or tiles hold within the stream.
int64_t CodedBytes(const TIFFImageInfo& info, int64_t base, int64_t streamSize) {
  const bool tiles = info.Tiled() && !info.TileOffsets.empty();
  const auto& offsets = tiles ? info.TileOffsets : info.StripOffsets;
  const auto& counts = tiles ? info.TileByteCounts : info.StripByteCounts;
  int64_t total = 0;
  for (size_t i = 0; i < offsets.size(); ++i) {
    if (offsets[i] >= static_cast<uint64_t>(streamSize)) continue;
    const int64_t at = base + static_cast<int64_t>(offsets[i]);
    if (at < 0 || at >= streamSize) continue;
    const int64_t rest = streamSize - at;
    total += i < counts.size() && counts[i] != 0 ? static_cast<int64_t>(std::min<uint64_t>(counts[i], rest)) : rest;
  }
  return total;
}

// The most coded bytes `rows` rows can use: raw rows exactly; PackBits one header per 128
// bytes; LZW codes of up to 12 bits per byte; CCITT at most 13 bits per pixel (a code per pixel).
int64_t MaxBlockBytes(const TIFFImageInfo& info, int64_t width, int64_t rows) {
  int64_t total = 0;
  if (IsFax(info.Compression)) return CheckedMul(width * 2 + 64, rows, total) ? total : INT64_MAX;
  const int64_t raw = StoredBytes(info, width, rows);
  if (info.Compression == 1 || raw == INT64_MAX) return raw;
  return CheckedMul(raw, 2, total) && total < INT64_MAX - 64 * rows ? total + 64 * rows : INT64_MAX;
}

uint8_t Reverse(uint8_t b) {
  b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

class TDecoder {
 public:
  explicit TDecoder(TTiffPixelJob& job) : job_(job), info_(job.Info), size_(job.Stream.Size()), store_(job.Info) {}

  void Run();

 private:
  // Reads block i (offset, byte count or the rest of the stream, at most what `rows` rows of
  // `width` pixels can take in the page's coding) into buf.
  void ReadBlock(const std::vector<uint64_t>& offsets, const std::vector<uint64_t>& counts, size_t i,
                 int64_t width, int64_t rows, std::vector<uint8_t>& buf, int64_t& bytes);
  bool StoreRow(const uint8_t* src, int64_t y, int64_t x, int64_t count);
  bool Fail(const char* why) {
    SetAborting(job_.Progress, why);
    return false;
  }
  bool RowDone();
  // Decodes `rows` rows of a strip or tile `width` wide, storing `visible` pixels of each at
  // column x from row top; false when it failed or was stopped.
  bool BlockRows(TTiffRowState& st, int64_t width, int64_t rows, int64_t top, int64_t x, int64_t visible,
                 const char* failure);
  void Strips();
  // One strip or tile of every plane (block first + p * stride of plane p), interleaved.
  bool PlanarBlock(const std::vector<uint64_t>& offsets, const std::vector<uint64_t>& counts, size_t first,
                   size_t stride, int64_t width, int64_t rows, int64_t top, int64_t x, int64_t visible);
  void PlanarStrips();
  void Tiles();

  TTiffPixelJob& job_;
  const TIFFImageInfo& info_;
  int64_t size_;
  TTiffRowStore store_;
  std::vector<uint8_t> rgb_;  // rows converted from YCbCr data units
  int64_t rowsDone_ = 0;
};

void TDecoder::ReadBlock(const std::vector<uint64_t>& offsets, const std::vector<uint64_t>& counts, size_t i,
                         int64_t width, int64_t rows, std::vector<uint8_t>& buf, int64_t& bytes) {
  const int64_t at = offsets[i] < static_cast<uint64_t>(size_) ? job_.Base + static_cast<int64_t>(offsets[i]) : -1;
  bytes = 0;
  if (at >= 0 && at < size_) {
    const int64_t rest = size_ - at;
    const int64_t want =
        i < counts.size() && counts[i] != 0 ? static_cast<int64_t>(std::min<uint64_t>(counts[i], rest)) : rest;
    // Many strips that all run to the end of the stream must not make the reads quadratic.
    bytes = std::min(want, MaxBlockBytes(info_, width, rows));
  }
  // Zero padding lets the CCITT bit window look a few bytes ahead without bounds checks.
  buf.assign(static_cast<size_t>(bytes) + 4, 0);
  if (bytes > 0 && !TiffReadAt(job_.Stream, at, buf.data(), bytes)) bytes = 0;
  // FillOrder 2 data hold each byte's bits least significant first, whatever the coding.
  if (info_.FillOrder == 2)
    for (int64_t k = 0; k < bytes; ++k) buf[static_cast<size_t>(k)] = Reverse(buf[static_cast<size_t>(k)]);
}

bool TDecoder::StoreRow(const uint8_t* src, int64_t y, int64_t x, int64_t count) {
  TTiffStoreTarget t;
  t.Row = job_.Bitmap.ScanLine(static_cast<int>(y));
  t.Mask = job_.Mask != nullptr ? job_.Mask->ScanLine(static_cast<int>(y)) : nullptr;
  t.X = x;
  t.Count = count;
  store_.Store(src, t);
  return true;
}

bool TDecoder::RowDone() {
  ++rowsDone_;
  job_.Progress.val = static_cast<int32_t>(std::min<int64_t>(rowsDone_, INT32_MAX));
  ReportProgress(job_.Progress, static_cast<int>(std::min<int64_t>(rowsDone_, INT32_MAX)));
  return !Aborted(job_.Progress);
}

bool TDecoder::BlockRows(TTiffRowState& st, int64_t width, int64_t rows, int64_t top, int64_t x, int64_t visible,
                         const char* failure) {
  const int s = info_.SamplesPerPixel;
  if (info_.YCbCrUnits()) {
    const TYCbCrRows ycc(info_);
    const int v = ycc.UnitHeight();
    const int64_t unitRow = ycc.UnitRowBytes(width);
    for (int64_t r = 0; r < rows; r += v) {
      const uint8_t* units = DecodeTIFFRow(st, unitRow, width, s, info_);
      if (units == nullptr) return Fail(failure);
      ycc.ToRgb(units, width, rgb_);
      for (int64_t k = 0; k < v && r + k < rows; ++k) {
        StoreRow(rgb_.data() + k * width * 3, top + r + k, x, visible);
        if (!RowDone()) return false;
      }
    }
    return true;
  }
  const int64_t rowBytes = TiffRowBytes(width, s, info_.BitsPerSample);
  for (int64_t r = 0; r < rows; ++r) {
    const uint8_t* row = DecodeTIFFRow(st, rowBytes, width, s, info_);
    if (row == nullptr) return Fail(failure);
    StoreRow(row, top + r, x, visible);
    if (!RowDone()) return false;
  }
  return true;
}

void TDecoder::Strips() {
  const int64_t w = info_.ImageWidth, h = info_.ImageLength, rps = info_.RowsPerStrip;
  std::vector<uint8_t> buf;
  TTiffRowState st;
  for (size_t i = 0; i < info_.StripOffsets.size(); ++i) {
    const int64_t first = static_cast<int64_t>(i) * rps;
    if (first >= h) break;
    const int64_t rows = std::min(rps, h - first);
    int64_t bytes;
    ReadBlock(info_.StripOffsets, info_.StripByteCounts, i, w, rows, buf, bytes);
    st.Begin(buf.data(), bytes, w, rows, info_);
    const bool ok = BlockRows(st, w, rows, first, 0, w, "TIFF: strip data end early or cannot be decoded");
    st.End(info_);
    if (!ok) return;
  }
}

bool TDecoder::PlanarBlock(const std::vector<uint64_t>& offsets, const std::vector<uint64_t>& counts, size_t first,
                           size_t stride, int64_t width, int64_t rows, int64_t top, int64_t x, int64_t visible) {
  const int s = info_.SamplesPerPixel, bits = info_.BitsPerSample;
  const int64_t planeBytes = TiffRowBytes(width, 1, bits);
  std::vector<std::vector<uint8_t>> bufs(static_cast<size_t>(s));
  std::vector<TTiffRowState> st(static_cast<size_t>(s));
  // The planes' samples interleaved into one row as a contiguous page stores them.
  std::vector<uint8_t> row(static_cast<size_t>(TiffRowBytes(width, s, bits)) + 1);
  auto fail = [&](const char* why) {
    for (auto& p : st) p.End(info_);
    return why != nullptr ? Fail(why) : false;
  };
  for (int p = 0; p < s; ++p) {
    const size_t index = first + static_cast<size_t>(p) * stride;
    if (index >= offsets.size()) return fail("TIFF: a plane's strips or tiles are missing");
    int64_t bytes;
    ReadBlock(offsets, counts, index, width, rows, bufs[static_cast<size_t>(p)], bytes);
    st[static_cast<size_t>(p)].Begin(bufs[static_cast<size_t>(p)].data(), bytes, width, rows, info_);
  }
  for (int64_t r = 0; r < rows; ++r) {
    for (int p = 0; p < s; ++p) {
      const uint8_t* plane = DecodeTIFFRow(st[static_cast<size_t>(p)], planeBytes, width, 1, info_);
      if (plane == nullptr) return fail("TIFF: plane data end early or cannot be decoded");
      if (bits % 8 == 0) {
        const int n = bits / 8;
        for (int64_t i = 0; i < width; ++i) std::memcpy(&row[static_cast<size_t>((i * s + p) * n)], plane + i * n, n);
      } else {
        for (int64_t i = 0; i < width; ++i) IECopyBits(plane, i * bits, row.data(), (i * s + p) * bits, bits);
      }
    }
    StoreRow(row.data(), top + r, x, visible);
    if (!RowDone()) return fail(nullptr);
  }
  for (auto& p : st) p.End(info_);
  return true;
}

void TDecoder::PlanarStrips() {
  const int64_t w = info_.ImageWidth, h = info_.ImageLength, rps = info_.RowsPerStrip;
  const size_t groups = info_.StripOffsets.size() / static_cast<size_t>(info_.SamplesPerPixel);
  for (size_t i = 0; i < groups; ++i) {
    const int64_t first = static_cast<int64_t>(i) * rps;
    if (first >= h) break;
    if (!PlanarBlock(info_.StripOffsets, info_.StripByteCounts, i, groups, w, std::min(rps, h - first), first, 0, w))
      return;
  }
}

void TDecoder::Tiles() {
  const bool own = !info_.TileOffsets.empty();
  const std::vector<uint64_t>& offsets = own ? info_.TileOffsets : info_.StripOffsets;
  const std::vector<uint64_t>& counts = own ? info_.TileByteCounts : info_.StripByteCounts;
  const int64_t w = info_.ImageWidth, h = info_.ImageLength, tw = info_.TileWidth, th = info_.TileLength;
  const int64_t across = (w + tw - 1) / tw;
  const int64_t down = (h + th - 1) / th;
  const bool planar = info_.PlanarConfiguration == 2 && info_.SamplesPerPixel > 1;
  std::vector<uint8_t> buf;
  TTiffRowState st;
  for (size_t i = 0; i < offsets.size() && static_cast<int64_t>(i) < across * down; ++i) {
    const int64_t col = static_cast<int64_t>(i) % across * tw;
    const int64_t top = static_cast<int64_t>(i) / across * th;
    const int64_t rows = std::min(th, h - top);
    if (planar) {
      if (!PlanarBlock(offsets, counts, i, static_cast<size_t>(across * down), tw, rows, top, col, std::min(tw, w - col)))
        return;
      continue;
    }
    int64_t bytes;
    ReadBlock(offsets, counts, i, tw, rows, buf, bytes);
    st.Begin(buf.data(), bytes, tw, th, info_);
    const bool ok = BlockRows(st, tw, rows, top, col, std::min(tw, w - col), "TIFF: tile data end early or cannot be decoded");
    st.End(info_);
    if (!ok) return;
  }
}

void TDecoder::Run() {
  if (const char* why = TiffPixelProblem(info_, job_.Base, size_)) {
    Fail(why);
    return;
  }
  const int64_t w = info_.ImageWidth, h = info_.ImageLength;
  const TIEBitmapFormat format = store_.Layout() == tlBilevel ? ibf1Bit : ibf24RGB;
  job_.Bitmap.Allocate(static_cast<int>(w), static_cast<int>(h), format);
  if (!job_.Bitmap.HasStorage()) {
    Fail("no memory for the image");
    return;
  }
  for (int64_t y = 0; y < h; ++y) std::memset(job_.Bitmap.ScanLine(static_cast<int>(y)), 0, static_cast<size_t>(job_.Bitmap.RowLen()));
  // Alpha only where the layout carries it.
  if (TiffAlphaSample(info_) < 0) job_.Mask = nullptr;
  if (job_.Mask != nullptr) job_.Mask->SetAllMaximum(false);
  job_.Progress.per = 100.0 / static_cast<double>(h);
  if (info_.Tiled()) Tiles();
  else if (info_.PlanarConfiguration == 2 && info_.SamplesPerPixel > 1) PlanarStrips();
  else Strips();
}

}  // namespace

const char* TiffPixelProblem(const TIFFImageInfo& info, int64_t base, int64_t streamSize) {
  const int64_t coded = CodedBytes(info, base, streamSize);
  const int64_t w = info.ImageWidth, h = info.ImageLength;
  if (w <= 0 || h <= 0) return "TIFF: image has no size";
  if (const char* why = ImageSizeProblem(w, h)) return why;
  if (const char* why = TiffLayoutProblem(info)) return why;
  if (const char* why = TiffCompressionProblem(info.Compression)) return why;
  if (const char* why = TiffPredictorProblem(info)) return why;
  const int c = info.Compression;
  if (IsFax(c) && TiffLayoutOf(info) != tlBilevel) return "TIFF: CCITT compression of a page that is not bilevel";
  if (c == 6 && info.HasJPEGQTables) return "TIFF: old-style JPEG with tables apart from its strips is not supported";
  if ((c == 6 || c == 7) && (info.BitsPerSample != 8 || info.SampleFormat != 1))
    return "TIFF: JPEG pages of other than 8-bit samples are not supported";
  if (info.Tiled()) {
    if (info.TileWidth <= 0 || info.TileLength <= 0 || !ImageSizeAllowed(info.TileWidth, info.TileLength))
      return "TIFF: bad tile size";
    if (info.TileOffsets.empty() && info.StripOffsets.empty()) return "TIFF: no tile offsets";
    if (!Justified(info, coded, streamSize, info.TileWidth, info.TileLength)) return "TIFF: tile larger than the file can hold";
  } else {
    if (info.StripOffsets.empty()) return "TIFF: no strip offsets";
  }
  if (!Justified(info, coded, streamSize, w, h)) return "TIFF: image larger than the file can hold";
  return nullptr;
}

void DecodeTiffPixels(TTiffPixelJob& job) {
  TDecoder d(job);
  d.Run();
}
