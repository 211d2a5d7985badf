#include "codecs/tiff/tiff_fax_encode.h"

#include <algorithm>
#include <cstdlib>

#include "codecs/tiff/tiff_fax_decode.h"
#include "codecs/tiff/tiff_fax_tables.h"

namespace {

class TBits {
 public:
  TBits(std::vector<uint8_t>& out, TFaxEncoderState& st) : out_(out), st_(st) {}
  ~TBits() = default;
  // Codes are at most 13 bits and the pending bits at most 7: they fit one word together.
  void Put(uint32_t bits, int length) {
    uint64_t acc = uint64_t{st_.PendingByte} << length | (bits & ((uint64_t{1} << length) - 1));
    int n = st_.PendingBits + length;
    while (n >= 8) {
      n -= 8;
      out_.push_back(static_cast<uint8_t>(acc >> n));
    }
    st_.PendingBits = n;
    st_.PendingByte = static_cast<uint8_t>(acc & ((1u << n) - 1));
  }
  void Code(const TFaxCode& c) { Put(c.Bits, c.Length); }
  void Eol() { Put(1, 12); }
  // Completes the last byte with zero bits.
  void Pad() {
    if (st_.PendingBits == 0) return;
    out_.push_back(static_cast<uint8_t>(st_.PendingByte << (8 - st_.PendingBits)));
    st_.PendingBits = 0;
    st_.PendingByte = 0;
  }
  void Run(int colour, int64_t run) {
    while (run >= 64) {
      const int64_t m = run > 2560 ? 2560 : run / 64 * 64;
      Code(FaxMakeUp(colour, static_cast<int>(m)));
      run -= m;
    }
    Code(FaxTerminating(colour, static_cast<int>(run)));
  }

 private:
  std::vector<uint8_t>& out_;
  TFaxEncoderState& st_;
};

// Colour bit of pixel x (1 = black); position -1 is white.
inline int Bit(const uint8_t* row, int64_t x) { return x < 0 ? 0 : (row[x >> 3] >> (7 - (x & 7))) & 1; }

// First position >= from holding the bit value `bit`, or width.
inline int64_t Next(const uint8_t* row, int64_t from, int64_t width, int bit) {
  return FaxFindColour(row, from, width, bit != 0);
}

void Code1D(TBits& b, const uint8_t* row, int64_t width) {
  int64_t x = 0;
  int colour = 0;
  while (x < width) {
    const int64_t end = Next(row, x, width, 1 - colour);
    b.Run(colour == 0 ? kFaxWhite : kFaxBlack, end - x);
    x = end;
    colour = 1 - colour;
  }
  // A row that ends in black still needs no trailing white run; one that is empty codes white 0.
  if (width == 0) b.Run(kFaxWhite, 0);
}

void Code2D(TBits& b, const uint8_t* row, const uint8_t* ref, int64_t width) {
  int64_t a0 = -1;
  int colour = 0;
  while (a0 < width) {
    const int64_t from = a0 + 1;
    const int64_t a1 = Next(row, std::max<int64_t>(from, 0), width, 1 - colour);
    // b1: first change on the reference row after a0 to the opposite colour.
    int64_t p = std::max<int64_t>(from, 0);
    if (Bit(ref, p - 1) != colour) p = Next(ref, p, width, colour);
    const int64_t b1 = Next(ref, p, width, 1 - colour);
    const int64_t b2 = Next(ref, b1, width, colour);
    if (b2 < a1) {
      b.Put(1, 4);  // pass
      a0 = b2;
    } else if (std::llabs(a1 - b1) <= 3) {
      static const uint32_t kBits[7] = {0x02, 0x02, 0x2, 0x1, 0x3, 0x03, 0x03};
      static const int kLen[7] = {7, 6, 3, 1, 3, 6, 7};
      const int d = static_cast<int>(a1 - b1) + 3;
      b.Put(kBits[d], kLen[d]);
      a0 = a1;
      colour = 1 - colour;
    } else {
      const int64_t a2 = Next(row, a1, width, colour);
      const int64_t start = std::max<int64_t>(a0, 0);
      b.Put(1, 3);  // horizontal
      b.Run(colour == 0 ? kFaxWhite : kFaxBlack, a1 - start);
      b.Run(colour == 0 ? kFaxBlack : kFaxWhite, a2 - a1);
      a0 = a2;
    }
  }
}

void KeepRef(TFaxEncoderState& st, const uint8_t* row, int64_t width) {
  st.Ref.assign(row, row + (width + 7) / 8);
  st.HasRef = true;
}

}  // namespace

void EncodeModifiedHuffmanRow(const uint8_t* row, int64_t width, std::vector<uint8_t>& out, TFaxEncoderState& st) {
  TBits b(out, st);
  b.Pad();
  Code1D(b, row, width);
  b.Pad();
}

void EncodeG3Row(const uint8_t* row, int64_t width, std::vector<uint8_t>& out, TFaxEncoderState& st) {
  TBits b(out, st);
  // TIFF readers (libtiff among them) find T.4 one-dimensional rows by their EOLs.
  b.Eol();
  Code1D(b, row, width);
}

void EncodeG3Row2D(const uint8_t* row, int64_t width, std::vector<uint8_t>& out, TFaxEncoderState& st) {
  TBits b(out, st);
  b.Eol();
  if (!st.HasRef) {
    b.Put(1, 1);
    Code1D(b, row, width);
  } else {
    b.Put(0, 1);
    Code2D(b, row, st.Ref.data(), width);
  }
  KeepRef(st, row, width);
}

void EncodeG4Row(const uint8_t* row, int64_t width, std::vector<uint8_t>& out, TFaxEncoderState& st) {
  if (!st.HasRef) {
    st.Ref.assign(static_cast<size_t>((width + 7) / 8), 0);
    st.HasRef = true;
  }
  TBits b(out, st);
  Code2D(b, row, st.Ref.data(), width);
  KeepRef(st, row, width);
}

void FlushG3(std::vector<uint8_t>& out, TFaxEncoderState& st) { TBits(out, st).Pad(); }

void FlushG3_2D(std::vector<uint8_t>& out, TFaxEncoderState& st) {
  TBits b(out, st);
  b.Eol();
  b.Pad();
}

void FlushG4(std::vector<uint8_t>& out, TFaxEncoderState& st) {
  TBits b(out, st);
  b.Eol();
  b.Eol();
  b.Pad();
}
