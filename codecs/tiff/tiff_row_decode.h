// Turns one stored row of a strip or tile into samples: decompression and undoing the
// predictor. Samples stay packed as stored; TTiffRowStore turns them into pixels.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "codecs/tiff/tiff_fax_decode.h"
#include "codecs/tiff/tiff_jpeg.h"

struct TIFFImageInfo;
struct TTiffInflate;

// Releases a Deflate decoder.
struct TTiffInflateFree {
  void operator()(TTiffInflate* z) const;
};

// Per strip or tile: the data (bit-reversed already for FillOrder 2), the cursors, the
// reference row, the LZW plug-in's state and the Deflate decoder.
struct TTiffRowState {
  const uint8_t* Data = nullptr;
  int64_t Size = 0;
  int64_t Cursor = 0;
  TFaxInput Fax;
  std::vector<uint8_t> Ref;
  std::vector<uint8_t> Row;
  std::vector<uint8_t> Scratch;
  std::unique_ptr<TTiffInflate, TTiffInflateFree> Inflate;
  std::unique_ptr<TTiffJpegStrip> Jpeg;
  void* Lzw = nullptr;

  // Starts a strip or tile of `rows` rows `width` pixels wide.
  void Begin(const uint8_t* data, int64_t size, int64_t width, int64_t rows, const TIFFImageInfo& info);
  // Releases the LZW plug-in's state and the Deflate decoder.
  void End(const TIFFImageInfo& info);
};

// Decoded row bytes of `samples` samples per pixel (rounded up to whole bytes).
int64_t TiffRowBytes(int64_t width, int samples, int bits);

// Whether the compression is one of the Deflate codes (8, 32946).
inline bool TiffIsDeflate(int compression) { return compression == 8 || compression == 32946; }
// Whether strips hold JPEG images: compression 7, and old-style JPEG (6) read strip by strip.
inline bool TiffIsJpeg(int compression) { return compression == 6 || compression == 7; }

// One row; answers its samples as stored (packed ibf1Bit for CCITT data) or null when the
// row cannot be produced.
const uint8_t* DecodeTIFFRow(TTiffRowState& st, int64_t rowBytes, int64_t width, int samples,
                             const TIFFImageInfo& info);

// Reason the page's predictor cannot be undone, or null.
const char* TiffPredictorProblem(const TIFFImageInfo& info);
// Horizontal differencing (2) or the floating-point predictor (3) undone in place; samples
// are in the file's byte order before and after.
void UndoPredictor(uint8_t* row, int64_t width, int samples, int bits, bool intel, int predictor,
                   std::vector<uint8_t>& scratch);
