// Storing decoded rows into the bitmap by sample layout.
#pragma once
#include <cstdint>

#include "codecs/tiff/tiff_samples.h"

struct TIFFImageInfo;

enum TTiffLayout { tlUnsupported, tlRGB, tlRGB555, tlPalette, tlGrey, tlBilevel, tlCMYK, tlLab };

// The layout of the page's photometric, samples and bits that the reader decodes.
TTiffLayout TiffLayoutOf(const TIFFImageInfo& info);
// Reason the page's samples cannot be read, or null.
const char* TiffLayoutProblem(const TIFFImageInfo& info);
// Index of the sample that is alpha, or -1.
int TiffAlphaSample(const TIFFImageInfo& info);

struct TTiffStoreTarget {
  uint8_t* Row = nullptr;   // bitmap row (ibf1Bit or ibf24RGB)
  uint8_t* Mask = nullptr;  // 8-bit mask row or null
  int64_t X = 0;            // first image column
  int64_t Count = 0;        // pixels to store
};

class TTiffRowStore {
 public:
  explicit TTiffRowStore(const TIFFImageInfo& info);
  TTiffLayout Layout() const { return layout_; }
  // Stores `t.Count` pixels of stored samples (packed as the file holds them).
  void Store(const uint8_t* src, const TTiffStoreTarget& t);

 private:
  const TIFFImageInfo& info_;
  TTiffLayout layout_;
  int alpha_;
  bool associated_;
  TSampleConverter convert_;
};
