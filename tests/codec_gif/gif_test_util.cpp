/*
 * Builds inputs and runs the codec for the GIF and LZW tests. TGifBuilder's chained calls append
 * GIF blocks to one byte string in the order they are made, and the Pack helpers turn (code,
 * width) lists into bytes either least or most significant bit first. ReadGifBytes and
 * WriteGifBytes run the codec on in-memory streams, and the read gathers its bitmap, parameters,
 * progress steps and abort reason into one TGifResult. The other helpers make seeded index
 * patterns and colour tables, move bytes to and from files and PPM images, run shell commands, and
 * put back the process-wide LZW slots when a TLzwSlotsGuard leaves scope.
 */
#include "tests/codec_gif/gif_test_util.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "codecs/gif/gif_codec.h"
#include "codecs/lzw/gif_lzw.h"
#include "image/ie_mask.h"
#include "io/format_registry.h"
#include "platform/stream.h"

namespace {
// Copies the whole stream from offset 0, whatever its current position, so callers need not rewind
// after writing.
TBytes StreamBytes(TMemoryStream& ms) {
  TBytes out(static_cast<size_t>(ms.Size()), '\0');
  ms.Seek(0, soBeginning);
  ms.Read(out.data(), ms.Size());
  return out;
}
// Appends the low 16 bits of v, low byte first: 0x102 writes 02 01.
void Put16(TBytes& b, int v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}
}  // namespace

// Each code is placed above the n bits already pending, and whole bytes leave from the bottom.
// Example: (4,3), (1,3), (1,3) build 4 + 8 + 64 = 0x4C with n = 9, so 0x4C is emitted and a last
// 0x00 byte carries the one pending bit.
TBytes PackCodesLsb(const TCodes& codes) {
  TBytes out;
  uint32_t acc = 0;
  int n = 0;
  for (auto [code, width] : codes) {
    acc |= static_cast<uint32_t>(code) << n;
    n += width;
    for (; n >= 8; n -= 8, acc >>= 8) out += static_cast<char>(acc & 0xFF);
  }
  if (n > 0) out += static_cast<char>(acc & 0xFF);
  return out;
}

// Each code is shifted in below the pending bits, and bytes are taken from the top n of them.
// Older bits pass out of the 64-bit accumulator but are never read again. Example: 256 at width 9
// emits 0x80 and keeps one 0 bit, then 65 emits 0x10.
TBytes PackCodesMsb(const TCodes& codes) {
  TBytes out;
  uint64_t acc = 0;
  int n = 0;
  for (auto [code, width] : codes) {
    acc = (acc << width) | static_cast<uint32_t>(code);
    n += width;
    for (; n >= 8; n -= 8) out += static_cast<char>((acc >> (n - 8)) & 0xFF);
  }
  // The last n bits move to the top of a byte, with zeros below them.
  if (n > 0) out += static_cast<char>((acc << (8 - n)) & 0xFF);
  return out;
}

// Each block is a length byte and up to chunk bytes. 300 bytes with chunk 255 give blocks of 255
// and 45, then the 0 terminator, and empty data gives only the terminator.
TBytes SubBlocks(const TBytes& data, size_t chunk) {
  TBytes out;
  for (size_t at = 0; at < data.size(); at += chunk) {
    const size_t n = std::min(chunk, data.size() - at);
    out += static_cast<char>(n);
    out += data.substr(at, n);
  }
  out += '\0';
  return out;
}

// Writes the version text as given, then the screen fields. No table is added here, so a Table
// call must follow when the packed byte announces one.
TGifBuilder& TGifBuilder::Header(const char* version, int w, int h, uint8_t packed, uint8_t background,
                                 uint8_t aspect) {
  bytes += version;
  Put16(bytes, w);
  Put16(bytes, h);
  bytes += static_cast<char>(packed);
  bytes += static_cast<char>(background);
  bytes += static_cast<char>(aspect);
  return *this;
}

TGifBuilder& TGifBuilder::Table(const std::vector<TIERGB>& colors) {
  for (const TIERGB& c : colors) {
    bytes += static_cast<char>(c.r);
    bytes += static_cast<char>(c.g);
    bytes += static_cast<char>(c.b);
  }
  return *this;
}

TGifBuilder& TGifBuilder::Control(uint8_t packed, int delay, uint8_t transparent) {
  bytes += "\x21\xF9\x04";
  bytes += static_cast<char>(packed);
  Put16(bytes, delay);
  bytes += static_cast<char>(transparent);
  bytes += '\0';
  return *this;
}

// Each line becomes one sub-block whose length byte is its size modulo 256, so an empty line
// writes a 0 that ends the extension early.
TGifBuilder& TGifBuilder::Comment(const std::vector<std::string>& lines) {
  bytes += "\x21\xFE";
  for (const std::string& l : lines) {
    bytes += static_cast<char>(l.size());
    bytes += l;
  }
  bytes += '\0';
  return *this;
}

TGifBuilder& TGifBuilder::Descriptor(int left, int top, int w, int h, uint8_t packed) {
  bytes += '\x2C';
  Put16(bytes, left);
  Put16(bytes, top);
  Put16(bytes, w);
  Put16(bytes, h);
  bytes += static_cast<char>(packed);
  return *this;
}

// The coder writes to a scratch stream whose bytes are appended unchanged. indices must hold w * h
// entries, and the coder takes height before width.
TGifBuilder& TGifBuilder::Pixels(int w, int h, int bits, const std::vector<uint8_t>& indices, bool interlaced) {
  TMemoryStream ms;
  GifLzwCompress(ms, h, w, bits, indices.data(), interlaced);
  bytes += StreamBytes(ms);
  return *this;
}

TGifBuilder& TGifBuilder::Raw(const TBytes& b) {
  bytes += b;
  return *this;
}

TGifBuilder& TGifBuilder::Trailer() {
  bytes += '\x3B';
  return *this;
}

TIERGB TGifResult::Pixel(int x, int y) { return bitmap.GetPixelRGB(x, y); }

// Answers -1 when the read left no mask or an empty one, so tests can tell no alpha apart from a
// transparent 0.
int TGifResult::Alpha(int x, int y) const {
  const TIEMask* m = alpha.Mask();
  return m != nullptr && m->HasBits() ? m->GetPixel(x, y) : -1;
}

// Without withCoder the decompressor slot is null, so tests see how ReadGIF behaves with no
// decoder. The callback holds the raw pointer because the unique_ptr is moved out on return, while
// the object it owns stays where it is.
std::unique_ptr<TGifResult> ReadGifBytes(const TBytes& file, const TReadOptions& o) {
  auto r = std::make_unique<TGifResult>();
  r->bitmap.SetStorage(ibsMemory);
  r->params.GifImageIndex = o.index;
  r->params.GifLzwDecompress = o.withCoder ? &GifLzwDecompress : nullptr;
  TMemoryViewStream stream(file.data(), file.size());
  TProgressRec progress;
  progress.Aborting = &r->aborting;
  TGifResult* raw = r.get();
  progress.fOnProgress = [raw](void*, int per) { raw->progress.push_back(per); };
  ReadGIF(stream, r->bitmap, r->count, o.noAlpha, &r->alpha, o.paramsOnly, progress, r->params);
  r->reason = progress.Reason;
  return r;
}

// Overwrites the record's compressor slot with GifLzwCompress. A local flag gives WriteGIF an
// abort pointer even when the caller passes none, and it is copied out only when asked.
TBytes WriteGifBytes(TIEBitmap& bitmap, TIOParamsVals& params, bool* aborting) {
  params.GifLzwCompress = &GifLzwCompress;
  TMemoryStream ms;
  bool flag = false;
  TProgressRec progress;
  progress.Aborting = &flag;
  WriteGIF(ms, bitmap, params, progress);
  if (aborting != nullptr) *aborting = flag;
  return StreamBytes(ms);
}

// Gives the same output for the same seed. A pixel takes a pseudo-random index when bits 16 and 17
// of the state are both 0; otherwise it takes a band value that changes every three columns and
// two rows. For x 4, y 1, seed 0 and colors 4, the band value is 1.
std::vector<uint8_t> PatternIndices(int w, int h, int colors, int seed) {
  std::vector<uint8_t> v(static_cast<size_t>(w) * h);
  uint32_t s = static_cast<uint32_t>(seed) * 2654435761u + 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      s = s * 1103515245u + 12345u;
      // Runs and repeats for the string table, noise for the literals.
      const int v0 = (x / 3 + y / 2 + seed) % colors;
      v[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(((s >> 16) % 4 == 0) ? (s >> 8) % colors : v0);
    }
  return v;
}

// Components wrap through the uint8_t casts: entry 7 with seed 3 has red 262 mod 256 = 6, green 86
// and blue 220.
std::vector<TIERGB> PatternTable(int entries, int seed) {
  std::vector<TIERGB> t(static_cast<size_t>(entries));
  for (int i = 0; i < entries; ++i)
    t[static_cast<size_t>(i)] = CreateRGB(static_cast<uint8_t>(i * 37 + seed), static_cast<uint8_t>(i * 11 + 3 * seed),
                                          static_cast<uint8_t>(255 - i * 5));
  return t;
}

TBytes LoadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void SaveFile(const std::string& path, const TBytes& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool HaveTool(const std::string& command) { return RunCommand("command -v " + command + " > /dev/null 2>&1"); }

bool RunCommand(const std::string& command) { return std::system(command.c_str()) == 0; }

// Accepts only P6 with maxval 255. get() consumes the single whitespace byte after maxval, so
// tellg then marks the first pixel byte.
std::unique_ptr<TIEBitmap> ParsePpm(const TBytes& ppm) {
  std::istringstream in(ppm);
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  in >> magic >> w >> h >> maxval;
  if (magic != "P6" || w <= 0 || h <= 0 || maxval != 255) return nullptr;
  in.get();
  const size_t at = static_cast<size_t>(in.tellg());
  if (ppm.size() < at + static_cast<size_t>(w) * h * 3) return nullptr;
  auto bmp = std::make_unique<TIEBitmap>();
  bmp->SetStorage(ibsMemory);
  bmp->Allocate(w, h, ibf24RGB);
  const auto* p = reinterpret_cast<const uint8_t*>(ppm.data() + at);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = bmp->ScanLine(y);
    for (int x = 0; x < w; ++x, p += 3, row += 3) {
      // PPM red, green and blue go to row bytes 2, 1 and 0, and MakePpm swaps them back the same
      // way.
      row[0] = p[2];
      row[1] = p[1];
      row[2] = p[0];
    }
  }
  return bmp;
}

TBytes MakePpm(TIEBitmap& rgb) {
  TBytes out = "P6\n" + std::to_string(rgb.Width()) + " " + std::to_string(rgb.Height()) + "\n255\n";
  for (int y = 0; y < rgb.Height(); ++y) {
    const uint8_t* row = rgb.ScanLine(y);
    for (int x = 0; x < rgb.Width(); ++x, row += 3) {
      out += static_cast<char>(row[2]);
      out += static_cast<char>(row[1]);
      out += static_cast<char>(row[0]);
    }
  }
  return out;
}

TLzwSlotsGuard::TLzwSlotsGuard()
    : gd_(DefaultGifLzwDecompress), gc_(DefaultGifLzwCompress), td_(DefaultTiffLzwDecompress),
      tc_(DefaultTiffLzwCompress) {}

// Puts back the slots captured at construction, then calls RefreshGIFEntry for the GIF registry
// entry, so a test may null the slots in between.
TLzwSlotsGuard::~TLzwSlotsGuard() {
  DefaultGifLzwDecompress = gd_;
  DefaultGifLzwCompress = gc_;
  DefaultTiffLzwDecompress = td_;
  DefaultTiffLzwCompress = tc_;
  RefreshGIFEntry();
}

// For cs 8 the width is 9 and clear is 256, and the codes 256, 3, 5, 258, 255, 257 give the pixels
// 3, 5, 3, 5, 255. Too few entries are added for the width to grow past cs + 1. Packed 0xF7
// announces the 256-entry grey table.
TBytes WideCodeSizeGif(int cs) {
  const int width = cs + 1, clear = 1 << cs;
  const TBytes codes = PackCodesLsb({{clear, width}, {3, width}, {5, width}, {clear + 2, width},
                                     {clear - 1, width}, {clear + 1, width}});
  std::vector<TIERGB> grey(256);
  for (int i = 0; i < 256; ++i) grey[i] = CreateRGB(i, i, i);
  TGifBuilder b;
  b.Header("GIF89a", 5, 1, 0xF7).Table(grey).Descriptor(0, 0, 5, 1, 0);
  // The code size byte is written raw, so values the coder would never emit can be placed there.
  b.Raw(TBytes(1, static_cast<char>(cs))).Raw(SubBlocks(codes)).Trailer();
  return b.bytes;
}
