// Conversions between the plain test images and the library's containers.
#pragma once
#include <cstdint>

#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "platform/bitmap.h"
#include "reference_resample.h"

TRefImage RandomImage(int w, int h, int channels, uint32_t seed);
// A row of one-channel values.
TRefImage RowImage(std::initializer_list<int> values);
// Mirrored left to right and top to bottom, constant in a band of the given width at every
// edge (where the edge rules read mirrored pixels).
TRefImage SymmetricImage(int w, int h, int channels, uint32_t seed, int border);
TRefImage ConstantImage(int w, int h, int channels, uint8_t value);

// 3 channels into pf24bit, 1 channel (0 / 255 only) into pf1bit.
void ToBitmap(const TRefImage& img, TBitmap& bmp);
void ToIEBitmap(const TRefImage& img, TIEBitmap& bmp, TIEBitmapStorage storage);
void ToMask(const TRefImage& img, TIEMask& mask);
// A 24-bit bitmap of the given size filled with one value.
void FilledBitmap(TBitmap& bmp, int w, int h, uint8_t value);

// pf24bit into 3 channels; grey: the blue channel only, after checking B = G = R.
TRefImage FromBitmap(TBitmap& bmp, bool grey = false);
TRefImage FromIEBitmap(TIEBitmap& bmp);
TRefImage FromMask(TIEMask& mask);
// The image with every sample of one channel repeated into three.
TRefImage Expand(const TRefImage& grey);

bool Mirrored(const TRefImage& img);
bool Constant(const TRefImage& img, uint8_t value);
