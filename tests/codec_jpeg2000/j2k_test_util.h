// Shared helpers of the JPEG 2000 codec tests: in-memory reads and writes, code streams built
// directly with OpenJPEG (any precision, sub-sampling, colour space), and the OpenJPEG tools.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <openjpeg.h>

#include "codecs/jpeg2000/jpeg2000_codec.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"

// One read or write with its own flag and parameters.
struct TJ2kRun {
  TIEBitmap bitmap;
  std::unique_ptr<TIOParamsVals> params = std::make_unique<TIOParamsVals>(nullptr);
  bool aborting = false;
  TProgressRec progress;
  TJ2kRun() { progress.Aborting = &aborting; }
  TJ2kRun(const TJ2kRun&) = delete;
  TJ2kRun& operator=(const TJ2kRun&) = delete;
};

// A smooth colour pattern in an ibf24RGB bitmap.
void FillPattern(TIEBitmap& b, int w, int h);
// ReadJ2000 of bytes into run.
void DecodeJ2k(const std::string& bytes, TJ2kRun& run, bool paramsOnly = false);
// WriteJ2000 of the bitmap into memory with the run's parameters.
std::string EncodeJ2k(TJ2kRun& run, TIEBitmap& bitmap, TIEJ2kFormat format);

// One component of a test image: geometry and a sample function on the component's own grid.
struct TTestComponent {
  int prec = 8;
  bool sgnd = false;
  int dx = 1;
  int dy = 1;
  std::function<int(int x, int y)> value;
};
// Lossless code stream (or JP2 file) of a w x h image built with OpenJPEG itself.
std::string OpjEncode(int w, int h, const std::vector<TTestComponent>& comps, OPJ_COLOR_SPACE space,
                      OPJ_CODEC_FORMAT codec, int x0 = 0, int y0 = 0);

struct TOpjInfo {
  int width = 0, height = 0, numcomps = 0, prec = 0;
  OPJ_COLOR_SPACE space = OPJ_CLRSPC_UNKNOWN;
};
// Header facts read back with OpenJPEG (false when it cannot read them).
bool OpjInfo(const std::string& bytes, TOpjInfo& info);

// Largest difference between a 24-bit bitmap and interleaved RGB bytes (-1 on a size mismatch).
int MaxDifferenceRGB(TIEBitmap& a, int w, int h, const std::vector<uint8_t>& rgb);
// The bitmap's pixel as R, G, B.
void PixelRGB(TIEBitmap& b, int x, int y, int rgb[3]);

bool HaveTool(const std::string& name);
int RunCommand(const std::string& command);
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
// A binary PGM or PPM (8 or 16 bits per sample): samples interleaved, maxval and channels.
struct TPnm {
  int w = 0, h = 0, channels = 0, maxval = 0;
  std::vector<int> samples;
};
bool ReadPnm(const std::string& path, TPnm& pnm);
// Writes an ibf24RGB bitmap as a binary PPM.
void WritePpm(const std::string& path, TIEBitmap& b);
