/*
 * Helpers that run the BMP codec entirely in memory and build BMP byte strings by hand for tests.
 * ReadBmpBytes wraps a string in a memory view stream, points the progress record's abort flag at
 * the result and calls ReadBMP, and ReadBmpFile does the same with the whole file and its size as
 * the length. WriteBmpBytes runs WriteBMP into a memory stream and returns what it holds. BuildBmp
 * lays down the file header, info header, optional masks, palette and pixels, then patches the
 * size and offset fields once the layout is known, and Le32 and Le16 read such fields back.
 */
#include "tests/codec_bmp/bmp_test_util.h"

#include <fstream>
#include <iterator>

#include "codecs/bmp/bmp_codec.h"
#include "io/codec_types.h"
#include "platform/stream.h"

namespace {

// Little-endian, and only the low 16 bits of v are kept: 0x1234 appends 0x34 then 0x12.
void Add16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v));
  s.push_back(static_cast<char>(v >> 8));
}
// The low half goes first, so 0x01020304 appends 04 03 02 01.
void Add32(std::string& s, uint32_t v) {
  Add16(s, v);
  Add16(s, v >> 16);
}
// Overwrites four bytes in place, so s must already reach at + 4; it fills fields known only after
// the body is laid out.
void Put32At(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

}  // namespace

BmpResult ReadBmpBytes(const std::string& bytes, int64_t length, bool paramsOnly) {
  BmpResult r;
  TMemoryViewStream ms(bytes.data(), bytes.size());
  TProgressRec rec;
  // The codec's abort flag is the result's own field, so a failed read shows directly in
  // r.aborting.
  rec.Aborting = &r.aborting;
  ReadBMP(ms, *r.bitmap, length, paramsOnly, rec, *r.params);
  // The reason is copied only when the codec set one; otherwise it stays empty.
  if (rec.Reason != nullptr) r.reason = rec.Reason;
  return r;
}

std::string FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // If the file cannot be opened the iterator starts at end and the result is empty.
  return std::string(std::istreambuf_iterator<char>(f), {});
}

BmpResult ReadBmpFile(const std::string& path) {
  const std::string bytes = FileBytes(path);
  return ReadBmpBytes(bytes, static_cast<int64_t>(bytes.size()));
}

std::string WriteBmpBytes(TIEBitmap& bmp, TIOParamsVals& params, bool* aborting) {
  TMemoryStream ms;
  // A local flag gives the codec somewhere to signal even when the caller passes null.
  bool flag = false;
  TProgressRec rec;
  rec.Aborting = &flag;
  WriteBMP(ms, bmp, params, rec);
  if (aborting != nullptr) *aborting = flag;
  // Takes Size bytes from the start of the stream's memory, whatever its position.
  return std::string(reinterpret_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
}

std::unique_ptr<TIEBitmap> BlockImage(int w, int h, int colours, int block) {
  auto b = std::make_unique<TIEBitmap>();
  b->Allocate(w, h, ibf24RGB);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b->ScanLine(y);
    for (int x = 0; x < w; ++x) {
      // One step per block across and three per block down, wrapping at colours: with block 3 and
      // 16 colours, pixel (7,4) gives (2 + 3) % 16 = 5.
      const int c = (x / block + 3 * (y / block)) % colours;
      // Colours far apart so that no quantizer merges two of them.
      row[3 * x] = static_cast<uint8_t>((c * 37) % 256);
      // Bits 0-1 and bits 2-3 of c each pick one of 0, 85, 170 or 255; c = 5 gives 185, 85, 85.
      row[3 * x + 1] = static_cast<uint8_t>((c & 3) * 85);
      row[3 * x + 2] = static_cast<uint8_t>(((c >> 2) & 3) * 85);
    }
  }
  return b;
}

std::string BuildBmp(const BmpSpec& s) {
  std::string out = "BM";
  Add32(out, 0);  // file size, set below
  // The two reserved 16-bit fields, written as one zero.
  Add32(out, 0);
  Add32(out, 0);  // pixel offset, set below
  // headerSizeField lets a file claim a header size other than the bytes actually laid down.
  Add32(out, s.headerSizeField != 0 ? s.headerSizeField : s.headerSize);
  // The 12-byte core header has 16-bit width and height and no compression, resolution or count
  // fields.
  if (s.headerSize == 12) {
    Add16(out, static_cast<uint32_t>(s.width));
    Add16(out, static_cast<uint32_t>(s.height));
    Add16(out, s.planes);
    Add16(out, s.bits);
  } else {
    // Built apart so it can be cut or zero-padded to headerSize - 4 bytes, the size field being
    // already written.
    std::string h;
    Add32(h, static_cast<uint32_t>(s.width));
    Add32(h, static_cast<uint32_t>(s.height));
    Add16(h, s.planes);
    Add16(h, s.bits);
    Add32(h, s.compression);
    Add32(h, s.imageSize);
    Add32(h, static_cast<uint32_t>(s.ppmX));
    Add32(h, static_cast<uint32_t>(s.ppmY));
    Add32(h, s.colorsUsed);
    Add32(h, 0);
    // The masks start at header offset 40, so the default 40-byte header drops them when resized,
    // 52 keeps all three and 56 adds four zero bytes.
    for (uint32_t m : s.headerMasks) Add32(h, m);
    h.resize(s.headerSize - 4, '\0');
    out += h;
  }
  // Written outside the header, so these masks are not counted in its size field.
  for (uint32_t m : s.masksAfterHeader) Add32(out, m);
  for (const TIERGB& c : s.palette) {
    out.push_back(static_cast<char>(c.b));
    out.push_back(static_cast<char>(c.g));
    out.push_back(static_cast<char>(c.r));
    // Entries are blue, green, red, plus a zero byte except with the core header's 3-byte entries.
    if (s.headerSize != 12) out.push_back('\0');
  }
  // With -1 the pixels follow the table; a larger offset pads with zeros, a smaller one is
  // recorded while the pixels still go at the end.
  const size_t offset = s.pixelOffset >= 0 ? static_cast<size_t>(s.pixelOffset) : out.size();
  if (out.size() < offset) out.resize(offset, '\0');
  out.append(s.pixels.begin(), s.pixels.end());
  // -1 stores the real length; any other value lets a test claim a wrong size.
  Put32At(out, 2, s.fileSize >= 0 ? static_cast<uint32_t>(s.fileSize) : static_cast<uint32_t>(out.size()));
  Put32At(out, 10, static_cast<uint32_t>(offset));
  return out;
}

uint32_t Le32(const std::string& b, size_t at) {
  // The top byte is widened to 32 bits before its shift so it cannot reach an int's sign bit; at +
  // 3 must lie inside the string.
  return static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8) |
         (static_cast<uint8_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}
uint16_t Le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
