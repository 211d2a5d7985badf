// Stored samples of any depth and format to one byte each: unsigned integers of 1 to 32 bits,
// signed integers (offset to unsigned) and floating point (0..1 clamped), in the file's byte
// order. Small unsigned depths scale so that full scale is 255 (x255, x85, x17 ...); deeper
// ones keep their high byte, as 16-bit samples always have.
#pragma once
#include <cstdint>
#include <vector>

struct TIFFImageInfo;

enum TTiffSampleFormat { sfUnsigned = 1, sfSigned = 2, sfFloat = 3 };

class TSampleConverter {
 public:
  // raw: small unsigned samples keep their value (palette indices) instead of being scaled;
  // highByte: signed samples keep the high byte of their two's complement (CIELab a, b).
  TSampleConverter(int bits, int format, bool intel, bool raw, bool highByte);

  // Reason these samples cannot be read, or null.
  static const char* Problem(int bits, int format);

  // `count` samples packed from bit 0 of src; answers one byte per sample (src itself when the
  // samples already are unsigned bytes).
  const uint8_t* Convert(const uint8_t* src, int64_t count);

 private:
  uint32_t Bits(const uint8_t* src, int64_t index) const;
  uint32_t Unsigned(const uint8_t* p) const;  // a whole-byte sample of bits_ in file order
  uint8_t FromFloat(const uint8_t* p) const;

  int bits_;
  int format_;
  bool intel_;
  bool highByte_;
  uint8_t small_[256] = {};  // samples of fewer than 8 bits to bytes
  std::vector<uint8_t> out_;
};
