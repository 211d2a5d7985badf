// A native transfer's packed DIB into a TIEBitmap.
#pragma once
#include <cstddef>

class TIEBitmap;

// Header, colour table (or masks) and bottom-up rows, every part checked against size.
// 1 bit: rows copied unchanged into ibf1Bit (the colour table is not applied); 4, 8, 16, 24
// and 32 bits into ibf24RGB. False, with target untouched, for a DIB that is short, of an
// unknown depth or compression.
bool PackedDibToBitmap(const void* dib, size_t size, TIEBitmap& target);
