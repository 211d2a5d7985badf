// Storing decoded rows into the bitmap by sample layout.
#pragma once
#include <cstdint>

struct TIFFImageInfo;

enum TTiffLayout {
  tlUnsupported,
  tlRGB8,
  tlRGB16,
  tlRGB555,
  tlPaletteAlpha,
  tlPalette,
  tlGrey,
  tlGrey16,
  tlBilevel,
  tlCMYK,
  tlLab
};

// The first layout of the page's photometric, samples and bits that the reader decodes.
TTiffLayout TiffLayoutOf(const TIFFImageInfo& info);

struct TTiffStoreTarget {
  uint8_t* Row = nullptr;   // bitmap row (ibf1Bit or ibf24RGB)
  uint8_t* Mask = nullptr;  // 8-bit mask row or null
  int64_t X = 0;            // first image column
  int64_t Count = 0;        // pixels to store
};

void StoreTiffRow(TTiffLayout layout, const TIFFImageInfo& info, const uint8_t* src, const TTiffStoreTarget& t);
