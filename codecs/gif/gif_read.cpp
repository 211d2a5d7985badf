// GIF reading: the block walk, the wanted image's parameters, and its pixels and mask.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "codecs/common/byte_reader.h"
#include "codecs/common/size_check.h"
#include "codecs/gif/gif_blocks.h"
#include "codecs/gif/gif_codec.h"
#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/builtin_codecs.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"
#include "platform/system_info.h"

namespace {

// A code stands for at most 4096 indices, and codes that long come only once the table has
// grown to 12-bit codes: n bytes of a frame's own image data fill at most n * 8 / 12 * 4096
// indices. Larger frames are refused before anything is allocated, however many bytes (of
// comments, say) follow in the file.
constexpr int64_t kMaxGifIndicesPerByte = 4096 * 8 / 12 + 1;

struct TControl {
  bool seen = false;
  uint8_t packed = 0;
  int delay = 0;
  uint8_t transparent = 0;
};

struct TGifRead {
  TByteReader& in;
  TStream& stream;
  TIEBitmap& bitmap;
  TIEAlphaSlot* alpha;  // null: no alpha wanted
  bool paramsOnly;
  TProgressRec& progress;
  TIOParamsVals& params;
  TGifTable global;
  TControl control;
  int counter = 0;
};

void ReadControl(TGifRead& r) {
  // One sub-block normally of 4 bytes; any other size is taken as far as it goes.
  const uint8_t n = r.in.U8();
  uint8_t d[4] = {};
  if (n > 0) {
    const size_t got = r.in.ReadSome(d, n < 4 ? n : 4);
    if (got == 4) {
      r.control.seen = true;
      r.control.packed = d[0];
      r.control.delay = GifGet16(d + 1);
      r.control.transparent = d[3];
    }
    if (n > 4) r.in.Skip(n - 4);
    SkipGifSubBlocks(r.in);
  }
}

void ReadComments(TGifRead& r) {
  uint8_t text[255];
  for (;;) {
    const uint8_t n = r.in.U8();
    if (!r.in.Ok() || n == 0) return;
    const size_t got = r.in.ReadSome(text, n);
    r.params.GifComments.emplace_back(reinterpret_cast<const char*>(text), strnlen(reinterpret_cast<const char*>(text), got));
    if (got < n) return;
  }
}

void ReadExtension(TGifRead& r) {
  const uint8_t label = r.in.U8();
  if (!r.in.Ok()) return;
  if (label == kGifControlLabel && r.counter == r.params.GifImageIndex)
    ReadControl(r);
  else if (label == kGifCommentLabel)
    ReadComments(r);
  else
    SkipGifSubBlocks(r.in);
}

// A file without any colour table: indices shown as grey levels.
void GreyTable(TGifTable& t) {
  t.count = 256;
  t.bits = 8;
  for (int i = 0; i < 256; ++i) t.entries[i] = CreateRGB(i, i, i);
}

// rows: the display rows the decoder reached; the others stay as allocated.
void StorePixels(TGifRead& r, const uint8_t* indices, int w, int h, int rows, const TGifTable& table,
                 bool transparent) {
  const bool bilevel = table.bits == 1 && table.entries[0] == CreateRGB(0, 0, 0) &&
                       table.entries[1] == CreateRGB(255, 255, 255);
  r.bitmap.Allocate(w, h, bilevel ? ibf1Bit : ibf24RGB);
  if (!r.bitmap.HasStorage()) return SetAborting(r.progress, "cannot allocate the GIF image");
  // Only a frame with a transparent index gets a mask: an opaque one costs no alpha plane.
  TIEMask* mask = nullptr;
  if (r.alpha != nullptr && transparent) {
    mask = &r.alpha->Ensure();
    mask->AllocateBits(w, h, 8);
    mask->Fill(255);
    if (!mask->HasBits()) return SetAborting(r.progress, "cannot allocate the GIF alpha mask");
  }
  const uint8_t clear = r.control.transparent;
  bool anyClear = false;
  for (int y = 0; y < rows; ++y) {
    const uint8_t* src = indices + static_cast<size_t>(y) * w;
    uint8_t* out = r.bitmap.ScanLine(y);
    if (bilevel) {
      std::memset(out, 0, static_cast<size_t>((w + 7) / 8));
      for (int x = 0; x < w; ++x)
        if (src[x] == 1) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    } else {
      for (int x = 0; x < w; ++x, out += 3) std::memcpy(out, &table.entries[src[x]], 3);
    }
    if (mask != nullptr && transparent) {
      uint8_t* m = mask->ScanLine(y);
      for (int x = 0; x < w; ++x)
        if (src[x] == clear) {
          m[x] = 0;
          anyClear = true;
        }
    }
  }
  if (anyClear) mask->SetAllMaximum(false);
}

// Decodes the wanted image; the descriptor and the local table have been read.
void ReadWantedImage(TGifRead& r, const uint8_t* d, const TGifTable& local) {
  ReportProgress(r.progress, 30);
  if (Aborted(r.progress)) return;
  TIOParamsVals& p = r.params;
  TGifTable table = (d[8] & 0x80) != 0 ? local : r.global;
  if (table.count == 0) GreyTable(table);
  const int w = GifGet16(d + 4), h = GifGet16(d + 6);
  const bool transparent = r.control.seen && (r.control.packed & 1) != 0;
  p.GifTransparentColor = table.entries[r.control.transparent];
  p.GifLeft = GifGet16(d);
  p.GifTop = GifGet16(d + 2);
  p.Width = w;
  p.Height = h;
  p.GifDelay = r.control.seen ? r.control.delay : 0;
  p.GifTransparent = transparent;
  p.GifInterlaced = (d[8] & 0x40) != 0;

  std::vector<uint8_t> indices;
  int64_t pixels = 0, stored = 0;
  if (!r.paramsOnly) {
    if (const char* why = ImageSizeProblem(w, h)) return SetAborting(r.progress, why);
    pixels = int64_t{w} * h;
    // The frame's own data, not the rest of the file: the code-size byte, then sub-blocks.
    const int64_t dataStart = r.in.Position();
    r.in.U8();
    const int64_t dataBytes = r.in.Ok() ? GifSubBlockBytes(r.in) : 0;
    r.in.SeekTo(dataStart);
    if (!InputJustifies(dataBytes, pixels, kMaxGifIndicesPerByte))
      return SetAborting(r.progress, "GIF image data too short for the frame size");
    const TGifLzwDecompressFunc decode = p.GifLzwDecompress != nullptr ? p.GifLzwDecompress : DefaultGifLzwDecompress;
    if (decode == nullptr) return SetAborting(r.progress, "no GIF LZW decoder installed");
    try {
      indices.assign(static_cast<size_t>(pixels), 0);
    } catch (const std::bad_alloc&) {
      return SetAborting(r.progress, "cannot allocate the GIF indices");
    }
    r.in.Sync();
    const int64_t before = r.stream.Position();
    stored = decode(r.stream, h, w, indices.data(), p.GifInterlaced);
    const int64_t after = r.stream.Position();
    if (after == before || !r.in.SeekTo(after)) return SetAborting(r.progress, "GIF LZW decoder consumed nothing");
    ReportProgress(r.progress, 70);
    if (Aborted(r.progress)) return;
  } else {
    r.in.U8();
    SkipGifSubBlocks(r.in);
  }
  p.BitsPerSample = table.bits;
  p.SetColorMap(table.entries, 1 << table.bits);
  if (r.paramsOnly) return;
  // Data that ends early or breaks off keeps the rows it reached (all of them when the rows
  // came interlaced), as the other readers keep what decoded, and the load is a failure.
  const bool whole = stored >= pixels;
  const int rows = whole || p.GifInterlaced ? h : static_cast<int>((std::max<int64_t>(stored, 0) + w - 1) / w);
  StorePixels(r, indices.data(), w, h, rows, table, transparent);
  if (!whole) SetAborting(r.progress, "GIF image data ends before the frame is complete");
}

// Answers false when the walk must end (the file is cut short in the descriptor or table).
bool ReadImage(TGifRead& r) {
  uint8_t d[kGifDescriptorBytes];
  if (!r.in.Read(d, sizeof d)) return false;
  TGifTable local;
  if ((d[8] & 0x80) != 0 && !ReadGifTable(r.in, d[8], local)) return false;
  if (r.counter == r.params.GifImageIndex) {
    ReadWantedImage(r, d, local);
  } else {
    r.in.U8();
    SkipGifSubBlocks(r.in);
  }
  ++r.counter;
  return true;
}

}  // namespace

void ReadGIF(TStream& stream, TIEBitmap& bitmap, int& imageCount, bool noAlpha, TIEAlphaSlot* alphaMask,
             bool paramsOnly, TProgressRec& progress, TIOParamsVals& params) {
  imageCount = 0;
  progress.per = 1;
  ReportProgress(progress, 0);
  if (Aborted(progress)) return;
  TByteReader in(stream);
  uint8_t h[kGifHeaderBytes];
  if (!in.Read(h, sizeof h) || std::memcmp(h, "GIF", 3) != 0) return SetAborting(progress, "not a GIF file");
  params.GifVersion.assign(reinterpret_cast<const char*>(h), 6);
  params.GifScreenWidth = GifGet16(h + 6);
  params.GifScreenHeight = GifGet16(h + 8);
  params.GifAspectRatio = h[12];
  params.DpiX = DefaultDpiX;
  params.DpiY = DefaultDpiY;
  params.SamplesPerPixel = 1;
  TGifRead r{in, stream, bitmap, noAlpha ? nullptr : alphaMask, paramsOnly, progress, params, {}, {}, 0};
  if ((h[10] & 0x80) != 0) {
    if (!ReadGifTable(in, h[10], r.global)) return SetAborting(progress, "GIF colour table cut short");
    params.GifBackground = r.global.entries[h[11]];
  }
  if (in.Remaining() <= 0) return SetAborting(progress, "nothing after the GIF header");

  bool walking = true;
  while (walking && !Aborted(progress)) {
    const uint8_t type = in.U8();
    if (!in.Ok()) break;
    switch (type) {
      case kGifExtension: ReadExtension(r); break;
      case kGifImage: walking = ReadImage(r); break;
      default: walking = false; break;  // the trailer, or a byte that starts no block
    }
  }
  params.GifImageCount = r.counter;
  imageCount = r.counter;
  // Asking for a frame the file does not have loads nothing, which is a failure.
  if (params.GifImageIndex < 0 || r.counter <= params.GifImageIndex)
    SetAborting(progress, "GIF image index outside the images of the file");
  if (!Aborted(progress)) ReportProgress(progress, 100);
}

void ReadGIF(const std::string& fileName, TIEBitmap& bitmap, int& imageCount, bool noAlpha, TIEAlphaSlot* alphaMask,
             TProgressRec& progress, TIOParamsVals& params) {
  imageCount = 0;
  try {
    TFileStream fs(fileName, fmOpenRead);
    ReadGIF(fs, bitmap, imageCount, noAlpha, alphaMask, false, progress, params);
  } catch (const std::exception&) {
    SetAborting(progress, "cannot open the GIF file");
  }
}
