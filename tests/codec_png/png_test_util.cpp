/*
 * Builds, splits, rejoins, decodes and encodes PNG bytes for the codec tests, and compares them
 * with an external reference decoder. MakePng writes a file from a TPngSpec into a string through
 * libpng. SplitChunks and JoinChunks let a test edit chunks and rewrap them with fresh CRCs.
 * DecodePng runs ReadPNG on a memory view and gathers the bitmap, mask, parameters, abort flag,
 * reason and last percent into one TPngDecode, whose accessors read pixels back. ReferenceDecode
 * runs a Python script through popen and parses its output, but only when ReferenceToolsPresent
 * finds the tools.
 */
#include "tests/codec_png/png_test_util.h"

#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "codecs/png/png_codec.h"
#include "platform/stream.h"

int TPngDecode::AlphaAt(int x, int y) const {
  const TIEMask* m = Alpha.Mask();
  // A missing mask, or one without bits, counts as fully opaque (255).
  return m != nullptr && m->HasBits() ? m->GetPixel(x, y) : 255;
}

// Each pixel takes 3 bytes in its row, stored blue, green, red.
const uint8_t* TPngDecode::Pixel(int x, int y) { return Bitmap.ScanLine(y) + 3 * x; }

// Bits are packed most significant first: x = 10 reads byte 1, shifted right by 7 - 2 = 5.
int TPngDecode::Bit(int x, int y) { return (Bitmap.ScanLine(y)[x >> 3] >> (7 - (x & 7))) & 1; }

std::unique_ptr<TPngDecode> DecodePng(const std::string& bytes, bool compose, bool paramsOnly, TIERGB background) {
  auto d = std::make_unique<TPngDecode>();
  // Preset so the reader sees the caller's background and can keep or replace it.
  d->Params.PngBackground = background;
  TMemoryViewStream stream(bytes.data(), bytes.size());
  TProgressRec rec;
  // The reader writes its abort flag straight into the result.
  rec.Aborting = &d->Aborting;
  TPngDecode* raw = d.get();
  // The handler captures the raw pointer, since the decode object outlives the call; it keeps only
  // the last percent reported.
  rec.fOnProgress = [raw](void*, int per) { raw->LastPercent = per; };
  // Composing passes no mask slot, so transparency is blended into the bitmap; otherwise the alpha
  // goes to d->Alpha.
  ReadPNG(stream, d->Bitmap, d->Params, compose, compose ? nullptr : &d->Alpha, paramsOnly, rec);
  d->Reason = rec.Reason;
  return d;
}

namespace {

void AppendData(png_structp png, png_bytep data, size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void NoFlush(png_structp) {}

}  // namespace

std::string MakePng(const TPngSpec& spec) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here; the structures are freed and the failure becomes
  // an exception.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("test PNG could not be built");
  }
  png_set_write_fn(png, &out, AppendData, NoFlush);
  png_set_IHDR(png, info, spec.Width, spec.Height, spec.BitDepth, spec.ColorType,
               spec.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> plte;
  // Palette bytes are taken three at a time, and a trailing partial triple is ignored.
  for (size_t i = 0; i + 2 < spec.Palette.size(); i += 3) {
    plte.push_back(png_color{spec.Palette[i], spec.Palette[i + 1], spec.Palette[i + 2]});
  }
  if (!plte.empty()) png_set_PLTE(png, info, plte.data(), static_cast<int>(plte.size()));
  png_color_16 grey_trns{};
  if (spec.TransparentGrey >= 0) grey_trns.gray = static_cast<png_uint_16>(spec.TransparentGrey);
  // One tRNS chunk carries palette alphas, a transparent grey, or both if the spec sets both; a
  // negative TransparentGrey means none.
  if (!spec.PaletteAlpha.empty() || spec.TransparentGrey >= 0) {
    png_set_tRNS(png, info, spec.PaletteAlpha.empty() ? nullptr : spec.PaletteAlpha.data(),
                 static_cast<int>(spec.PaletteAlpha.size()), spec.TransparentGrey >= 0 ? &grey_trns : nullptr);
  }
  if (spec.PhysX >= 0) png_set_pHYs(png, info, spec.PhysX, spec.PhysY, spec.PhysUnit);
  png_color_16 bkgd{};
  // A negative field means unset. bKGD is written when the index, grey or red is set, and then
  // every field is written, with the unset ones as 0.
  if (spec.BkgdIndex >= 0 || spec.BkgdGrey >= 0 || spec.BkgdRed >= 0) {
    bkgd.index = static_cast<png_byte>(std::max(spec.BkgdIndex, 0));
    bkgd.gray = static_cast<png_uint_16>(std::max(spec.BkgdGrey, 0));
    bkgd.red = static_cast<png_uint_16>(std::max(spec.BkgdRed, 0));
    bkgd.green = static_cast<png_uint_16>(std::max(spec.BkgdGreen, 0));
    bkgd.blue = static_cast<png_uint_16>(std::max(spec.BkgdBlue, 0));
    png_set_bKGD(png, info, &bkgd);
  }
  png_write_info(png, info);
  // For Adam7 this returns 7, and libpng takes each pass's pixels from the full rows, so the same
  // rows are written once per pass; without interlacing it returns 1.
  const int passes = png_set_interlace_handling(png);
  for (int p = 0; p < passes; ++p) {
    for (const std::string& r : spec.Rows) {
      png_bytep row = reinterpret_cast<png_bytep>(const_cast<char*>(r.data()));
      png_write_rows(png, &row, 1);
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string Be32(uint32_t v) {
  return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
}

std::vector<TPngChunk> SplitChunks(const std::string& png) {
  std::vector<TPngChunk> chunks;
  size_t pos = 8;
  // Skips the 8-byte signature and reads length, type, data and CRC for each chunk; a chunk that
  // runs past the end stops the split, and CRCs are neither checked nor kept.
  while (pos + 12 <= png.size()) {
    const auto* p = reinterpret_cast<const uint8_t*>(png.data() + pos);
    const uint32_t len = (uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    if (pos + 12 + len > png.size()) break;
    chunks.push_back({png.substr(pos + 4, 4), png.substr(pos + 8, len)});
    pos += 12 + len;
  }
  return chunks;
}

std::string JoinChunks(const std::vector<TPngChunk>& chunks) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  for (const TPngChunk& c : chunks) {
    const std::string body = c.Type + c.Data;
    // The CRC covers type and data, as the PNG format requires, so edited chunks become valid
    // again.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    out += Be32(static_cast<uint32_t>(c.Data.size())) + body + Be32(static_cast<uint32_t>(crc));
  }
  return out;
}

std::string EncodePng(TIEBitmap& bitmap, TIOParamsVals& params, TIEMask* mask) {
  TMemoryStream ms;
  bool aborting = false;
  TProgressRec rec;
  rec.Aborting = &aborting;
  WritePNG(ms, bitmap, params, mask, rec);
  // An aborted write becomes an exception, so a test cannot go on with partial output.
  if (aborting) throw std::runtime_error("WritePNG aborted");
  return std::string(reinterpret_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
}

std::string ReadFileBytes(const std::string& path) {
  // A missing file gives an empty string.
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool ReferenceToolsPresent() {
  // Checked once and then cached for the rest of the process.
  static const bool present =
      ::access("/usr/bin/python3", X_OK) == 0 && ::access("/usr/bin/pngtopam", X_OK) == 0 &&
      std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
  return present;
}

bool ReferenceDecode(const std::string& mode, const std::string& path, TPngReference& out) {
  if (!ReferenceToolsPresent()) return false;
  // The path is placed between single quotes for the shell.
  const std::string cmd = "/usr/bin/python3 " ZX_SOURCE_DIR "/tests/codec_png/png_reference.py " + mode + " '" + path + "'";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return false;
  std::string data;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) data.append(buf, n);
  if (::pclose(p) != 0) return false;
  const size_t nl = data.find('\n');
  // The output starts with a line giving the width, the height and a kind word; the samples follow
  // that line.
  if (nl == std::string::npos) return false;
  char kind[8] = {};
  if (std::sscanf(data.c_str(), "%d %d %7s", &out.Width, &out.Height, kind) != 3) return false;
  out.Bits = std::string(kind) == "bits";
  out.Samples = data.substr(nl + 1);
  // Bilevel output has one byte per pixel and other output four; any other length counts as a
  // failure.
  const size_t want = static_cast<size_t>(out.Width) * out.Height * (out.Bits ? 1 : 4);
  return out.Samples.size() == want;
}
