// Shared helpers of the JPEG codec tests: pattern images, in-memory encode and decode, raw
// segment surgery on JPEG bytes, and the libjpeg-turbo command-line tools.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"

// A smooth colour pattern (compresses well, so decoded pixels stay close to it).
void FillPattern(TIEBitmap& b, int w, int h);

// One decode or encode with its own flag and parameters.
struct TJpegRun {
  TIEBitmap bitmap;
  std::unique_ptr<TIOParamsVals> params = std::make_unique<TIOParamsVals>(nullptr);
  bool aborting = false;
  TProgressRec progress;
  TJpegRun() { progress.Aborting = &aborting; }
  TJpegRun(const TJpegRun&) = delete;
  TJpegRun& operator=(const TJpegRun&) = delete;
};

using TParamsSetup = std::function<void(TIOParamsVals&)>;

// WriteJPEG of the bitmap into memory.
std::string EncodeJpeg(TIEBitmap& bitmap, const TParamsSetup& setup = {});
// A w x h pattern image written with the given parameters.
std::string EncodePattern(int w, int h, const TParamsSetup& setup = {});
// ReadJPEG of the bytes into run.
void DecodeJpeg(const std::string& bytes, TJpegRun& run, bool paramsOnly = false, const TParamsSetup& setup = {});

// Offset just past SOI and, when the first segment is APP0, past it too.
size_t AfterLeadingApp0(const std::string& jpeg);
// A marker segment FF code, length, payload.
std::string Segment(uint8_t code, const std::string& payload);
// Offset of the first FF code marker at or after from (npos when none).
size_t FindMarker(const std::string& jpeg, uint8_t code, size_t from = 0);

// Largest difference of any sample between two equally sized 24-bit bitmaps (-1 when the
// sizes differ).
int MaxDifference(TIEBitmap& a, TIEBitmap& b);
// Largest difference between a bitmap and interleaved RGB bytes of the same size (-1 when
// the sizes differ).
int MaxDifferenceRGB(TIEBitmap& a, int w, int h, const std::vector<uint8_t>& rgb);

// Tool helpers: true when the program is on the PATH.
bool HaveTool(const std::string& name);
// Runs a shell command; answers its exit status.
int RunCommand(const std::string& command);
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
// Reads a binary PPM or PGM (greyscale expanded) as interleaved RGB.
bool ReadPnm(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb);
// Writes the bitmap as a binary PPM.
void WritePpm(const std::string& path, TIEBitmap& b);
