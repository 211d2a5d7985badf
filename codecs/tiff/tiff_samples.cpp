/*
 * Converts stored TIFF samples of any accepted depth and format to one byte per sample. A
 * TSampleConverter is made once per page with depth, format and byte order, building a lookup
 * table for depths under 8 bits. Convert then handles each row, reading packed bits, whole-byte
 * integers or half, single and double floats into a buffer it reuses. Problem is to be asked
 * first, since Convert assumes a depth and format it accepts.
 */
#include "codecs/tiff/tiff_samples.h"

#include <cmath>
#include <cstring>

namespace {

// IEEE half precision: exponent 0 is subnormal, mant times 2^-24; exponent 31 is infinity or NaN;
// otherwise the hidden bit is added. 0x3C00 has exponent 15 and mantissa 0, giving 1024 times
// 2^-10, which is 1.
float HalfToFloat(uint16_t h) {
  const int sign = h >> 15, exp = (h >> 10) & 31, mant = h & 1023;
  float v;
  if (exp == 0) v = std::ldexp(static_cast<float>(mant), -24);
  else if (exp == 31) v = mant != 0 ? NAN : INFINITY;
  else v = std::ldexp(static_cast<float>(mant | 1024), exp - 25);
  return sign != 0 ? -v : v;
}

}  // namespace

// For depths under 8 every possible value gets its byte up front: 4-bit unsigned maps 15 to 255
// and 1 to 17, and 2-bit signed maps value 2, that is -2, to 0.
TSampleConverter::TSampleConverter(int bits, int format, bool intel, bool raw, bool highByte)
    : bits_(bits), format_(format), intel_(intel), highByte_(highByte) {
  if (bits_ < 8) {
    const uint32_t max = (1u << bits_) - 1;
    const uint32_t half = 1u << (bits_ - 1);
    for (uint32_t v = 0; v <= max; ++v) {
      // Signed samples are offset so that the most negative value is 0.
      const uint32_t u = format_ == sfSigned ? (v ^ half) : v;
      small_[v] = static_cast<uint8_t>(raw ? u : u * 255 / max);
    }
  }
}

const char* TSampleConverter::Problem(int bits, int format) {
  if (format == sfFloat) {
    if (bits == 16 || bits == 32 || bits == 64) return nullptr;
    return "TIFF: floating-point samples of this depth are not supported";
  }
  if (format != sfUnsigned && format != sfSigned) return "TIFF: sample format not supported";
  if (bits < 1 || bits > 32) return "TIFF: samples of more than 32 bits are not supported";
  return nullptr;
}

// Reads sample `index` most significant bit first: the bytes covering it are joined into w,
// shifted right past the bits after the sample and masked. A 12-bit sample 1 starts at bit 12,
// covers bytes 1 and 2, and is their low 12 bits.
uint32_t TSampleConverter::Bits(const uint8_t* src, int64_t index) const {
  const int64_t bit = index * bits_;
  // Up to 32 bits starting anywhere in a byte: read five bytes at most.
  uint64_t w = 0;
  const int64_t first = bit >> 3;
  const int64_t last = (bit + bits_ - 1) >> 3;
  for (int64_t b = first; b <= last; ++b) w = w << 8 | src[b];
  const int64_t endBit = (last + 1) * 8;
  return static_cast<uint32_t>((w >> (endBit - (bit + bits_))) & ((uint64_t{1} << bits_) - 1));
}

uint32_t TSampleConverter::Unsigned(const uint8_t* p) const {
  const int n = bits_ / 8;
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[intel_ ? n - 1 - i : i];
  return v;
}

// Float samples are taken as 0 to 1 and scaled to 0..255 with rounding, so 0.5 gives 128; NaN and
// values up to 0 give 0, values from 1 up give 255.
uint8_t TSampleConverter::FromFloat(const uint8_t* p) const {
  double v;
  if (bits_ == 16) {
    v = HalfToFloat(static_cast<uint16_t>(Unsigned(p)));
  } else if (bits_ == 32) {
    const uint32_t u = Unsigned(p);
    float f;
    std::memcpy(&f, &u, 4);
    v = f;
  } else {
    const uint8_t* q = p;
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u = u << 8 | q[intel_ ? 7 - i : i];
    std::memcpy(&v, &u, 8);
  }
  if (!(v > 0)) return 0;  // NaN too
  if (v >= 1) return 255;
  return static_cast<uint8_t>(std::lround(v * 255));
}

const uint8_t* TSampleConverter::Convert(const uint8_t* src, int64_t count) {
  // Unsigned bytes need no work, so the caller's buffer is answered and out_ is left alone.
  if (bits_ == 8 && format_ == sfUnsigned) return src;
  // out_ is reused and only grows; each call overwrites what the previous one answered.
  if (out_.size() < static_cast<size_t>(count)) out_.resize(static_cast<size_t>(count));
  uint8_t* out = out_.data();
  if (format_ == sfFloat) {
    const int step = bits_ / 8;
    for (int64_t i = 0; i < count; ++i) out[i] = FromFloat(src + i * step);
  } else if (bits_ < 8) {
    for (int64_t i = 0; i < count; ++i) out[i] = small_[Bits(src, i)];
  } else {
    // Signed samples flip their sign bit (an offset of half the range) unless the high byte
    // of the two's complement is wanted as it is.
    const uint32_t flip = format_ == sfSigned && !highByte_ ? 0x80u : 0u;
    if (bits_ == 8) {
      for (int64_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(src[i] ^ flip);
    } else if (bits_ == 16) {
      // Deeper integers keep only their most significant byte, the last byte of a sample in Intel
      // order: a 16-bit Intel 0x1234 stored as 34 12 gives 0x12.
      const int hi = intel_ ? 1 : 0;
      for (int64_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(src[2 * i + hi] ^ flip);
    } else if (bits_ % 8 == 0) {
      const int step = bits_ / 8;
      const int hi = intel_ ? step - 1 : 0;
      for (int64_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(src[i * step + hi] ^ flip);
    } else {
      // Depths above 8 that are not whole bytes are read bit by bit and shifted down to their top
      // 8 bits; a 12-bit 0xABC gives 0xAB.
      for (int64_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>((Bits(src, i) >> (bits_ - 8)) ^ flip);
    }
  }
  return out;
}
