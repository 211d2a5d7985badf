/*
 * Runs test bytes through the built-in codec table. Decode, Encode and Probe each install the PCX,
 * TGA and PXM codecs, wrap the data in a memory stream and call the codec's Reader, Writer or
 * Probe, and hand the abort flag and reason back to the test. MakeRgb, MakeMono and Pixel build
 * and read 24-bit and one-bit bitmaps; one-bit rows are packed most significant bit first, with 1
 * meaning white. CountDifferent compares pixel by pixel through Pixel. ParseNetpbm, and
 * PillowPixels through Shell and Python, give reference pixels without the codecs under test, and
 * Put8/16/32 build hand-made headers.
 */
#include "tests/codec_small/small_util.h"

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include "codecs/pcx/pcx_install.h"
#include "codecs/pxm/pxm_install.h"
#include "codecs/tga/tga_install.h"
#include "platform/stream.h"

// call_once installs the codecs a single time even if tests run on several threads, and every
// entry point calls this, so no test depends on running after another.
void InstallSmallCodecs() {
  static std::once_flag once;
  std::call_once(once, [] {
    IEInstallPCXCodec();
    IEInstallTGACodec();
    IEInstallPXMCodec();
  });
}

std::unique_ptr<Decoded> Decode(TIEFileType type, const Bytes& data, const DecodeOptions& opt) {
  InstallSmallCodecs();
  auto d = std::make_unique<Decoded>();
  // prepare runs before the reader, so a test can preset parameters and then see which ones the
  // reader overwrites or resets.
  if (opt.prepare) opt.prepare(d->params);
  TMemoryViewStream s(data.data(), data.size());
  TProgressRec rec;
  // The codec signals an abort through this pointer, so the result lands directly in the returned
  // Decoded.
  rec.Aborting = &d->aborted;
  TIEReadArgs args{s, d->bitmap, d->params, opt.paramsOnly, rec};
  // A null alpha pointer leaves the reader nowhere to put alpha; the TGA tests rely on this to
  // check that alpha bytes are skipped.
  args.Alpha = opt.withAlpha ? &d->alpha : nullptr;
  // A length of zero or less means the whole buffer.
  args.Length = opt.length > 0 ? opt.length : static_cast<int64_t>(data.size());
  IEBuiltinCodec(type).Reader(args);
  // The reason is copied only when the codec set one, so a successful decode keeps an empty
  // string.
  if (rec.Reason != nullptr) d->reason = rec.Reason;
  return d;
}

Bytes Encode(TIEFileType type, TIEBitmap& bmp, TIOParamsVals& params, TIEMask* alpha, bool* aborted) {
  InstallSmallCodecs();
  TMemoryStream s;
  // The writer's abort flag is local and reaches the caller only through the optional pointer.
  bool flag = false;
  TProgressRec rec;
  rec.Aborting = &flag;
  TIEWriteArgs args{s, bmp, params, rec};
  args.Alpha = alpha;
  IEBuiltinCodec(type).Writer(args);
  if (aborted != nullptr) *aborted = flag;
  // Copies the memory stream out; a writer that wrote nothing gives an empty vector, which tests
  // check for.
  return Bytes(s.Memory(), s.Memory() + s.Size());
}

bool Probe(TIEFileType type, const Bytes& data) {
  InstallSmallCodecs();
  TMemoryViewStream s(data.data(), data.size());
  return IEBuiltinCodec(type).Probe(s);
}

std::unique_ptr<TIEBitmap> MakeRgb(int w, int h, const std::function<TIERGB(int, int)>& colour) {
  auto b = std::make_unique<TIEBitmap>();
  b->SetStorage(ibsMemory);
  b->Allocate(w, h, ibf24RGB);
  for (int y = 0; y < h; ++y) {
    uint8_t* p = b->ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const TIERGB c = colour(x, y);
      // Copies the colour's first three bytes in member order, the same order in which Pixel reads
      // them back, so MakeRgb and Pixel agree whatever the byte order of TIERGB.
      std::memcpy(p + 3 * x, &c, 3);
    }
  }
  return b;
}

std::unique_ptr<TIEBitmap> MakeMono(int w, int h, const std::function<bool(int, int)>& white) {
  auto b = std::make_unique<TIEBitmap>();
  b->SetStorage(ibsMemory);
  b->Allocate(w, h, ibf1Bit);
  for (int y = 0; y < h; ++y) {
    // Only white pixels are written, as bit 7 - (x & 7) of byte x / 8; for example, x = 9 sets
    // 0x40 in byte 1.
    uint8_t* p = b->ScanLine(y);
    for (int x = 0; x < w; ++x)
      if (white(x, y)) p[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
  }
  return b;
}

TIERGB Pixel(TIEBitmap& bmp, int x, int y) {
  const uint8_t* p = bmp.ScanLine(y);
  // One-bit rows use the same bit order as MakeMono.
  if (bmp.PixelFormat() == ibf1Bit) {
    const bool white = (p[x >> 3] >> (7 - (x & 7))) & 1;
    return white ? CreateRGB(255, 255, 255) : CreateRGB(0, 0, 0);
  }
  // Any other format is read as three bytes per pixel, so this only suits 24-bit bitmaps.
  return TIERGB{p[3 * x], p[3 * x + 1], p[3 * x + 2]};
}

namespace {
bool Near(const TIERGB& a, const TIERGB& b, int tol) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
}  // namespace

int CountDifferent(TIEBitmap& a, TIEBitmap& b, int tolerance) {
  // A size mismatch returns -1, so a caller expecting 0 fails rather than reading out of range.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += !Near(Pixel(a, x, y), Pixel(b, x, y), tolerance);
  return n;
}

int CountDifferent(TIEBitmap& a, const RefImage& ref, int tolerance) {
  if (a.Width() != ref.width || a.Height() != ref.height) return -1;
  int n = 0;
  for (int y = 0; y < ref.height; ++y)
    for (int x = 0; x < ref.width; ++x) n += !Near(Pixel(a, x, y), ref.At(x, y), tolerance);
  return n;
}

TIERGB Gradient(int x, int y) {
  // The casts wrap each channel modulo 256; for example, (40, 0) gives red 280, stored as 24.
  return CreateRGB(static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 5 + 3), static_cast<uint8_t>((x ^ y) * 3));
}

TIERGB FewColours(int x, int y) {
  static const TIERGB k[6] = {CreateRGB(255, 0, 0), CreateRGB(0, 128, 0), CreateRGB(0, 0, 255),
                              CreateRGB(255, 255, 255), CreateRGB(0, 0, 0), CreateRGB(200, 200, 40)};
  // The colours form blocks 3 pixels wide and 2 rows high; (7, 3) gives index (2 + 1 * 2) % 6 = 4,
  // which is black.
  return k[((x / 3) + (y / 2) * 2) % 6];
}

Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // Reads the whole file as binary; a path that cannot be opened gives no bytes.
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& data) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// `command -v` exits with 0 only when the shell finds the name; its output is discarded.
bool HaveTool(const std::string& name) { return Shell("command -v " + name + " >/dev/null 2>&1") == 0; }

int Shell(const std::string& command) {
  const int rc = std::system(command.c_str());
  // -1 means system() itself failed; otherwise the command's exit code is returned.
  return rc == -1 ? -1 : WEXITSTATUS(rc);
}

namespace {
// Header numbers of a netpbm file, comments skipped.
bool NextInt(const Bytes& d, size_t& i, int& v) {
  // Loops because whitespace and '#' lines may alternate several times before the next number.
  for (;;) {
    while (i < d.size() && std::isspace(d[i])) ++i;
    if (i < d.size() && d[i] == '#') {
      while (i < d.size() && d[i] != '\n') ++i;
      continue;
    }
    break;
  }
  // End of data or a non-digit fails, which also rules out signs, so the values read are never
  // negative.
  if (i >= d.size() || !std::isdigit(d[i])) return false;
  v = 0;
  while (i < d.size() && std::isdigit(d[i])) v = v * 10 + (d[i++] - '0');
  return true;
}
}  // namespace

bool ParseNetpbm(const Bytes& d, RefImage& out) {
  // Only the binary magics are accepted; ASCII netpbm returns false.
  if (d.size() < 3 || d[0] != 'P' || (d[1] != '4' && d[1] != '5' && d[1] != '6')) return false;
  size_t i = 2;
  int w, h, max = 1;
  if (!NextInt(d, i, w) || !NextInt(d, i, h)) return false;
  // P4 has no maximum, so max stays 1 and is never used for that type.
  if (d[1] != '4' && !NextInt(d, i, max)) return false;
  // Larger maxima mean two bytes per sample, which this parser does not read.
  if (max > 255) return false;
  // Skips exactly one whitespace byte after the header; pixel data may begin with bytes that look
  // like whitespace.
  ++i;  // the single separator
  out.width = w;
  out.height = h;
  out.pixels.assign(static_cast<size_t>(w) * h, TIERGB{});
  // P4 rounds a row up to whole bytes (w = 10 gives 2), P5 uses one byte per pixel and P6 three.
  const size_t rowBytes = d[1] == '4' ? (w + 7) / 8 : d[1] == '5' ? w : 3 * static_cast<size_t>(w);
  // All rows must be present before any are read.
  if (d.size() < i + rowBytes * h) return false;
  for (int y = 0; y < h; ++y) {
    const uint8_t* p = d.data() + i + rowBytes * y;
    for (int x = 0; x < w; ++x) {
      TIERGB& c = out.pixels[static_cast<size_t>(y) * w + x];
      if (d[1] == '4') {
        // In P4 a set bit is black, the opposite of MakeMono's in-memory convention.
        const uint8_t v = ((p[x >> 3] >> (7 - (x & 7))) & 1) ? 0 : 255;
        c = CreateRGB(v, v, v);
      } else if (d[1] == '5') {
        // Scales to 0..255 with integer division; with max = 100, sample 50 gives 12750 / 100 =
        // 127.
        const auto v = static_cast<uint8_t>(p[x] * 255 / max);
        c = CreateRGB(v, v, v);
      } else {
        // P6 samples are copied without scaling by the maximum.
        c = CreateRGB(p[3 * x], p[3 * x + 1], p[3 * x + 2]);
      }
    }
  }
  return true;
}

bool PillowPixels(const std::string& path, RefImage& rgb, std::vector<uint8_t>& alpha, TIERGB bg) {
  // Checks that PIL can be imported, so a missing Pillow returns false before any file is written.
  if (Shell("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0) return false;
  const std::string out = path + ".pillow.raw";
  char script[1024];
  // The script writes width and height as little-endian 16-bit values, then R, G, B, A for every
  // pixel; a fully transparent pixel gets bg's colour with alpha 0. The two paths are passed as
  // single-quoted arguments.
  std::snprintf(script, sizeof(script),
                "/usr/bin/python3 -c \"\n"
                "import sys\nfrom PIL import Image\n"
                "im=Image.open(sys.argv[1]); im.load(); im=im.convert('RGBA')\n"
                "w,h=im.size; px=im.load(); o=open(sys.argv[2],'wb'); o.write(bytes([w&255,w>>8,h&255,h>>8]))\n"
                "for y in range(h):\n"
                " for x in range(w):\n"
                "  r,g,b,a=px[x,y]\n"
                "  o.write(bytes([r,g,b,a] if a else [%d,%d,%d,0]))\n"
                "\" '%s' '%s' >/dev/null 2>&1",
                bg.r, bg.g, bg.b, path.c_str(), out.c_str());
  if (Shell(script) != 0) return false;
  const Bytes d = ReadFile(out);
  // The temporary raw file is deleted once read, whatever its contents.
  std::remove(out.c_str());
  if (d.size() < 4) return false;
  rgb.width = d[0] | (d[1] << 8);
  rgb.height = d[2] | (d[3] << 8);
  const size_t n = static_cast<size_t>(rgb.width) * rgb.height;
  // Exactly 4 header bytes plus 4 per pixel are required; a 2x1 image needs 12 bytes.
  if (d.size() != 4 + 4 * n) return false;
  rgb.pixels.resize(n);
  alpha.resize(n);
  for (size_t i = 0; i < n; ++i) {
    rgb.pixels[i] = CreateRGB(d[4 + 4 * i], d[5 + 4 * i], d[6 + 4 * i]);
    alpha[i] = d[7 + 4 * i];
  }
  return true;
}

void Put8(Bytes& b, int v) { b.push_back(static_cast<uint8_t>(v)); }
// Low byte first: Put16(0x1234) appends 0x34, 0x12; Put32 continues the pattern for four bytes.
void Put16(Bytes& b, int v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
