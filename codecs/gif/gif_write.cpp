// GIF writing: one image, a global table of 2^b entries, a graphic control extension and a
// comment extension.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "codecs/common/byte_reader.h"
#include "codecs/common/working_bitmap.h"
#include "codecs/gif/gif_codec.h"
#include "codecs/quantize/quantizer.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/replace_file_stream.h"
#include "platform/stream.h"

namespace {

// Holds the colours written as the global table and the means of mapping colours to its indices.
// bits runs from 1 to 8 and gives 1 << bits entries.
struct TGifPalette {
  TIERGB table[256] = {};
  int bits = 1;
  std::unique_ptr<TIEQuantizer> quantizer;  // b > 1

  // The table index for a colour: the quantizer's, or the nearest of black and white.
  int IndexOf(const TIERGB& c) const {
    if (quantizer) return quantizer->Index(c);
    // Sum of channel differences, with ties going to 0. Mid grey (128,128,128) is 381 from white
    // and 384 from black, so it maps to 1.
    auto dist = [&](const TIERGB& e) { return std::abs(c.r - e.r) + std::abs(c.g - e.g) + std::abs(c.b - e.b); };
    return dist(table[1]) < dist(table[0]) ? 1 : 0;
  }
};

// Display-order indices of the bitmap, and its table.
bool MakeIndices(TIEBitmap& bitmap, TGifPalette& pal, std::vector<uint8_t>& indices) {
  std::unique_ptr<TIEBitmap> holder;
  const int w = bitmap.Width(), h = bitmap.Height();
  indices.assign(static_cast<size_t>(w) * h, 0);
  // One bit: the table is black then white, and each set bit of the one-bit working bitmap, read
  // MSB first, becomes index 1.
  if (pal.bits == 1) {
    TIERGB two[2];
    bool reduced = false;
    TIEBitmap& work = OneBitWorking(bitmap, holder, two, reduced);
    if (!work.HasStorage()) return false;
    pal.table[0] = CreateRGB(0, 0, 0);
    pal.table[1] = CreateRGB(255, 255, 255);
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = work.ScanLine(y);
      uint8_t* out = indices.data() + static_cast<size_t>(y) * w;
      for (int x = 0; x < w; ++x) out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    return true;
  }
  // More bits: the quantizer is kept in pal so that IndexOf can use it later for the background
  // and transparent colours. Here it maps each row of the 24-bit working bitmap to indices.
  TIEBitmap& work = Rgb24Working(bitmap, holder);
  if (!work.HasStorage()) return false;
  pal.quantizer = std::make_unique<TIEQuantizer>(work, 1 << pal.bits, pal.table);
  for (int y = 0; y < h; ++y)
    pal.quantizer->IndexRow(work.ScanLine(y), w, indices.data() + static_cast<size_t>(y) * w);
  return true;
}

void WriteHeader(TByteWriter& out, const TIOParamsVals& p, const TGifPalette& pal, int w, int h) {
  // A stored version shorter than six characters falls back to GIF89a.
  std::string version = p.GifVersion.size() >= 6 ? p.GifVersion.substr(0, 6) : std::string("GIF89a");
  out.Write(version.data(), 6);
  // The logical screen takes the image size, since a single image is written at GifLeft, GifTop.
  out.U16LE(static_cast<uint16_t>(w));
  out.U16LE(static_cast<uint16_t>(h));
  const int b1 = pal.bits - 1;
  // Global table flag, colour resolution and table size all come from bits - 1: 8 bits give 0xF7
  // and 1 bit gives 0x80.
  out.U8(static_cast<uint8_t>(0x80 | b1 << 4 | b1));
  out.U8(static_cast<uint8_t>(pal.IndexOf(p.GifBackground)));
  out.U8(0);
  for (int i = 0; i < (1 << pal.bits); ++i) {
    out.U8(pal.table[i].r);
    out.U8(pal.table[i].g);
    out.U8(pal.table[i].b);
  }
  // Graphic control extension. The 8 puts 2 in the disposal field and bit 0 marks the transparent
  // index. Then comes the delay, low byte first, and a zero terminator.
  const uint8_t control[] = {0x21, 0xF9, 0x04, static_cast<uint8_t>(8 | (p.GifTransparent ? 1 : 0)),
                             static_cast<uint8_t>(p.GifDelay & 0xFF), static_cast<uint8_t>((p.GifDelay >> 8) & 0xFF),
                             static_cast<uint8_t>(pal.IndexOf(p.GifTransparentColor)), 0x00};
  out.Write(control, sizeof control);
  out.U8(0x2C);
  out.U16LE(static_cast<uint16_t>(p.GifLeft));
  out.U16LE(static_cast<uint16_t>(p.GifTop));
  out.U16LE(static_cast<uint16_t>(w));
  out.U16LE(static_cast<uint16_t>(h));
  out.U8(p.GifInterlaced ? 0x40 : 0);
}

void WriteComments(TByteWriter& out, const TIOParamsVals& p) {
  // The comment extension is written even when there are no comments, as an empty one.
  out.U8(0x21);
  out.U8(0xFE);
  for (const std::string& line : p.GifComments) {
    const size_t n = line.size() % 256;
    // A zero length byte would end the extension and turn the rest into stray blocks.
    if (n == 0) continue;
    out.U8(static_cast<uint8_t>(n));
    out.Write(line.data(), n);
  }
  // Block terminator, then the GIF trailer.
  out.U8(0x00);
  out.U8(0x3B);
}

}  // namespace

void WriteGIF(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  progress.per = 1;
  ReportProgress(progress, 0);
  if (Aborted(progress)) return;
  const int w = bitmap.Width(), h = bitmap.Height();
  if (!bitmap.HasStorage() || w < 1 || h < 1) return SetAborting(progress, "no image to write");
  // The header stores each side in 16 bits.
  if (w > 0xFFFF || h > 0xFFFF) return SetAborting(progress, "image too large for GIF");
  TGifPalette pal;
  // BitsPerSample outside 1..8 is clamped: 24 writes 8-bit indices and 0 writes 1-bit indices.
  pal.bits = std::clamp<int>(params.BitsPerSample, 1, 8);
  std::vector<uint8_t> indices;
  bool made = false;
  try {
    // An allocation failure while converting or indexing ends in the abort below.
    made = MakeIndices(bitmap, pal, indices);
  } catch (const std::bad_alloc&) {
  }
  if (!made) return SetAborting(progress, "cannot convert the image for GIF");
  ReportProgress(progress, 30);
  if (Aborted(progress)) return;

  TByteWriter out(stream);
  WriteHeader(out, params, pal, w, h);
  // The header must be in the stream before the encoder writes the pixel data after it.
  if (!out.Flush()) return SetAborting(progress, "cannot write the GIF file");
  ReportProgress(progress, 70);
  if (Aborted(progress)) return;
  const TGifLzwCompressFunc encode = params.GifLzwCompress != nullptr ? params.GifLzwCompress : DefaultGifLzwCompress;
  if (encode == nullptr) return SetAborting(progress, "no GIF LZW encoder installed");
  encode(stream, h, w, pal.bits, indices.data(), params.GifInterlaced);
  // The encoder writes to the stream directly, so the trailing blocks use a new writer that starts
  // where the encoder stopped.
  TByteWriter tail(stream);
  WriteComments(tail, params);
  if (!tail.Flush()) return SetAborting(progress, "cannot write the GIF file");
  ReportProgress(progress, 100);
}

void WriteGIF(const std::string& fileName, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  try {
    TReplaceFileStream fs(fileName);
    WriteGIF(fs, bitmap, params, progress);
    if (!Aborted(progress)) fs.Commit();  // a failed write leaves no partial file
  } catch (const std::exception&) {
    SetAborting(progress, "cannot create the GIF file");
  }
}
