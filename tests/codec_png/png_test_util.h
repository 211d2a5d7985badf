// Helpers of the PNG codec tests: decoding through the codec, building PNG files with libpng
// directly, raw chunk surgery, and the independent reference decoder.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/builtin_codecs.h"
#include "io/codec_types.h"
#include "io/io_params.h"

// One ReadPNG call and what it left behind.
struct TPngDecode {
  TIEBitmap Bitmap;
  TIEAlphaSlot Alpha;
  TIOParamsVals Params{nullptr};
  bool Aborting = false;
  const char* Reason = nullptr;
  int LastPercent = -1;
  // The mask value at (x, y), 255 when no mask was made.
  int AlphaAt(int x, int y) const;
  // Blue, green, red of a 24-bit pixel.
  const uint8_t* Pixel(int x, int y);
  // The bit at (x, y) of a 1-bit bitmap.
  int Bit(int x, int y);
};

// Reads bytes with ReadPNG; compose selects background composition (no mask slot given).
std::unique_ptr<TPngDecode> DecodePng(const std::string& bytes, bool compose = false, bool paramsOnly = false,
                                      TIERGB background = {});

// What a PNG built for a test holds; rows are the file's raw packed samples.
struct TPngSpec {
  int Width = 1;
  int Height = 1;
  int ColorType = 2;  // PNG colour type
  int BitDepth = 8;
  bool Interlaced = false;
  std::vector<std::string> Rows;
  std::vector<uint8_t> Palette;  // r, g, b triples
  std::vector<uint8_t> PaletteAlpha;
  int TransparentGrey = -1;      // tRNS of a grey file
  int PhysX = -1, PhysY = -1, PhysUnit = 1;
  int BkgdIndex = -1;            // palette bKGD
  int BkgdGrey = -1;             // grey bKGD
  int BkgdRed = -1, BkgdGreen = -1, BkgdBlue = -1;
};
std::string MakePng(const TPngSpec& spec);

// Chunk surgery on a PNG's bytes.
struct TPngChunk {
  std::string Type;
  std::string Data;
};
std::vector<TPngChunk> SplitChunks(const std::string& png);
// The signature and the chunks, each with a correct CRC.
std::string JoinChunks(const std::vector<TPngChunk>& chunks);
std::string Be32(uint32_t v);

// Encodes with WritePNG into memory.
std::string EncodePng(TIEBitmap& bitmap, TIOParamsVals& params, TIEMask* mask = nullptr);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// The reference decoder's answer (see png_reference.py).
struct TPngReference {
  int Width = 0;
  int Height = 0;
  bool Bits = false;     // w*h bytes of 0/1
  std::string Samples;   // else w*h*4 bytes R, G, B, A
};
// mode "suite" (pngtopam with exact transparency) or "pillow". False when the tools are missing.
bool ReferenceDecode(const std::string& mode, const std::string& path, TPngReference& out);
bool ReferenceToolsPresent();
