// Helpers for the GIF and LZW tests: GIF files assembled block by block, code streams packed
// by hand, reads through the codec, files and external tools.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "image/ie_bitmap.h"
#include "io/builtin_codecs.h"
#include "io/codec_types.h"
#include "io/io_params.h"

using TBytes = std::string;
using TCodes = std::vector<std::pair<int, int>>;  // code, width

// Codes packed least (GIF, old TIFF) or most (TIFF) significant bit first.
TBytes PackCodesLsb(const TCodes& codes);
TBytes PackCodesMsb(const TCodes& codes);
// Data split into sub-blocks of at most `chunk` bytes, with the terminator.
TBytes SubBlocks(const TBytes& data, size_t chunk = 255);

// A GIF file built block by block.
struct TGifBuilder {
  TBytes bytes;
  TGifBuilder& Header(const char* version, int w, int h, uint8_t packed, uint8_t background = 0, uint8_t aspect = 0);
  TGifBuilder& Table(const std::vector<TIERGB>& colors);
  TGifBuilder& Control(uint8_t packed, int delay, uint8_t transparent);
  TGifBuilder& Comment(const std::vector<std::string>& lines);
  TGifBuilder& Descriptor(int left, int top, int w, int h, uint8_t packed);
  // Image data made by the LZW coder under test.
  TGifBuilder& Pixels(int w, int h, int bits, const std::vector<uint8_t>& indices, bool interlaced = false);
  TGifBuilder& Raw(const TBytes& b);
  TGifBuilder& Trailer();
};

// Everything a read leaves behind.
struct TGifResult {
  TIEBitmap bitmap;
  TIEAlphaSlot alpha;
  TIOParamsVals params{nullptr};
  bool aborting = false;
  const char* reason = nullptr;
  int count = -1;
  std::vector<int> progress;

  TIERGB Pixel(int x, int y);
  int Alpha(int x, int y) const;
};

struct TReadOptions {
  int index = 0;
  bool paramsOnly = false;
  bool noAlpha = false;
  bool withCoder = true;
};
std::unique_ptr<TGifResult> ReadGifBytes(const TBytes& file, const TReadOptions& options = {});

// A 5 x 1 grey-table GIF whose image data has code size cs (3 .. 8 valid, 9..11 written by
// some encoders): clear, 3, 5, the first table entry ("3 5"), the highest literal, end.
TBytes WideCodeSizeGif(int cs);

// Writes with the coder installed in the record; answers the file.
TBytes WriteGifBytes(TIEBitmap& bitmap, TIOParamsVals& params, bool* aborting = nullptr);

std::vector<uint8_t> PatternIndices(int w, int h, int colors, int seed);
std::vector<TIERGB> PatternTable(int entries, int seed);

TBytes LoadFile(const std::string& path);
void SaveFile(const std::string& path, const TBytes& bytes);
bool HaveTool(const std::string& command);
// Runs a shell command; answers whether it exited with 0.
bool RunCommand(const std::string& command);

// An ibf24RGB bitmap from PPM (P6, maxval 255) bytes; null when they are not such a file.
std::unique_ptr<TIEBitmap> ParsePpm(const TBytes& ppm);
TBytes MakePpm(TIEBitmap& rgb);

// Saves and restores the process-wide LZW slots and the GIF registry entry.
class TLzwSlotsGuard {
 public:
  TLzwSlotsGuard();
  ~TLzwSlotsGuard();

 private:
  TGifLzwDecompressFunc gd_;
  TGifLzwCompressFunc gc_;
  TTiffLzwDecompressFunc td_;
  TTiffLzwCompressFunc tc_;
};
