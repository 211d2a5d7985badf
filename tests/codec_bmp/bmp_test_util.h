// Shared pieces of the BMP codec tests: reading and writing through the codec in memory, and
// a builder for hand-made files.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/ie_bitmap.h"
#include "io/io_params.h"

struct BmpResult {
  std::unique_ptr<TIEBitmap> bitmap = std::make_unique<TIEBitmap>();
  std::unique_ptr<TIOParamsVals> params = std::make_unique<TIOParamsVals>(nullptr);
  bool aborting = false;
  std::string reason;
};

// Reads bytes as the stream loader does (length 0) or with the given length.
BmpResult ReadBmpBytes(const std::string& bytes, int64_t length = 0, bool paramsOnly = false);
// Reads a file as the file loader does (length = file size).
BmpResult ReadBmpFile(const std::string& path);
std::string FileBytes(const std::string& path);

// Writes through the codec into memory; aborting tells whether the write failed.
std::string WriteBmpBytes(TIEBitmap& bmp, TIOParamsVals& params, bool* aborting = nullptr);

// A 24-bit test picture: colour blocks of block pixels taken from a fixed list of colours, so
// that it quantizes exactly to palettes of that many colours and has long runs.
std::unique_ptr<TIEBitmap> BlockImage(int w, int h, int colours, int block);

// A hand-made BMP: fields default to a valid 40-byte-header file; -1 means "compute".
struct BmpSpec {
  uint32_t headerSize = 40;
  uint32_t headerSizeField = 0;  // non-zero: written instead of headerSize
  int32_t width = 4;
  int32_t height = 2;
  uint16_t planes = 1;
  uint16_t bits = 8;
  uint32_t compression = 0;
  uint32_t imageSize = 0;
  int32_t ppmX = 2835;
  int32_t ppmY = 2835;
  uint32_t colorsUsed = 0;
  std::vector<TIERGB> palette;
  std::vector<uint32_t> masksAfterHeader;    // written between the header and the colour table
  std::array<uint32_t, 3> headerMasks{};    // at header offset 40 when the header is large enough
  std::vector<uint8_t> pixels;
  int64_t pixelOffset = -1;
  int64_t fileSize = -1;
};
std::string BuildBmp(const BmpSpec& s);

uint32_t Le32(const std::string& bytes, size_t at);
uint16_t Le16(const std::string& bytes, size_t at);
