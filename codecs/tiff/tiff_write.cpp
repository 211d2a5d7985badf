/*
 * Writes one bitmap as a single-strip, classic little-endian TIFF page, either as a new file at
 * the stream's position or appended to an existing file and linked into its directory chain at a
 * chosen index. WriteTIFF reduces the bitmap to a 1-bit or 24-bit working copy, Normalise and
 * MakePlan settle layout, depth and compression, and PackRow turns each 24-bit row into the page's
 * samples, which are compressed and written row by row. Directory entries collect in TEntries
 * while data is written, values over four bytes going straight to the stream. The sorted directory
 * comes last, and then the header or the chosen link is patched to point at it.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "codecs/common/working_bitmap.h"
#include "codecs/quantize/quantizer.h"
#include "codecs/tiff/tiff_codec.h"
#include "codecs/tiff/tiff_deflate.h"
#include "codecs/tiff/tiff_color.h"
#include "codecs/tiff/tiff_directory.h"
#include "codecs/tiff/tiff_fax_encode.h"
#include "codecs/tiff/tiff_packbits.h"
#include "codecs/tiff/tiff_tags.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"

namespace {

// lyBilevelWhiteIsZero is the 1-bit layout for the fax compressions, written with photometric 0.
enum TLayout { lyGrey, lyPalette, lyCMYK, lyLab, lyRGB, lyBilevelWhiteIsZero };

// One 12-byte directory entry; Value holds the value itself when it fits in four bytes, else its
// offset, little-endian either way.
struct TEntry {
  uint16_t Tag, Type;
  uint32_t Count;
  uint8_t Value[4];
};

// Writes bytes at the stream's end, remembering a short write.
class TOut {
 public:
  // Offsets are counted from base, where the header sits, since directory offsets are relative to
  // the file's start.
  TOut(TStream& s, int64_t base) : s_(s), base_(base) {}
  int64_t Pos() { return s_.Position(); }
  uint32_t Offset() { return static_cast<uint32_t>(Pos() - base_); }
  void Write(const void* p, size_t n) {
    // A short write clears ok_ for good while later writes still go ahead, so callers check Ok at
    // the end.
    if (n > 0 && s_.Write(p, static_cast<int64_t>(n)) != static_cast<int64_t>(n)) ok_ = false;
  }
  // Little-endian, matching the 'II' header.
  void U16(uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    Write(b, 2);
  }
  void U32(uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    Write(b, 4);
  }
  bool Ok() const { return ok_; }
  TStream& Stream() { return s_; }

 private:
  TStream& s_;
  int64_t base_;
  bool ok_ = true;
};

class TEntries {
 public:
  explicit TEntries(TOut& out) : out_(out) {}
  // Values of more than four bytes go to the stream's end now; the entry keeps their offset.
  void Add(uint16_t tag, uint16_t type, uint32_t count, const std::vector<uint8_t>& bytes) {
    TEntry e{tag, type, count, {0, 0, 0, 0}};
    if (bytes.size() <= 4) {
      std::copy(bytes.begin(), bytes.end(), e.Value);
    } else {
      // The offset is taken before writing, so it names the value's first byte.
      const uint32_t at = out_.Offset();
      out_.Write(bytes.data(), bytes.size());
      for (int i = 0; i < 4; ++i) e.Value[i] = static_cast<uint8_t>(at >> (8 * i));
    }
    list_.push_back(e);
  }
  // SHORT (type 3) values take two bytes each; three values take 6 bytes and so go out of line.
  void Short(uint16_t tag, std::vector<uint16_t> v) {
    std::vector<uint8_t> b;
    for (uint16_t x : v) {
      b.push_back(static_cast<uint8_t>(x));
      b.push_back(static_cast<uint8_t>(x >> 8));
    }
    Add(tag, 3, static_cast<uint32_t>(v.size()), b);
  }
  void Long(uint16_t tag, uint32_t v) {
    Add(tag, 4, 1, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                    static_cast<uint8_t>(v >> 24)});
  }
  // A RATIONAL (type 5) is eight bytes and so always goes out of line.
  void Rational(uint16_t tag, uint32_t num, uint32_t den) {
    std::vector<uint8_t> b;
    for (uint32_t v : {num, den})
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    Add(tag, 5, 1, b);
  }
  // Empty strings add no entry; others are written NUL-terminated as ASCII (type 2), so "ab" has
  // count 3.
  void Ascii(uint16_t tag, const std::string& s) {
    if (s.empty()) return;
    std::vector<uint8_t> b(s.begin(), s.end());
    b.push_back(0);
    Add(tag, 2, static_cast<uint32_t>(b.size()), b);
  }
  const std::vector<TEntry>& List() const { return list_; }

 private:
  TOut& out_;
  std::vector<TEntry> list_;
};

// Compression is the TIFF code, TwoD selects 2D Group 3 coding, Predictor horizontal differencing,
// and Invert flips bilevel rows before coding.
struct TPlan {
  TLayout Layout = lyRGB;
  int Compression = 1;
  bool TwoD = false;
  bool Predictor = false;
  bool Invert = false;
  int Bits = 8;     // per sample, grey and palette layouts
  int Samples = 3;  // per pixel
};

// Where the new page goes in an existing file: the link field to point at it and the value
// it held. Answers the pages afterwards, 0 when the chain cannot be walked.
int FindInsertPlace(TStream& s, int index, int64_t& linkAt, uint32_t& linkValue) {
  TIFFDirectory dir(&s, 0, true);
  // Starts at the header's first-directory link at byte 4; each directory's next link follows its
  // 2-byte count and 12-byte entries, so a directory at 8 with 10 entries has its link at 130.
  int64_t field = 4;
  int i = 0;
  linkAt = -1;
  std::unordered_set<uint32_t> seen;
  for (;;) {
    uint8_t b[4];
    if (!TiffReadAt(s, field, b, 4)) return 0;
    const uint32_t value = dir.Get32(b);
    // The link met at step `index` is chosen; an index past the last page falls back to the final
    // zero link, appending the page.
    if (index == i || (value == 0 && i < index)) {
      linkAt = field;
      linkValue = value;
    }
    if (value == 0) break;
    // A directory offset met twice means a loop, and the chain is given up.
    if (!seen.insert(value).second || !TiffReadAt(s, value, b, 2)) return 0;
    field = int64_t{value} + 2 + int64_t{dir.Get16(b)} * 12;
    ++i;
  }
  // Directories walked plus one for the new page; 0 when no link was chosen, as for a negative
  // index.
  return linkAt < 0 ? 0 : i + 1;
}

// 2- to 8-bit single-sample pages become palette pages with compressions other than LZW, PackBits
// and Deflate dropped, quantized to 2^bits colours and switched to BlackIsZero when the quantizer
// finds only greys; deeper samples fall back to 8-bit RGB.
void Normalise(TIOParamsVals& p, TIEBitmap& work, std::unique_ptr<TIEQuantizer>& quant, std::vector<TIERGB>& pal) {
  if (p.SamplesPerPixel == 1 && p.BitsPerSample > 1 && p.BitsPerSample <= 8) {
    p.TiffPhotometric = ioTiffPalette;
    if (p.TiffCompression != ioTiffLZW && p.TiffCompression != ioTiffPackBits && p.TiffCompression != ioTiffDeflate)
      p.TiffCompression = ioTiffUncompressed;
    pal.assign(size_t{1} << p.BitsPerSample, TIERGB{});
    quant = std::make_unique<TIEQuantizer>(work, 1 << p.BitsPerSample, pal.data());
    if (quant->IsGray()) p.TiffPhotometric = ioTiffBlackIsZero;
  }
  if (p.TiffPhotometric == ioTiffPalette && p.SamplesPerPixel > 1) p.TiffPhotometric = ioTiffRGB;
  if (p.BitsPerSample > 8) {
    p.SamplesPerPixel = 3;
    p.BitsPerSample = 8;
    p.TiffPhotometric = ioTiffRGB;
  }
  // Three 8-bit grey samples are written as RGB, and 1-bit single-sample RGB as BlackIsZero.
  if ((p.TiffPhotometric == ioTiffWhiteIsZero || p.TiffPhotometric == ioTiffBlackIsZero) && p.BitsPerSample == 8 &&
      p.SamplesPerPixel == 3)
    p.TiffPhotometric = ioTiffRGB;
  if (p.TiffPhotometric == ioTiffRGB && p.SamplesPerPixel == 1 && p.BitsPerSample == 1) p.TiffPhotometric = ioTiffBlackIsZero;
}

// oneBit tells whether the working bitmap is 1-bit; lzw whether an LZW coder exists, without which
// LZW falls back to no compression and no predictor.
TPlan MakePlan(const TIOParamsVals& p, bool oneBit, bool lzw) {
  TPlan plan;
  switch (p.TiffPhotometric) {
    case ioTiffWhiteIsZero:
    case ioTiffBlackIsZero: plan.Layout = lyGrey; break;
    case ioTiffPalette: plan.Layout = lyPalette; break;
    case ioTiffCMYK: plan.Layout = lyCMYK; break;
    case ioTiffCIELab: plan.Layout = lyLab; break;
    default: plan.Layout = lyRGB; break;
  }
  switch (p.TiffCompression) {
    case ioTiffCCITT1D: plan.Compression = 2; break;
    case ioTiffG3Fax1D: plan.Compression = 3; break;
    case ioTiffG3Fax2D: plan.Compression = 3; plan.TwoD = true; break;
    case ioTiffG4Fax: plan.Compression = 4; break;
    case ioTiffLZW:
      plan.Compression = lzw ? 5 : 1;
      plan.Predictor = lzw;
      break;
    case ioTiffPackBits: plan.Compression = 32773; break;
    case ioTiffDeflate:
      plan.Compression = 8;
      plan.Predictor = true;
      break;
    default: plan.Compression = 1; break;
  }
  // Fax codes need a 1-bit bitmap, written as WhiteIsZero with its bits flipped; anything else
  // asked for with a fax code is written uncompressed as RGB.
  if (plan.Compression >= 2 && plan.Compression <= 4) {
    if (oneBit) {
      plan.Layout = lyBilevelWhiteIsZero;
      plan.Invert = true;
    } else {
      plan.Compression = 1;
      plan.Layout = lyRGB;
      plan.TwoD = false;
    }
  }
  // Grey and palette keep one sample of 1 to 8 bits; a request for 16 is clamped to 8.
  if (plan.Layout == lyGrey || plan.Layout == lyPalette) {
    plan.Bits = std::clamp(p.BitsPerSample, 1, 8);
    plan.Samples = 1;
  } else {
    plan.Samples = plan.Layout == lyCMYK ? 4 : 3;
  }
  // Only RGB rows are differenced.
  if (plan.Layout != lyRGB) plan.Predictor = false;
  return plan;
}

// One 24-bit row in the page's samples.
void PackRow(const TPlan& plan, const uint8_t* bgr, int64_t w, const TIEQuantizer* q, const std::vector<TIERGB>& pal,
             uint8_t* out, std::vector<uint8_t>& idx) {
  switch (plan.Layout) {
    case lyCMYK:
      for (int64_t x = 0; x < w; ++x) RGBToCMYK(TIERGB{bgr[3 * x], bgr[3 * x + 1], bgr[3 * x + 2]}, out + 4 * x);
      return;
    case lyLab:
      for (int64_t x = 0; x < w; ++x) RGBToLab(TIERGB{bgr[3 * x], bgr[3 * x + 1], bgr[3 * x + 2]}, out + 3 * x);
      return;
    case lyGrey:
    case lyPalette: {
      idx.resize(static_cast<size_t>(w));
      // Without a quantizer every pixel gets index 0.
      if (q != nullptr) q->IndexRow(bgr, static_cast<int>(w), idx.data());
      else std::fill(idx.begin(), idx.end(), uint8_t{0});
      const int bits = plan.Bits;
      const int maxv = (1 << bits) - 1;
      if (plan.Layout == lyGrey)  // the level of the entry, so any palette order reads right
        for (int64_t x = 0; x < w; ++x) {
          const size_t i = idx[static_cast<size_t>(x)];
          const int level = i < pal.size() ? pal[i].r : 0;
          // Grey pages store the entry's red level scaled to the depth with rounding: level 200 at
          // 4 bits gives (3000+127)/255 = 12.
          idx[static_cast<size_t>(x)] = static_cast<uint8_t>((level * maxv + 127) / 255);
        }
      if (bits == 8) {
        std::memcpy(out, idx.data(), static_cast<size_t>(w));
        return;
      }
      // Shallower depths pack most significant bit first: 4-bit indices 3 and 10 make the byte
      // 0x3A.
      std::memset(out, 0, static_cast<size_t>((w * bits + 7) / 8));
      for (int64_t x = 0; x < w; ++x)
        for (int b = 0; b < bits; ++b)
          if ((idx[static_cast<size_t>(x)] >> (bits - 1 - b)) & 1) {
            const int64_t bit = x * bits + b;
            out[bit >> 3] |= static_cast<uint8_t>(0x80 >> (bit & 7));
          }
      return;
    }
    default:
      // RGB output swaps the working row's blue, green, red to red, green, blue.
      for (int64_t x = 0; x < w; ++x) {
        out[3 * x] = bgr[3 * x + 2];
        out[3 * x + 1] = bgr[3 * x + 1];
        out[3 * x + 2] = bgr[3 * x];
      }
      if (plan.Predictor)
        for (int64_t i = 3 * w - 1; i >= 3; --i) out[i] = static_cast<uint8_t>(out[i] - out[i - 3]);
      return;
  }
}

}  // namespace

// Answers the page count after writing, 1 for a new file, or 0 after setting an aborting message
// in progress.
int WriteTIFF(TStream& stream, bool insert, TIEBitmap& bitmap, TProgressRec& progress, TIOParamsVals& params) {
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0 || !bitmap.HasStorage()) {
    SetAborting(progress, "TIFF: nothing to write");
    return 0;
  }
  std::unique_ptr<TIEBitmap> holder;
  const bool oneBit = params.BitsPerSample == 1 && params.SamplesPerPixel == 1;
  TIERGB colours[2];
  bool reduced = false;
  TIEBitmap& work = oneBit ? OneBitWorking(bitmap, holder, colours, reduced) : Rgb24Working(bitmap, holder);
  std::unique_ptr<TIEQuantizer> quant;
  std::vector<TIERGB> pal;
  Normalise(params, work, quant, pal);
  const TTiffLzwCompressFunc lzw = params.TiffLzwCompress != nullptr ? params.TiffLzwCompress : DefaultTiffLzwCompress;
  const TPlan plan = MakePlan(params, work.PixelFormat() == ibf1Bit, lzw != nullptr);
  // Grey and palette plans that Normalise did not quantize still need indices, so a quantizer with
  // 2^Bits entries is made here.
  if ((plan.Layout == lyGrey || plan.Layout == lyPalette) && work.PixelFormat() != ibf1Bit && !quant) {
    pal.assign(size_t{1} << plan.Bits, TIERGB{});
    quant = std::make_unique<TIEQuantizer>(work, 1 << plan.Bits, pal.data());
  }

  // start is the base of every offset: the stream's position for a new file, 0 when inserting.
  const int64_t start = insert ? 0 : stream.Position();
  int pages = 1;
  int64_t linkAt = -1;
  uint32_t linkValue = 0;
  if (insert) {
    uint8_t head[4];
    // BigTIFF (version 43) has 64-bit links this writer does not make.
    if (!TiffReadAt(stream, 0, head, 4) || head[0] != 'I' || head[1] != 'I' || head[2] != 42 || head[3] != 0) {
      SetAborting(progress, "TIFF: insert into a file that is not classic little-endian TIFF");
      return 0;
    }
    pages = FindInsertPlace(stream, params.TiffPageIndex, linkAt, linkValue);
    if (pages == 0) {
      SetAborting(progress, "TIFF: damaged directory chain");
      return 0;
    }
    // New data goes after everything already in the file.
    stream.Seek(0, soEnd);
  } else {
    // Eight zero bytes hold the header's place until the directory's offset is known.
    const uint8_t zero[8] = {};
    if (stream.Write(zero, 8) != 8) {
      SetAborting(progress, "TIFF: write failed");
      return 0;
    }
  }
  TOut out(stream, start);
  TEntries e(out);
  const int64_t w = work.Width(), h = work.Height();
  const bool bilevel = work.PixelFormat() == ibf1Bit;
  e.Long(kTagImageWidth, static_cast<uint32_t>(w));
  e.Long(kTagImageLength, static_cast<uint32_t>(h));
  if (bilevel) e.Short(kTagBitsPerSample, {1});
  else if (plan.Layout == lyGrey || plan.Layout == lyPalette) e.Short(kTagBitsPerSample, {static_cast<uint16_t>(plan.Bits)});
  else if (plan.Layout == lyCMYK) e.Short(kTagBitsPerSample, {8, 8, 8, 8});
  else e.Short(kTagBitsPerSample, {8, 8, 8});
  e.Short(kTagCompression, {static_cast<uint16_t>(plan.Compression)});
  uint16_t photometric = 2;
  if (bilevel) photometric = plan.Layout == lyBilevelWhiteIsZero ? 0 : 1;
  else if (plan.Layout == lyGrey) photometric = 1;
  else if (plan.Layout == lyPalette) photometric = 3;
  else if (plan.Layout == lyCMYK) photometric = 5;
  else if (plan.Layout == lyLab) photometric = 8;
  e.Short(kTagPhotometric, {photometric});
  e.Ascii(kTagDocumentName, params.TiffDocumentName);
  e.Ascii(kTagImageDescription, params.TiffImageDescription);
  // The strip starts right after any out-of-line ASCII values, so StripOffsets is known before the
  // rows go out.
  const int64_t dataStart = out.Pos();
  e.Long(kTagStripOffsets, out.Offset());

  // Pixel data.
  const int samples = bilevel ? 1 : plan.Samples;
  // Bilevel rows take 1 bit per pixel, grey and palette Bits per pixel, others 3 or 4 bytes; width
  // 10 at 4 bits is 5 bytes.
  const int64_t rowBytes = bilevel ? (w + 7) / 8
                                   : (plan.Layout == lyGrey || plan.Layout == lyPalette ? (w * plan.Bits + 7) / 8 : w * samples);
  // The buffer fits the larger of the packed row and w*samples bytes, plus four spare bytes.
  std::vector<uint8_t> row(static_cast<size_t>(std::max<int64_t>(rowBytes, w * samples) + 4));
  std::vector<uint8_t> idx, coded;
  TFaxEncoderState fax;
  TTiffDeflater deflater;
  void* lzwState = nullptr;
  progress.per = 100.0 / static_cast<double>(h);
  for (int64_t y = 0; y < h && !Aborted(progress); ++y) {
    ReportProgress(progress, static_cast<int>(y));
    const uint8_t* src = work.ScanLine(static_cast<int>(y));
    if (bilevel) {
      std::memcpy(row.data(), src, static_cast<size_t>(rowBytes));
      if (plan.Invert)
        for (int64_t i = 0; i < rowBytes; ++i) row[static_cast<size_t>(i)] = static_cast<uint8_t>(~row[static_cast<size_t>(i)]);
      // Pad bits past the last pixel are cleared: width 10 keeps the top 2 bits of the last byte,
      // since 0xFF00 >> 2 cut to a byte is 0xC0.
      if (w % 8 != 0) row[static_cast<size_t>(rowBytes - 1)] &= static_cast<uint8_t>(0xFF00 >> (w % 8));
    } else {
      PackRow(plan, src, w, quant.get(), pal, row.data(), idx);
    }
    coded.clear();
    switch (plan.Compression) {
      case 2: EncodeModifiedHuffmanRow(row.data(), w, coded, fax); break;
      case 3:
        if (plan.TwoD) EncodeG3Row2D(row.data(), w, coded, fax);
        else EncodeG3Row(row.data(), w, coded, fax);
        break;
      case 4: EncodeG4Row(row.data(), w, coded, fax); break;
      // The LZW coder is handed the stream and its state in lzwState, and coded stays empty.
      case 5: lzw(row.data(), static_cast<int>(rowBytes), stream, &lzwState); break;
      case 32773: EncodePackBits(row.data(), rowBytes, coded); break;
      case 8:
        // Deflate output builds up across rows; a failure sets aborting, which the loop condition
        // checks.
        if (!deflater.Add(row.data(), rowBytes, coded)) SetAborting(progress, "TIFF: Deflate coding failed");
        break;
      default: coded.assign(row.begin(), row.begin() + rowBytes); break;
    }
    out.Write(coded.data(), coded.size());
    if (!out.Ok()) SetAborting(progress, "TIFF: write failed");
  }
  coded.clear();
  // Group 3, Group 4, LZW and Deflate coders put out what they still hold after the last row.
  if (plan.Compression == 3) plan.TwoD ? FlushG3_2D(coded, fax) : FlushG3(coded, fax);
  if (plan.Compression == 4) FlushG4(coded, fax);
  if (plan.Compression == 5) lzw(nullptr, 0, stream, &lzwState);
  if (plan.Compression == 8 && !deflater.Finish(coded)) SetAborting(progress, "TIFF: Deflate coding failed");
  out.Write(coded.data(), coded.size());
  if (Aborted(progress) || !out.Ok()) {
    SetAborting(progress, "TIFF: write failed");
    return 0;
  }
  // The strip's byte count is measured from stream positions, so it includes what the LZW coder
  // wrote itself.
  const uint32_t dataBytes = static_cast<uint32_t>(out.Pos() - dataStart);

  // These entries are added after the pixel data, so their out-of-line values sit between strip
  // and directory.
  e.Short(kTagSamplesPerPixel, {static_cast<uint16_t>(bilevel ? 1 : samples)});
  e.Long(kTagRowsPerStrip, static_cast<uint32_t>(h));
  e.Long(kTagStripByteCounts, dataBytes);
  if (plan.Predictor && !bilevel && (plan.Compression == 5 || plan.Compression == 8)) e.Short(kTagPredictor, {2});
  e.Rational(kTagXResolution, static_cast<uint32_t>(std::max(params.DpiX, 0)), 1);
  e.Rational(kTagYResolution, static_cast<uint32_t>(std::max(params.DpiY, 0)), 1);
  e.Ascii(kTagPageName, params.TiffPageName);
  // Positions are written as rationals over 10000.
  e.Rational(kTagXPosition, static_cast<uint32_t>(std::max(params.TiffXPosition, 0)) * 10000u, 10000);
  e.Rational(kTagYPosition, static_cast<uint32_t>(std::max(params.TiffYPosition, 0)) * 10000u, 10000);
  if (plan.Compression == 3) e.Long(kTagT4Options, plan.TwoD ? 1 : 0);
  e.Short(kTagResolutionUnit, {2});
  if (params.TiffPageNumber != 0 || params.TiffPageCount != 0)
    e.Short(kTagPageNumber, {static_cast<uint16_t>(params.TiffPageNumber), static_cast<uint16_t>(params.TiffPageCount)});
  if (!bilevel && plan.Layout == lyPalette) {
    const size_t n = size_t{1} << plan.Bits;
    std::vector<uint16_t> map(3 * n, 0);
    for (size_t i = 0; i < n && i < pal.size(); ++i) {
      // ColorMap entries are 16-bit, so 8-bit levels are scaled by 256, 255 giving 65280; the map
      // is all reds, then greens, then blues.
      map[i] = static_cast<uint16_t>(pal[i].r * 256);
      map[n + i] = static_cast<uint16_t>(pal[i].g * 256);
      map[2 * n + i] = static_cast<uint16_t>(pal[i].b * 256);
    }
    e.Short(kTagColorMap, map);
  }

  // The directory must start on a word boundary, so an odd position gets one pad byte.
  if (out.Pos() & 1) {
    const uint8_t zero = 0;
    out.Write(&zero, 1);
  }
  const uint32_t ifd = out.Offset();
  // Readers require a directory sorted by tag; Predictor (317) would otherwise come after 279.
  std::vector<TEntry> entries = e.List();
  std::stable_sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.Tag < b.Tag; });
  out.U16(static_cast<uint16_t>(entries.size()));
  for (const TEntry& t : entries) {
    out.U16(t.Tag);
    out.U16(t.Type);
    out.U32(t.Count);
    out.Write(t.Value, 4);
  }
  // When inserting, the new directory takes over the old link value, so pages after the insert
  // point stay chained.
  out.U32(insert ? linkValue : 0);
  const int64_t end = out.Pos();
  if (insert) {
    // The chosen link is pointed at the new directory; for a new file the header is written over
    // the eight zero bytes instead.
    stream.Seek(linkAt, soBeginning);
    out.U32(ifd);
  } else {
    stream.Seek(start, soBeginning);
    const uint8_t head[4] = {'I', 'I', 42, 0};
    out.Write(head, 4);
    out.U32(ifd);
  }
  // Leaves the stream at the end of what was written.
  stream.Seek(end, soBeginning);
  if (!out.Ok()) {
    SetAborting(progress, "TIFF: write failed");
    return 0;
  }
  return pages;
}
