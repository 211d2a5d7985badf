// 16- and 32-bit BMP pixels through bit-field masks: any contiguous mask per channel, an
// optional alpha mask.
#pragma once
#include <cstdint>

struct TBmpHeader;

// One channel's mask: its lowest set bit and its width.
struct TBmpField {
  uint32_t mask = 0;
  int shift = 0;
  int width = 0;
  // The channel as 8 bits: wide fields keep their top 8 bits, 5- to 7-bit fields move to the
  // top (5-5-5 and 5-6-5 files read as they always have), and narrower fields are scaled to
  // the full range, since shifted they could never reach white (or opaque).
  uint8_t Get(uint32_t v) const {
    const uint32_t f = (v & mask) >> shift;
    if (width >= 8) return static_cast<uint8_t>(f >> (width - 8));
    if (width >= 5) return static_cast<uint8_t>(f << (8 - width));
    return static_cast<uint8_t>(f * 255 / ((uint32_t{1} << width) - 1));
  }
  // Always the full range: the largest alpha value is opaque.
  uint8_t Scaled(uint32_t v) const {
    const uint32_t f = (v & mask) >> shift;
    if (width >= 8) return static_cast<uint8_t>(f >> (width - 8));
    return static_cast<uint8_t>(f * 255 / ((uint32_t{1} << width) - 1));
  }
};

// Answers false for a mask whose set bits are not one run (such files are refused).
bool MakeBmpField(uint32_t mask, TBmpField& out);

class TBmpBitFields {
 public:
  // The file's masks, or the defaults of its depth (5-5-5 for 16 bits, 8-8-8 for 32 bits).
  // Valid() is false when a mask is not contiguous.
  explicit TBmpBitFields(const TBmpHeader& h);
  bool Valid() const { return valid_; }
  bool HasAlpha() const { return alpha_.mask != 0; }
  // The default 32-bit layout (blue, green, red, ignored byte) needs no conversion.
  bool Plain32() const { return plain32_; }
  // One file row of width pixels of 2 or 4 bytes into blue, green, red; alpha (may be null)
  // gets the alpha field. Answers whether any alpha value was not 0.
  bool Row(const uint8_t* src, int width, uint8_t* bgr, uint8_t* alpha) const;

 private:
  TBmpField r_, g_, b_, alpha_;
  int bytes_ = 2;
  bool valid_ = true;
  bool plain32_ = false;
};
