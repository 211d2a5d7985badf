// Shared pieces of the TIFF codec tests: a builder for hand-made files, reading and writing
// through the codec in memory, and running the libtiff and netpbm tools.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/builtin_codecs.h"
#include "io/io_params.h"

struct TiffTag {
  uint16_t Tag;
  uint16_t Type;
  std::vector<uint32_t> Values;  // SHORT, LONG; RATIONAL as numerator, denominator pairs
  std::string Bytes;             // ASCII (with its NUL) and UNDEFINED
};

TiffTag Short(uint16_t tag, std::vector<uint32_t> v);
TiffTag Long(uint16_t tag, std::vector<uint32_t> v);
TiffTag Rational(uint16_t tag, uint32_t num, uint32_t den);
TiffTag Ascii(uint16_t tag, const std::string& text);
TiffTag Undefined(uint16_t tag, const std::string& bytes);

class TiffBuilder {
 public:
  explicit TiffBuilder(bool intel = true);
  // Appends raw bytes and answers their offset.
  uint32_t Blob(const std::string& bytes);
  // Writes an IFD (after any values that do not fit their entries) and links it from the
  // previous one (or the header); answers its offset.
  uint32_t Page(std::vector<TiffTag> tags);
  // An IFD outside the page chain (an Exif IFD); answers its offset.
  uint32_t Ifd(std::vector<TiffTag> tags);
  // Offset of the link field of the last IFD written.
  size_t LastLinkAt() const { return lastLink_; }
  void Put32(size_t at, uint32_t v);
  std::string& Bytes() { return b_; }

 private:
  void Put16(size_t at, uint16_t v);
  void Add16(uint16_t v);
  void Add32(uint32_t v);

  bool intel_;
  std::string b_;
  size_t lastLink_ = 4;
};

// A one-strip page of the given pixel bytes with the usual tags; `extra` tags are added.
std::string OneStripTiff(uint32_t w, uint32_t h, uint32_t spp, uint32_t bps, uint32_t photometric,
                         const std::string& pixels, std::vector<TiffTag> extra = {}, bool intel = true,
                         uint32_t compression = 1);

struct TiffRead {
  std::unique_ptr<TIEBitmap> Bitmap = std::make_unique<TIEBitmap>();
  std::unique_ptr<TIOParamsVals> Params = std::make_unique<TIOParamsVals>(nullptr);
  std::unique_ptr<TIEAlphaSlot> Alpha = std::make_unique<TIEAlphaSlot>();
  int Pages = 0;
  bool Aborting = false;
  std::string Reason;
  TIERGB Pixel(int x, int y) const { return Bitmap->GetPixelRGB(x, y); }
};

struct TiffReadOptions {
  int Page = 0;
  bool ParamsOnly = false;
  bool NoAlpha = false;
  bool AdjustOrientation = true;
};

TiffRead ReadTiffBytes(const std::string& bytes, TiffReadOptions opt = {});
std::string WriteTiffBytes(TIEBitmap& bmp, TIOParamsVals& params, bool* aborting = nullptr);

std::string FileBytes(const std::string& path);
void SaveBytes(const std::string& path, const std::string& bytes);

// A scratch folder removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

// A path in single quotes for the shell.
std::string Quoted(const std::string& s);
bool HaveTool(const std::string& tool);
// Runs a shell command; answers its exit status.
int RunTool(const std::string& command);

// A decoded PNM (P4, P5, P6): RGB per pixel.
struct Pnm {
  int Width = 0, Height = 0;
  std::vector<TIERGB> Pixels;  // b, g, r order as TIERGB
  bool Ok() const { return Width > 0; }
};
Pnm ReadPnm(const std::string& path);

// Count of pixels that differ between a bitmap and a PNM of the same size (-1: sizes differ).
int64_t CountDifferences(TIEBitmap& bitmap, const Pnm& pnm);

// The libtiff-based fixture helper (tiff_fixture_tool.cpp); empty when libtiff is missing.
std::string FixtureTool();
// libtiff's RGBA reading of a page (top row first), or empty when libtiff refuses it.
struct RgbaImage {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;  // r, g, b, a
  bool Ok() const { return Width > 0; }
};
RgbaImage LibtiffRgba(const std::string& path, int page = 0);
// Writes samples through libtiff: `args` are the helper's key=value settings.
bool LibtiffWrite(const std::string& path, const std::string& args, const std::string& samples);

// Installs the TIFF LZW coder into the process-wide slots for one test.
struct LzwSlots {
  TTiffLzwDecompressFunc d = DefaultTiffLzwDecompress;
  TTiffLzwCompressFunc c = DefaultTiffLzwCompress;
  LzwSlots();
  ~LzwSlots();
};
