// The values of one page that decoding uses, taken from its directory with their defaults.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "image/ie_types.h"
#include "io/codec_types.h"

class TIFFDirectory;

struct TIFFImageInfo {
  int64_t ImageWidth = 0;
  int64_t ImageLength = 0;
  int SamplesPerPixel = 1;
  int BitsPerSample = 1;
  int SampleFormat = 1;  // 1 unsigned, 2 signed, 3 floating point
  int64_t RowsPerStrip = 0;
  int64_t TileWidth = -1;
  int64_t TileLength = -1;
  int Photometric = 2;
  int PlanarConfiguration = 1;
  int Orientation = 1;
  int Compression = 1;
  std::vector<uint64_t> StripOffsets, StripByteCounts, TileOffsets, TileByteCounts;
  std::vector<TIERGB> ColorMap;  // 2^BitsPerSample entries, or empty
  int ResolutionUnit = 2;
  double XResolution = 0;
  double YResolution = 0;
  int Predictor = 1;
  int64_t T4Options = 0;
  int FillOrder = 1;
  double XPosition = 0;
  double YPosition = 0;
  std::string Software;
  bool HasJPEGProc = false;
  int64_t JPEGInterchangeFormat = 0;
  int64_t JPEGInterchangeFormatLength = 0;
  bool HasJPEGQTables = false;  // old-style JPEG whose tables are kept apart from its strips
  int ExtraSamples = 0;
  std::vector<uint8_t> JpegTables;
  int YCbCrSubH = 2, YCbCrSubV = 2;  // YCbCrSubsampling
  double YCbCrCoefficients[3] = {0.299, 0.587, 0.114};
  double ReferenceBlackWhite[6] = {0, 255, 128, 255, 128, 255};  // JPEGTables of compression 7: SOI, tables, EOI
  bool Intel = true;
  TTiffLzwDecompressFunc LzwDecompress = nullptr;
  bool NoAlpha = false;

  bool Tiled() const { return TileWidth > 0 || TileLength > 0; }
  // YCbCr data in units that the reader converts itself (JPEG pages come out of libjpeg as RGB).
  bool YCbCrUnits() const { return Photometric == 6 && Compression != 6 && Compression != 7; }
};

// Fills info from the page's directory; answers a reason when the page cannot be described
// (bits per sample that disagree), else null.
const char* ReadTIFFImageInfo(const TIFFDirectory& dir, TIFFImageInfo& info);
