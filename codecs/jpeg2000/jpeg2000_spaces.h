// The JP2 colour spaces beyond grey, sRGB and sYCC, converted to RGB as OpenJPEG's own tools
// do: CMYK, e-sYCC and CIELab (with the colour box's ranges and offsets, or its defaults).
#pragma once
#include <cstdint>

// CIELab sample ranges: value = Min + sample / (2^precision - 1) * Range.
struct TJ2kLabRanges {
  double MinL = 0, RangeL = 100;
  double MinA = -85, RangeA = 170;
  double MinB = -75, RangeB = 200;
};

// The colour box's parameters (range and offset per channel, raw), or the defaults when
// `given` is false; precisions are the three components'.
TJ2kLabRanges J2kLabRangesOf(bool given, const uint32_t rangeOffset[6], const int precision[3]);

// One pixel of 8-bit samples to 8-bit blue, green, red (out[0] blue).
void J2kCmykToBgr(int c, int m, int y, int k, uint8_t* out);
void J2kESyccToBgr(int y, int cb, int cr, uint8_t* out);
void J2kLabToBgr(const TJ2kLabRanges& ranges, int l, int a, int b, uint8_t* out);
