// Helpers for the PCX, TGA, PXM, ICO and CUR tests: encoding and decoding through the built-in
// codec table, synthetic images, and the reference tools.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/builtin_codecs.h"
#include "io/io_params.h"

using Bytes = std::vector<uint8_t>;

// Installs the three codecs of this folder once.
void InstallSmallCodecs();

struct Decoded {
  TIEBitmap bitmap;
  TIOParamsVals params{nullptr};
  TIEAlphaSlot alpha;
  bool aborted = false;
  std::string reason;
  TIEMask* Mask() { return alpha.Mask(); }
};

struct DecodeOptions {
  bool paramsOnly = false;
  bool withAlpha = true;
  int64_t length = 0;
  std::function<void(TIOParamsVals&)> prepare;  // sets reader parameters (image index, background)
};

std::unique_ptr<Decoded> Decode(TIEFileType type, const Bytes& data, const DecodeOptions& opt = {});
// Encodes through the codec; answers the bytes and sets *aborted when given.
Bytes Encode(TIEFileType type, TIEBitmap& bmp, TIOParamsVals& params, TIEMask* alpha = nullptr,
             bool* aborted = nullptr);
bool Probe(TIEFileType type, const Bytes& data);

// A memory-stored bitmap whose pixel (x, y) is colour(x, y).
std::unique_ptr<TIEBitmap> MakeRgb(int w, int h, const std::function<TIERGB(int, int)>& colour);
std::unique_ptr<TIEBitmap> MakeMono(int w, int h, const std::function<bool(int, int)>& white);
// The colour of a pixel of an ibf24RGB or ibf1Bit bitmap (bit 1 = white).
TIERGB Pixel(TIEBitmap& bmp, int x, int y);
// Counts pixels of a that differ from b by more than tolerance in any channel (sizes must match).
int CountDifferent(TIEBitmap& a, TIEBitmap& b, int tolerance = 0);

// A few synthetic pictures used across tests.
TIERGB Gradient(int x, int y);        // many colours
TIERGB FewColours(int x, int y);      // six colours in stripes and blocks

Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& data);
bool HaveTool(const std::string& name);
// Runs a shell command; answers its exit status.
int Shell(const std::string& command);
// Netpbm output (P4, P5 or P6) parsed independently of the codec under test: rows of RGB.
struct RefImage {
  int width = 0, height = 0;
  std::vector<TIERGB> pixels;  // row-major, top row first
  TIERGB At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
bool ParseNetpbm(const Bytes& data, RefImage& out);
// Pixels of an image file as Pillow sees them (RGBA composited on `background` where alpha is
// 0, alpha kept), through /usr/bin/python3. False when Pillow is unavailable or fails.
bool PillowPixels(const std::string& path, RefImage& rgb, std::vector<uint8_t>& alpha,
                  TIERGB background = CreateRGB(255, 255, 255));
// Compares a decoded bitmap with a reference; answers the number of differing pixels.
int CountDifferent(TIEBitmap& a, const RefImage& ref, int tolerance = 0);

// Little-endian byte building.
void Put8(Bytes& b, int v);
void Put16(Bytes& b, int v);
void Put32(Bytes& b, uint32_t v);
