// Portable bitmap reading: the header tokens, then rows by magic.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "codecs/common/byte_reader.h"
#include "codecs/common/rgb_rows.h"
#include "codecs/common/size_check.h"
#include "codecs/pxm/pxm_codec.h"
#include "codecs/pxm/pxm_tokens.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/system_info.h"

namespace {

// The probe gives up when the header fields are not all read within this many tokens, comments
// included.
constexpr int kProbeTokens = 501;

struct TPxmHeader {
  int magic = 0;  // 1..6, 0 when not a portable bitmap
  // -1 marks a size that was not read or was not a number; maxValue stays 1 for P1 and P4, whose
  // headers have no maximum.
  int64_t width = -1, height = -1, maxValue = 1;
};

// Reads the header; comments go to `comments` when given. Probing stops after `tokenLimit` tokens.
TPxmHeader ReadHeader(TPxmTokenReader& tokens, std::vector<std::string>* comments, int tokenLimit) {
  // Only non-comment tokens count as fields: the magic, width, height and, except for P1 and P4,
  // the maximum. The loop returns as soon as the last field is read, so the reader is left at the
  // first data byte.
  TPxmHeader h;
  int fields = 0;
  for (int n = 0; n < tokenLimit; ++n) {
    const std::string t = tokens.Next();
    if (t.empty()) break;
    if (t[0] == '#') {
      if (comments != nullptr) comments->push_back(t.substr(1));
      continue;
    }
    if (fields == 0) {
      // If the first field is not P1..P6, the function returns with magic 0, which both callers
      // treat as not a portable bitmap.
      if (t.size() != 2 || t[0] != 'P' || t[1] < '1' || t[1] > '6') return h;
      h.magic = t[1] - '0';
    } else if (fields == 1) {
      // PxmNumber gives -1 for a token that is not a number, so a bad width or height fails the
      // later > 0 checks, and a bad maximum fails the range check.
      h.width = PxmNumber(t);
    } else if (fields == 2) {
      h.height = PxmNumber(t);
    } else {
      h.maxValue = PxmNumber(t);
    }
    ++fields;
    const bool bitmap = h.magic == 1 || h.magic == 4;
    if (fields == (bitmap ? 3 : 4)) return h;
  }
  // The tokens or the limit can run out before the last field. For example, "P2 4 4" with no
  // maximum leaves fields at 3, and the header is then rejected through its width.
  if (fields < 3 || (fields < 4 && h.magic != 1 && h.magic != 4)) h.width = -1;  // header ended early
  return h;
}

// Maps 0..maxValue onto 0..255 and clamps larger samples to 255; with maxValue 15, a sample of 7
// gives 7 * 255 / 15 = 119.
inline uint8_t Scale(int64_t v, int64_t maxValue) {
  return v >= maxValue ? 255 : static_cast<uint8_t>(v * 255 / maxValue);
}

void PutGrey(uint8_t* out, const uint8_t* grey, int w) {
  for (int x = 0; x < w; ++x, out += 3) out[0] = out[1] = out[2] = grey[x];
}

// Raw samples of one row: bytes, or the high bytes of two-byte samples.
bool ReadSamples(TByteReader& in, std::vector<uint8_t>& buf, size_t count, bool wide, uint8_t* dst) {
  // Two-byte samples are read whole into buf, which must hold 2 * count bytes, and only the first
  // byte of each pair is kept.
  if (!wide) return in.Read(dst, count);
  const bool ok = in.Read(buf.data(), 2 * count);
  for (size_t i = 0; i < count; ++i) dst[i] = buf[2 * i];
  return ok;
}

void ClearPadding(uint8_t* row, int w) {
  // Clears the bits past the last pixel in the final byte; with w = 10, w & 7 is 2, and 0xFF00 >>
  // 2 cast to a byte keeps 0xC0, the top two bits of row[1].
  if (w & 7) row[w >> 3] &= static_cast<uint8_t>(0xFF00 >> (w & 7));
}

}  // namespace

bool IsPXM(TStream& stream) {
  TByteReader in(stream);
  TPxmTokenReader tokens(in);
  const TPxmHeader h = ReadHeader(tokens, nullptr, kProbeTokens);
  // A probe needs only a valid magic and two positive sizes; the maximum value is checked only
  // when reading.
  return h.magic != 0 && h.width > 0 && h.height > 0;
}

void ReadPXM(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, bool paramsOnly, TProgressRec& progress) {
  // Cleared first so that a failed read leaves no comments from an earlier image.
  params.PxmComments.clear();
  TByteReader in(stream);
  TPxmTokenReader tokens(in);
  const TPxmHeader h = ReadHeader(tokens, &params.PxmComments, INT32_MAX);
  if (h.magic == 0) return SetAborting(progress, "not a portable bitmap");
  if (h.width <= 0 || h.height <= 0) return SetAborting(progress, "bad portable bitmap size");
  const bool bilevel = h.magic == 1 || h.magic == 4;
  // P1 and P4 have no maximum in their header, because their samples are single bits.
  const int64_t maxValue = bilevel ? 1 : h.maxValue;
  if (maxValue < 1 || maxValue > 65535) return SetAborting(progress, "bad portable bitmap maximum value");
  params.FreeColorMap();
  params.Width = static_cast<int32_t>(h.width);
  params.Height = static_cast<int32_t>(h.height);
  params.DpiX = DefaultDpiX;
  params.DpiY = DefaultDpiY;
  params.BitsPerSample = bilevel ? 1 : 8;
  params.SamplesPerPixel = h.magic == 3 || h.magic == 6 ? 3 : 1;
  // With paramsOnly only the header fields are filled; no sample data is read or checked.
  if (paramsOnly) return;

  // The size is checked here, before the int casts below.
  if (const char* why = ImageSizeProblem(h.width, h.height)) return SetAborting(progress, why);
  const int w = static_cast<int>(h.width), ht = static_cast<int>(h.height);
  const bool wide = maxValue > 255;
  const int64_t pixels = h.width * h.height;
  // Before allocating, the bytes left after the header are compared with the least each format's
  // data can take: one byte per ASCII sample for P2 and P3, packed rows for P4, and one or two
  // bytes per sample for P5 and P6. For example, a 10 by 2 P4 image needs (10 + 7) / 8 * 2 = 4
  // bytes.
  const int64_t left = in.Remaining();
  bool justified = false;
  switch (h.magic) {
    case 1: justified = InputJustifies(left, pixels, 8); break;  // the one-bit image is no larger than the file
    case 2: justified = InputJustifies(left, pixels, 1); break;
    case 3: justified = InputJustifies(left, pixels * 3, 1); break;
    case 4: justified = InputJustifies(left, (h.width + 7) / 8 * h.height, 1); break;
    case 5: justified = InputJustifies(left, pixels * (wide ? 2 : 1), 1); break;
    default: justified = InputJustifies(left, pixels * 3 * (wide ? 2 : 1), 1); break;
  }
  if (!justified) return SetAborting(progress, "portable bitmap data too short for the image size");

  bitmap.Allocate(w, ht, bilevel ? ibf1Bit : ibf24RGB);
  if (!bitmap.HasStorage()) return SetAborting(progress, "cannot allocate the portable bitmap");
  const int samples = params.SamplesPerPixel;
  // w * 3 bytes hold a row of P3 samples, the largest row any case builds here.
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  std::vector<uint8_t> wideBuf(wide ? static_cast<size_t>(w) * samples * 2 : 0);
  uint8_t lut[256];
  // Only P5 with a maximum below 255 uses this table.
  for (int v = 0; v < 256; ++v) lut[v] = Scale(v, maxValue);
  const bool scaleRaw = h.magic == 5 && maxValue < 255;
  progress.per = 100.0 / ht;

  for (int y = 0; y < ht; ++y) {
    bool ok = true;
    uint8_t* out = bitmap.ScanLine(y);
    switch (h.magic) {
      case 1: {
        // '0' is white (bit 1), '1' black; everything else is skipped; the data may just stop.
        const size_t n = static_cast<size_t>((w + 7) / 8);
        std::memset(row.data(), 0, n);
        int x = 0;
        // Each '0' or '1' byte is one pixel, so runs of digits need no separators.
        while (x < w && in.Remaining() > 0) {
          const uint8_t c = in.U8();
          if (c == '0') row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
          if (c == '0' || c == '1') ++x;
        }
        std::memcpy(out, row.data(), n);
        // A short P1 stream keeps the rows read so far, including this partial one, and stops
        // without aborting.
        if (x < w) return;  // ends quietly
        break;
      }
      case 2:
      case 3:
        // A failed number ends the loop; the row is still stored, and the read then aborts below.
        for (int i = 0; i < w * samples && ok; ++i) {
          int64_t v = 0;
          ok = tokens.NextNumber(v);
          row[i] = Scale(v, maxValue);
        }
        if (samples == 1) {
          PutGrey(out, row.data(), w);
        } else {
          // The file holds red, green, blue and the bitmap holds blue, green, red, so the outer
          // samples swap.
          for (int x = 0; x < w; ++x) out[3 * x] = row[3 * x + 2], out[3 * x + 1] = row[3 * x + 1], out[3 * x + 2] = row[3 * x];
        }
        break;
      case 4: {
        const size_t n = static_cast<size_t>((w + 7) / 8);
        ok = in.Read(out, n);
        // In P4 a set bit is black, the reverse of the bitmap, so every byte is inverted before
        // the padding is cleared.
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(~out[i]);
        ClearPadding(out, w);
        break;
      }
      case 5:
        ok = ReadSamples(in, wideBuf, static_cast<size_t>(w), wide, row.data());
        if (scaleRaw)
          for (int x = 0; x < w; ++x) row[x] = lut[row[x]];
        PutGrey(out, row.data(), w);
        break;
      default:
        ok = ReadSamples(in, wideBuf, static_cast<size_t>(w) * 3, wide, row.data());
        IESwapRedBlueRow(row.data(), out, w);
        break;
    }
    ReportProgress(progress, y + 1);
    // The row's progress is reported before an error aborts the read.
    if (!ok) return SetAborting(progress, "portable bitmap data ends early or holds a bad sample");
    if (Aborted(progress)) return;
  }
}
