#include "codecs/tiff/tiff_fax_decode.h"

#include <algorithm>
#include <cstring>

#include "codecs/tiff/tiff_fax_tables.h"

namespace {

// Four bytes from the byte of `bit`, bytes past the data read as 0, shifted to the bit.
uint32_t Window(const TFaxInput& in, int64_t bit) {
  const int64_t byte = bit >> 3;
  uint32_t w = 0;
  for (int i = 0; i < 4; ++i) {
    const int64_t at = byte + i;
    w = (w << 8) | (at < in.Bytes ? in.Data[at] : 0u);
  }
  return w << (bit & 7);
}

bool Prefix(uint32_t window, uint32_t code, int length) { return (window >> (32 - length)) == code; }

enum TMode { mNone, mNoCode, mPass, mHoriz, mV, mExt, mEol };

struct TModeCode {
  uint32_t Bits;
  int Length;
  TMode Mode;
  int Offset;
};

// In the order they are tried.
constexpr TModeCode kModes[] = {
    {0x000, 12, mNoCode, 0}, {0x1, 4, mPass, 0},    {0x1, 3, mHoriz, 0},   {0x02, 7, mV, -3},
    {0x02, 6, mV, -2},       {0x2, 3, mV, -1},      {0x1, 1, mV, 0},       {0x3, 3, mV, 1},
    {0x03, 6, mV, 2},        {0x03, 7, mV, 3},      {0x00F, 10, mExt, 0},  {0x00F, 12, mExt, 0},
    {0x001, 12, mEol, 0}};

enum TRun { runOk, runEol, runBad };

// One run of a colour with its make-up codes. An EOL that interrupts it is left unread.
TRun ReadRun(TFaxInput& in, int colour, int64_t& run) {
  run = 0;
  while (in.BitPos < in.LimitBits()) {
    const int e = FaxLookup(colour, Window(in, in.BitPos));
    if (e < 0) return runBad;
    const TFaxCode& c = FaxCodes(colour)[e];
    if (c.Run == kFaxEndOfLine) return runEol;
    if (c.Run < 0) return runBad;
    in.BitPos += c.Length;
    run += c.Run;
    if (e < 64) return runOk;
  }
  return runBad;
}

// Uncompressed mode from a0; answers the new a0 and sets the colour from the exit tag bit.
int64_t Uncompressed(TFaxInput& in, uint8_t* row, int64_t a0, int64_t width, bool& black) {
  while (a0 < width && in.BitPos < in.LimitBits()) {
    const uint32_t w = Window(in, in.BitPos);
    int zeros = 0;
    while (zeros < 11 && ((w >> (31 - zeros)) & 1) == 0) ++zeros;
    if (zeros == 11) {  // no pattern: leave the mode
      in.BitPos += 11;
      return a0;
    }
    if (zeros <= 4) {  // zeros whites and one black
      a0 = std::min(width, a0 + zeros);
      FaxPaintBlack(row, a0, std::min(width, a0 + 1));
      a0 = std::min(width, a0 + 1);
      in.BitPos += zeros + 1;
    } else if (zeros == 5) {
      a0 = std::min(width, a0 + 5);
      in.BitPos += 6;
    } else {  // exit code: zeros - 6 whites, then the tag bit
      a0 = std::min(width, a0 + zeros - 6);
      in.BitPos += zeros + 1;
      if (in.BitPos < in.LimitBits()) black = (Window(in, in.BitPos) >> 31) != 0;
      in.BitPos += 1;
      return a0;
    }
  }
  return a0;
}

// Changing elements on the reference row: b1 the first of the opposite colour after a0, b2
// the next one after b1. Position -1 counts as white.
void FindB1B2(const uint8_t* ref, int64_t a0, bool black, int64_t width, int64_t& b1, int64_t& b2) {
  const int64_t s = a0 + 1;
  const bool prevWhite = s == 0 ? true : ((ref[(s - 1) >> 3] >> (7 - ((s - 1) & 7))) & 1) != 0;
  const bool colourWhite = !black;
  int64_t p = s;
  // Move onto a pixel of a0's colour first when the pixel before is already the opposite one.
  if (prevWhite != colourWhite) p = FaxFindColour(ref, p, width, colourWhite);
  b1 = FaxFindColour(ref, p, width, !colourWhite);
  b2 = FaxFindColour(ref, b1, width, colourWhite);
}

}  // namespace

void FaxPaintBlack(uint8_t* row, int64_t from, int64_t to) {
  if (from < 0) from = 0;
  if (to <= from) return;
  int64_t x = from;
  while (x < to && (x & 7) != 0) {
    row[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
    ++x;
  }
  const int64_t fullEnd = to & ~int64_t{7};
  if (x < fullEnd) {
    std::memset(row + (x >> 3), 0, static_cast<size_t>((fullEnd - x) >> 3));
    x = fullEnd;
  }
  while (x < to) {
    row[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
    ++x;
  }
}

int64_t FaxFindColour(const uint8_t* row, int64_t from, int64_t width, bool white) {
  int64_t x = std::max<int64_t>(from, 0);
  if (x >= width) return width;
  // Bits of the wanted colour become ones; the first one set is the answer.
  const uint8_t flip = white ? 0x00 : 0xFF;
  const int64_t bytes = (width + 7) >> 3;
  int64_t byte = x >> 3;
  const unsigned first = static_cast<uint8_t>(row[byte] ^ flip) & (0xFFu >> (x & 7));
  if (first != 0) return std::min(width, byte * 8 + __builtin_clz(first) - 24);
  ++byte;
  // Whole words while they lie inside the row.
  const uint64_t flip64 = white ? 0 : ~uint64_t{0};
  while (byte + 8 <= bytes) {
    uint64_t w;
    std::memcpy(&w, row + byte, 8);
    w = __builtin_bswap64(w) ^ flip64;
    if (w != 0) return std::min(width, byte * 8 + __builtin_clzll(w));
    byte += 8;
  }
  for (; byte < bytes; ++byte) {
    const unsigned v = static_cast<uint8_t>(row[byte] ^ flip);
    if (v != 0) return std::min(width, byte * 8 + __builtin_clz(v) - 24);
  }
  return width;
}

int FaxReadBit(TFaxInput& in) {
  const int bit = in.BitPos < in.LimitBits() ? static_cast<int>(Window(in, in.BitPos) >> 31) : 0;
  ++in.BitPos;
  return bit;
}

bool FaxDecode1DRow(TFaxInput& in, uint8_t* row, int64_t width) {
  std::memset(row, 0xFF, static_cast<size_t>((width + 7) >> 3));
  int colour = kFaxWhite;
  int64_t x = 0;
  bool started = false;  // a run (or an ignore code) was decoded in this row
  while (in.BitPos < in.LimitBits()) {
    const int e = FaxLookup(colour, Window(in, in.BitPos));
    if (e < 0) return false;
    const TFaxCode& c = FaxCodes(colour)[e];
    if (c.Run == kFaxEndOfLine) {
      if (!started) {  // EOLs (with their fill) before the row's first code
        in.BitPos += c.Length;
        continue;
      }
      if (colour == kFaxBlack) FaxPaintBlack(row, x, width);
      return true;
    }
    in.BitPos += c.Length;
    started = true;
    if (c.Run == kFaxIgnore) continue;
    const int64_t end = std::min(width, x + c.Run);
    if (colour == kFaxBlack) FaxPaintBlack(row, x, end);
    x = end;
    const bool makeUp = e >= 64;
    if (!makeUp) colour = 1 - colour;
    if (x >= width && !makeUp) return true;
  }
  return false;
}

bool FaxDecode2DRow(TFaxInput& in, uint8_t* row, const uint8_t* ref, int64_t width, bool t4) {
  std::memset(row, 0xFF, static_cast<size_t>((width + 7) >> 3));
  int64_t a0 = -1;
  bool black = false;
  int64_t start = in.BitPos;
  while (a0 < width) {
    if (in.BitPos >= in.LimitBits()) return false;
    const uint32_t w = Window(in, in.BitPos);
    const TModeCode* m = nullptr;
    for (const TModeCode& k : kModes)
      if (Prefix(w, k.Bits, k.Length)) {
        m = &k;
        break;
      }
    if (m == nullptr) return false;
    TMode mode = m->Mode;
    int64_t eolLength = m->Length;
    if (mode == mNoCode) {
      // Fill zeros before an EOL: the EOL takes in every zero up to and including the next 1.
      int64_t p = in.BitPos;
      while (p < in.LimitBits() && (Window(in, p) >> 31) == 0) ++p;
      if (p >= in.LimitBits()) return false;
      eolLength = p + 1 - in.BitPos;
      mode = mEol;
    }
    const int64_t from = std::max<int64_t>(a0, 0);
    switch (mode) {
      case mEol:
        if (in.BitPos == start) {
          // An EOL where a T.6 row should start is the end of the block: the page is short.
          if (!t4) return false;
          in.BitPos += eolLength;
          if (FaxReadBit(in) != 0) return FaxDecode1DRow(in, row, width);
          start = in.BitPos;
          continue;
        }
        if (black) FaxPaintBlack(row, from, width);
        return true;
      case mPass: {
        in.BitPos += m->Length;
        int64_t b1, b2;
        FindB1B2(ref, a0, black, width, b1, b2);
        if (black) FaxPaintBlack(row, from, b2);
        a0 = b2;
        break;
      }
      case mHoriz: {
        in.BitPos += m->Length;
        int64_t r1 = 0, r2 = 0;
        TRun t = ReadRun(in, black ? kFaxBlack : kFaxWhite, r1);
        if (t == runOk) t = ReadRun(in, black ? kFaxWhite : kFaxBlack, r2);
        if (t == runBad) return false;
        const int64_t mid = std::min(width, from + r1);
        const int64_t end = std::min(width, mid + r2);
        if (black) FaxPaintBlack(row, from, mid);
        else FaxPaintBlack(row, mid, t == runOk ? end : width);
        if (t == runEol) return true;  // the row ends at the EOL, left for the next row
        a0 = end;
        break;
      }
      case mV: {
        in.BitPos += m->Length;
        int64_t b1, b2;
        FindB1B2(ref, a0, black, width, b1, b2);
        const int64_t a1 = std::min<int64_t>(b1 + m->Offset, width);
        // a1 may not lie before a0 (at the row's start: before the first pixel).
        if (a1 < from || (a0 >= 0 && a1 < a0)) return false;
        if (black) FaxPaintBlack(row, from, a1);
        a0 = a1;
        black = !black;
        break;
      }
      case mExt:
        in.BitPos += m->Length;
        a0 = Uncompressed(in, row, from, width, black);
        break;
      default: break;
    }
  }
  return true;
}
