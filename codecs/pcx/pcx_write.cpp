// PCX writing: 1-bit, 4-bit and 8-bit single-plane images and 24-bit images in three planes.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "codecs/common/byte_reader.h"
#include "codecs/common/working_bitmap.h"
#include "codecs/pcx/pcx_codec.h"
#include "codecs/pcx/pcx_rle.h"
#include "codecs/quantize/quantizer.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"

namespace {

void Put16(uint8_t* p, int v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// The written depth. Depths without a PCX layout of their own go to the nearest larger one.
int DepthFor(const TIOParamsVals& params) {
  if (params.BitsPerSample == 1) return 1;
  const int d = params.BitsPerSample * params.SamplesPerPixel;
  if (d <= 4) return 4;
  if (d <= 8) return 8;
  return 24;
}

void PutPalette(uint8_t* dst, const TIERGB* pal, int count) {
  for (int i = 0; i < count; ++i) {
    dst[3 * i] = pal[i].r;
    dst[3 * i + 1] = pal[i].g;
    dst[3 * i + 2] = pal[i].b;
  }
}

class TPlaneWriter {
 public:
  // Raw lines are padded with zeros to bytes per line; encoded lines carry only n bytes, and the
  // pad byte PcxEncodeLine adds for odd n makes them decode to the even bytes per line used here.
  TPlaneWriter(TByteWriter& out, bool rle, size_t bytesPerLine) : out_(out), rle_(rle), bpl_(bytesPerLine) {}
  // Writes one plane line of n data bytes (n <= bytes per line).
  void Line(const uint8_t* data, size_t n) {
    if (rle_) {
      packed_.clear();
      PcxEncodeLine(data, n, packed_);
      out_.Write(packed_.data(), packed_.size());
    } else {
      out_.Write(data, n);
      for (size_t i = n; i < bpl_; ++i) out_.U8(0);
    }
  }

 private:
  TByteWriter& out_;
  bool rle_;
  size_t bpl_;
  std::vector<uint8_t> packed_;
};

}  // namespace

void WritePCX(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  if (!bitmap.HasStorage() || bitmap.Width() <= 0 || bitmap.Height() <= 0)
    return SetAborting(progress, "no image to write");
  const int w = bitmap.Width(), h = bitmap.Height();
  // Sizes are stored as 16-bit last coordinates, w - 1 and h - 1, so 65536 is the largest side.
  if (w > 65536 || h > 65536) return SetAborting(progress, "image too large for PCX");
  const int d = DepthFor(params);
  const bool rle = params.PcxCompression == ioPcxRLE;

  std::unique_ptr<TIEBitmap> holder;
  TIERGB two[2] = {CreateRGB(0, 0, 0), CreateRGB(255, 255, 255)};
  bool reduced = false;
  // Depth 1 works from a one-bit bitmap and every other depth from 24-bit RGB; holder stays in
  // scope for as long as work is used.
  TIEBitmap& work = d == 1 ? OneBitWorking(bitmap, holder, two, reduced) : Rgb24Working(bitmap, holder);
  if (!work.HasStorage()) return SetAborting(progress, "cannot convert the image for PCX");

  TIERGB palette[256] = {};
  std::unique_ptr<TIEQuantizer> quantizer;
  // 4 and 8 bits are quantized to 16 or 256 colours, which also fills palette for the header or
  // the trailer.
  if (d == 4 || d == 8) quantizer = std::make_unique<TIEQuantizer>(work, d == 4 ? 16 : 256, palette);

  size_t dataBytes = 0;  // bytes of pixels in one plane line
  uint8_t bits = 8, planes = 1;
  switch (d) {
    case 1: dataBytes = (w + 7) / 8, bits = 1; break;
    case 4: dataBytes = (w + 1) / 2, bits = 4; break;
    case 8: dataBytes = w; break;
    default: dataBytes = w, planes = 3; break;
  }
  // Line length rounded up to even: width 13 at 4 bits needs 7 data bytes and gets 8.
  const size_t bpl = (dataBytes + 1) & ~size_t{1};
  // The bytes-per-line field is 16 bits, so an 8-bit or 24-bit image 65536 wide is refused.
  if (bpl > 65535) return SetAborting(progress, "image too wide for PCX");

  uint8_t hdr[128] = {};
  hdr[0] = 10;
  hdr[1] = static_cast<uint8_t>(params.PcxVersion);
  hdr[2] = rle ? 1 : 0;
  hdr[3] = bits;
  Put16(hdr + 8, w - 1);
  Put16(hdr + 10, h - 1);
  Put16(hdr + 12, params.DpiX);
  Put16(hdr + 14, params.DpiY);
  // Without a two-colour reduction the bits mean black and white, so the header says so.
  if (d == 1) PutPalette(hdr + 16, two, 2);
  if (d == 4) PutPalette(hdr + 16, palette, 16);
  hdr[65] = planes;
  Put16(hdr + 66, static_cast<int>(bpl));
  Put16(hdr + 68, d == 24 ? 0 : 1);

  TByteWriter out(stream);
  out.Write(hdr, sizeof(hdr));
  TPlaneWriter lines(out, rle, bpl);
  std::vector<uint8_t> plane(static_cast<size_t>(planes) * bpl, 0);
  std::vector<uint8_t> indices(d == 4 ? static_cast<size_t>(w) : 0);
  progress.per = 100.0 / h;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = work.ScanLine(y);
    switch (d) {
      case 1: lines.Line(row, dataBytes); break;
      case 4:
        quantizer->IndexRow(row, w, indices.data());
        // Cleared each row because nibbles are OR-ed in; the even pixel goes high, so indices 3
        // and 10 make 0x3A.
        std::fill(plane.begin(), plane.end(), 0);
        for (int x = 0; x < w; ++x) plane[x >> 1] |= static_cast<uint8_t>(indices[x] << (x & 1 ? 0 : 4));
        lines.Line(plane.data(), dataBytes);
        break;
      case 8:
        quantizer->IndexRow(row, w, plane.data());
        lines.Line(plane.data(), dataBytes);
        break;
      default: {
        uint8_t* r = plane.data();
        uint8_t* g = r + bpl;
        uint8_t* b = g + bpl;
        // Working rows are blue, green, red; they are split into red, green and blue plane lines,
        // written in that order as the reader expects.
        for (int x = 0; x < w; ++x, row += 3) {
          b[x] = row[0];
          g[x] = row[1];
          r[x] = row[2];
        }
        lines.Line(r, dataBytes);
        lines.Line(g, dataBytes);
        lines.Line(b, dataBytes);
        break;
      }
    }
    ReportProgress(progress, y + 1);
    // Write failures and an abort requested through progress are both checked after every row.
    if (!out.Ok()) return SetAborting(progress, "short write");
    if (Aborted(progress)) return;
  }
  // The 256-colour palette follows the image after a byte of 12, ending the file where the reader
  // looks for it.
  if (d == 8) {
    uint8_t tail[1 + 768];
    tail[0] = 12;
    PutPalette(tail + 1, palette, 256);
    out.Write(tail, sizeof(tail));
  }
  // Buffered bytes that cannot be written still mark the write as failed.
  if (!out.Flush()) SetAborting(progress, "short write");
}
