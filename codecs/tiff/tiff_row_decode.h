// Turns one stored row of a strip or tile into samples: decompression, horizontal
// differencing, unpacking of small samples.
#pragma once
#include <cstdint>
#include <vector>

#include "codecs/tiff/tiff_fax_decode.h"

struct TIFFImageInfo;

// Per strip or tile: the data (with FillOrder 2 CCITT data already bit-reversed), the
// cursors, the reference row and the LZW plug-in's state.
struct TTiffRowState {
  const uint8_t* Data = nullptr;
  int64_t Size = 0;
  int64_t Cursor = 0;
  TFaxInput Fax;
  std::vector<uint8_t> Ref;
  std::vector<uint8_t> Row;
  void* Lzw = nullptr;

  // Starts a strip or tile of rows `width` pixels wide.
  void Begin(const uint8_t* data, int64_t size, int64_t width);
  // Releases the LZW plug-in's state.
  void End(const TIFFImageInfo& info);
};

// Decoded row bytes of `samples` samples per pixel (rounded up to whole bytes).
int64_t TiffRowBytes(int64_t width, int samples, int bits);

// One row; answers the samples (packed as stored at 8 bits or more, one byte per sample below
// 8 bits, packed ibf1Bit for bilevel data) or null when the row cannot be produced.
const uint8_t* DecodeTIFFRow(TTiffRowState& st, int64_t rowBytes, int64_t width, int samples,
                             const TIFFImageInfo& info);

// Horizontal differencing undone in place for the layouts that use it.
void UndoPredictor(uint8_t* row, int64_t width, int samples, int bits, bool intel);
