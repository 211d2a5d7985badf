// The BMP file and information headers, the colour table and the bit-field masks: parsing
// and the checks that decide whether the pixels can be decoded.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "image/ie_types.h"

class TByteReader;
class TIOParamsVals;

enum TBmpCompression : uint32_t {
  kBmpRgb = 0, kBmpRle8 = 1, kBmpRle4 = 2, kBmpBitFields = 3, kBmpAlphaBitFields = 6
};

// BmpHeaderKind values.
enum : uint8_t { kBmpKindOther = 0, kBmpKindWin3 = 1, kBmpKindOs2v1 = 2, kBmpKindOs2v2 = 3 };

constexpr int kBmpFileHeaderSize = 14;
constexpr int kBmpCoreHeaderSize = 12;
constexpr int kBmpInfoHeaderSize = 40;
constexpr int kBmpOs2v2HeaderSize = 64;

struct TBmpHeader {
  int64_t start = 0;       // stream position of the "BM"
  bool signatureOk = false;
  uint32_t fileSize = 0;
  uint32_t pixelOffset = 0;  // from start; 0: the pixels follow the tables
  uint32_t headerSize = 0;
  int64_t width = 0;
  int64_t height = 0;      // rows, always positive
  bool topDown = false;    // a negative height in the file
  uint16_t planes = 0;
  uint16_t bits = 0;
  uint32_t compression = kBmpRgb;
  uint32_t imageSize = 0;
  int32_t ppmX = 0;
  int32_t ppmY = 0;
  uint8_t kind = kBmpKindWin3;
  std::vector<TIERGB> colorMap;
  std::array<uint32_t, 3> masks{};  // red, green, blue; all zero when the file gave none
  bool hasMasks = false;
  uint32_t alphaMask = 0;  // from a version 4/5 header or an alpha bit-field file; 0: none
  int64_t pixelPos = 0;    // stream position of the pixel data
};

// Reads the headers, colour table and masks from the reader's position. Answers false with the
// reader failed when the bytes are not a BMP or the headers cannot be read.
bool ReadBmpHeader(TByteReader& in, TBmpHeader& h);

// Fills Params from a parsed header (size, depth, resolution, palette, BMP group).
void ApplyBmpParams(const TBmpHeader& h, TIOParamsVals& params);

// DPI from pixels per metre, rounded halves to even; 0 or less when the file gives none.
int BmpDpiFromPpm(int32_t ppm);
// Pixels per metre from DPI, rounded halves to even.
int32_t BmpPpmFromDpi(int dpi);
