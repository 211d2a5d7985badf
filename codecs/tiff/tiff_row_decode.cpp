/*
 * Decodes one stored row at a time from a strip or tile held in memory, then undoes any horizontal
 * or floating-point predictor. TTiffRowState::Begin resets the per-strip cursors and the CCITT
 * reference row, and by compression sets up a zlib inflater or a JPEG strip decoder. DecodeTIFFRow
 * is then called once per row in order, since every codec advances a cursor or stream state kept
 * in the TTiffRowState. End releases the LZW plug-in's state and the decoders. Uncompressed rows
 * without a predictor are answered straight out of the strip's data; all others come out of the
 * reusable Row buffer.
 */
#include "codecs/tiff/tiff_row_decode.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "codecs/tiff/tiff_info.h"
#include "codecs/tiff/tiff_packbits.h"

namespace {

// Undoes horizontal differencing on n samples of T kept in the file's byte order: each sample from
// `stride` on gets the already restored sample one pixel earlier added, wrapping in T. For
// example, with stride 3 sample 3 becomes sample 3 plus sample 0, and sample 6 then adds the new
// sample 3.
template <typename T>
void Differences(uint8_t* row, int64_t n, int stride, bool intel) {
  constexpr int kBytes = sizeof(T);
  auto get = [&](int64_t i) {
    T v = 0;
    // Assembles sample i most significant byte first; for Intel order the bytes are taken from the
    // end of the sample backwards.
    for (int k = 0; k < kBytes; ++k) v = static_cast<T>(v << 8 | row[i * kBytes + (intel ? kBytes - 1 - k : k)]);
    return v;
  };
  auto put = [&](int64_t i, T v) {
    // Writes v back in the order it was read: in Intel order byte k holds bits 8k and up, in
    // Motorola order the bytes fill from the last one.
    for (int k = 0; k < kBytes; ++k) row[i * kBytes + (intel ? k : kBytes - 1 - k)] = static_cast<uint8_t>(v >> (8 * k));
  };
  // The ascending order matters: get(i - stride) must already be restored, so the sums accumulate
  // along the row.
  for (int64_t i = stride; i < n; ++i) put(i, static_cast<T>(get(i) + get(i - stride)));
}

}  // namespace

// zlib stream for one Deflate strip, with how many input bytes it has taken and whether it has
// stopped; Consumed lets each row resume where the previous one left off.
struct TTiffInflate {
  z_stream Z{};
  int64_t Consumed = 0;
  bool Ended = false;
};

// Serves as the unique_ptr deleter, so the zlib state is ended together with its holder.
void TTiffInflateFree::operator()(TTiffInflate* z) const {
  inflateEnd(&z->Z);
  delete z;
}

namespace {

// The next `n` inflated bytes into out; false when the stream ends or is damaged first.
bool InflateRow(TTiffRowState& st, uint8_t* out, int64_t n) {
  TTiffInflate& f = *st.Inflate;
  int64_t produced = 0;
  while (produced < n && !f.Ended) {
    // zlib counts in 32 bits; larger strips are fed in pieces.
    f.Z.next_in = const_cast<Bytef*>(st.Data + f.Consumed);
    f.Z.avail_in = static_cast<uInt>(std::min<int64_t>(st.Size - f.Consumed, INT_MAX));
    f.Z.next_out = out + produced;
    f.Z.avail_out = static_cast<uInt>(std::min<int64_t>(n - produced, INT_MAX));
    // Progress is measured from the counts before and after the call, because next_in and next_out
    // are set afresh from Consumed and produced on each pass.
    const uInt inBefore = f.Z.avail_in, outBefore = f.Z.avail_out;
    const int rc = inflate(&f.Z, Z_NO_FLUSH);
    f.Consumed += inBefore - f.Z.avail_in;
    produced += outBefore - f.Z.avail_out;
    // Any code other than Z_OK, Z_STREAM_END included, or a call that moved neither input nor
    // output, stops the stream for good, so later rows fail instead of looping.
    if (rc != Z_OK || (inBefore == f.Z.avail_in && outBefore == f.Z.avail_out)) f.Ended = true;
  }
  // A row cut short by the stream's end reports failure even though its first bytes were written.
  return produced == n;
}

}  // namespace

// Must run before the strip's first row; it drops the previous strip's inflater and JPEG decoder
// and clears the Lzw pointer.
void TTiffRowState::Begin(const uint8_t* data, int64_t size, int64_t width, int64_t rows, const TIFFImageInfo& info) {
  Data = data;
  Size = size;
  Cursor = 0;
  Fax = TFaxInput{data, size, 0};
  // The 2D fax reference row starts with all bits set, one byte per eight pixels plus a spare;
  // width 10 gives 3 bytes.
  Ref.assign(static_cast<size_t>((width + 7) / 8) + 1, 0xFF);
  Lzw = nullptr;
  Inflate.reset();
  if (TiffIsDeflate(info.Compression)) {
    Inflate.reset(new TTiffInflate);
    // A failed inflateInit leaves the decoder marked ended, so every Deflate row of this strip
    // then fails.
    if (inflateInit(&Inflate->Z) != Z_OK) Inflate->Ended = true;
  }
  Jpeg.reset();
  if (TiffIsJpeg(info.Compression)) {
    Jpeg = std::make_unique<TTiffJpegStrip>();
    // A JPEG strip that cannot be started loses its decoder, and DecodeTIFFRow answers null for
    // its rows.
    if (!Jpeg->Begin(info.JpegTables, data, size, info.Photometric, info.SamplesPerPixel, width, rows)) Jpeg.reset();
  }
}

void TTiffRowState::End(const TIFFImageInfo& info) {
  // Calling the plug-in with null data and zero counts is how its state is given back; this
  // happens only when state was made.
  if (Lzw != nullptr && info.LzwDecompress != nullptr) info.LzwDecompress(nullptr, 0, 0, &Lzw);
  Lzw = nullptr;
  Inflate.reset();
  Jpeg.reset();
}

// Bits per row rounded up to whole bytes: width 10 with one 4-bit sample is 40 bits, 5 bytes;
// width 3 at 1 bit is 1 byte.
int64_t TiffRowBytes(int64_t width, int samples, int bits) {
  return (width * samples * bits + 7) / 8;
}

// Lets the caller refuse a page up front, so UndoPredictor only meets differencing of 8 to 64-bit
// samples, or the floating-point predictor on float samples (SampleFormat 3) of 16, 32 or 64 bits.
const char* TiffPredictorProblem(const TIFFImageInfo& info) {
  const int p = info.Predictor, b = info.BitsPerSample;
  if (p == 1) return nullptr;
  if (p == 2) {
    if (b == 8 || b == 16 || b == 32 || b == 64) return nullptr;
    return "TIFF: horizontal differencing of samples of this depth is not supported";
  }
  if (p == 3) {
    if (info.SampleFormat == 3 && (b == 16 || b == 32 || b == 64)) return nullptr;
    return "TIFF: floating-point predictor on samples that are not 16, 32 or 64-bit floats";
  }
  return "TIFF: unknown predictor";
}

// 8-bit differencing needs no byte order and is done inline; predictors other than 2 and 3 leave
// the row untouched.
void UndoPredictor(uint8_t* row, int64_t width, int samples, int bits, bool intel, int predictor,
                   std::vector<uint8_t>& scratch) {
  const int64_t n = width * samples;
  if (predictor == 2) {
    switch (bits) {
      case 8:
        for (int64_t i = samples; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - samples]);
        break;
      case 16: Differences<uint16_t>(row, n, samples, intel); break;
      case 32: Differences<uint32_t>(row, n, samples, intel); break;
      case 64: Differences<uint64_t>(row, n, samples, intel); break;
      default: break;
    }
    return;
  }
  if (predictor != 3) return;
  // Bytes differenced with a stride of one pixel, and each value's bytes stored in planes,
  // most significant plane first.
  const int bytes = bits / 8;
  const int64_t total = n * bytes;
  // Stage one adds bytes with a stride of `samples` across the whole row of byte planes; with 3
  // samples of 32 bits over width 2 that is 24 bytes, byte 3 adding byte 0.
  for (int64_t i = samples; i < total; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - samples]);
  // Stage two scatters bytes, so it reads from a copy: plane b of value v sits at b*n+v and goes
  // to byte b of the value, counted from the far end in Intel order.
  scratch.assign(row, row + total);
  for (int64_t v = 0; v < n; ++v)
    for (int b = 0; b < bytes; ++b) row[v * bytes + (intel ? bytes - 1 - b : b)] = scratch[static_cast<size_t>(b * n + v)];
}

// Compressions 2 to 4 are the CCITT fax codes and always yield one bit per pixel, whatever
// rowBytes says; every other branch fills or points at rowBytes bytes.
const uint8_t* DecodeTIFFRow(TTiffRowState& st, int64_t rowBytes, int64_t width, int samples,
                             const TIFFImageInfo& info) {
  const int c = info.Compression;
  if (c >= 2 && c <= 4) {
    const size_t bytes = static_cast<size_t>((width + 7) / 8);
    // Row is reused across rows and never shrinks; here it needs the packed width plus one byte,
    // as Ref has.
    st.Row.resize(std::max(st.Row.size(), bytes + 1));
    uint8_t* row = st.Row.data();
    bool ok;
    if (c == 2) {
      // Modified Huffman (2) rows start and end on byte boundaries, so the bit position is rounded
      // up to a multiple of 8 before and after; bit 13 becomes 16.
      st.Fax.BitPos = (st.Fax.BitPos + 7) & ~int64_t{7};
      ok = FaxDecode1DRow(st.Fax, row, width);
      st.Fax.BitPos = (st.Fax.BitPos + 7) & ~int64_t{7};
    } else if (c == 3 && (info.T4Options & 1) == 0) {
      ok = FaxDecode1DRow(st.Fax, row, width);
    } else {
      ok = FaxDecode2DRow(st.Fax, row, st.Ref.data(), width, c == 3);
      // The decoded row becomes the reference for the next one, which is why rows must come in
      // order; it is copied even when decoding failed.
      std::memcpy(st.Ref.data(), row, bytes);
    }
    return ok ? row : nullptr;
  }
  st.Row.resize(std::max<size_t>(st.Row.size(), static_cast<size_t>(rowBytes)));
  const uint8_t* src = nullptr;
  if (c == 1) {
    // Uncompressed rows are checked against the strip's end and answered in place, Cursor moving
    // on by one row.
    if (st.Cursor > st.Size || rowBytes > st.Size - st.Cursor) return nullptr;
    src = st.Data + st.Cursor;
    st.Cursor += rowBytes;
  } else if (TiffIsDeflate(c)) {
    if (st.Inflate == nullptr || !InflateRow(st, st.Row.data(), rowBytes)) return nullptr;
    src = st.Row.data();
  } else if (TiffIsJpeg(c)) {
    if (st.Jpeg == nullptr || !st.Jpeg->Row(st.Row.data())) return nullptr;
    src = st.Row.data();
  } else if (c == 32773) {
    if (!PackBitsDecodeRow(st.Data, st.Size, st.Cursor, st.Row.data(), rowBytes)) return nullptr;
    src = st.Row.data();
  } else if (c == 5) {
    if (info.LzwDecompress == nullptr) return nullptr;
    // The plug-in keeps its state in st.Lzw and answers a buffer of rowBytes bytes or null; that
    // buffer is copied into Row below before a predictor is undone.
    src = info.LzwDecompress(st.Data, st.Size, static_cast<int>(rowBytes), &st.Lzw);
    if (src == nullptr) return nullptr;
  } else {
    return nullptr;
  }
  if (info.Predictor == 1) return src;  // used in place
  // Predictors change bytes in place, so rows answered from the strip data or the plug-in's buffer
  // are first copied into Row, leaving those untouched.
  if (src != st.Row.data()) std::memcpy(st.Row.data(), src, static_cast<size_t>(rowBytes));
  UndoPredictor(st.Row.data(), width, samples, info.BitsPerSample, info.Intel, info.Predictor, st.Scratch);
  return st.Row.data();
}
