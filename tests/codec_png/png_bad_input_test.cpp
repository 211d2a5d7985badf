// Hostile and broken files: every one ends with the abort flag, rows already read kept, nothing
// allocated that the file cannot justify, and the caller's data intact.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "codecs/png/png_codec.h"
#include "platform/errors.h"
#include "platform/stream.h"
#include "tests/codec_png/png_test_util.h"
#include "tests/common/test_util.h"

namespace {

// Builds the 13-byte IHDR body: big-endian width and height, then depth, colour type, two zero
// bytes for the compression and filter methods, and the interlace flag.
std::string Ihdr(uint32_t w, uint32_t h, int depth, int colourType, int interlace = 0) {
  return Be32(w) + Be32(h) + std::string{static_cast<char>(depth), static_cast<char>(colourType), 0, 0,
                                         static_cast<char>(interlace)};
}

// Compresses into a buffer sized by compressBound, the largest output zlib can give for this
// input, then shrinks it to the length compress2 reports.
std::string Deflate(const std::string& raw, int level = 9) {
  std::string out(compressBound(raw.size()), '\0');
  uLongf len = out.size();
  compress2(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(raw.data()), raw.size(), level);
  out.resize(len);
  return out;
}

// A 64 x 64 RGB image of noise-like pixels, stored so that its IDAT spans most of the file.
std::string NoisyPng(bool interlaced) {
  TPngSpec s;
  s.Width = 64;
  s.Height = 64;
  s.Interlaced = interlaced;
  // A fixed seed and a linear congruential step give the same bytes on every run; taking the top
  // byte of each state keeps the samples from compressing well.
  uint32_t v = 12345;
  for (int y = 0; y < 64; ++y) {
    std::string row;
    for (int i = 0; i < 64 * 3; ++i) {
      v = v * 1103515245u + 12345u;
      row += static_cast<char>(v >> 24);
    }
    s.Rows.push_back(row);
  }
  return MakePng(s);
}

// Compares only the 3 * Width bytes of the 24-bit pixels, so any padding at the end of a bitmap
// row is not counted.
std::string RowOf(TIEBitmap& b, int y) { return std::string(reinterpret_cast<const char*>(b.ScanLine(y)), 3 * b.Width()); }

TEST(PngBadInput, TruncatedFilesKeepTheRowsAlreadyRead) {
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "plain");
    const std::string full = NoisyPng(interlaced);
    auto whole = DecodePng(full);
    ASSERT_FALSE(whole->Aborting);
    int partial_reads = 0;
    // Steps one byte at a time through the first 100 bytes, so every cut inside the signature and
    // header is tried, then by 97 to sample cuts through the image data.
    for (size_t len = 0; len < full.size(); len += (len < 100 ? 1 : 97)) {
      SCOPED_TRACE(len);
      auto d = DecodePng(full.substr(0, len));
      ASSERT_TRUE(d->Aborting);
      // A cut before the header leaves nothing allocated, so there is nothing to compare.
      if (!d->Bitmap.HasStorage()) continue;
      // Interlaced passes fill pixels spread over the whole image, so a cut leaves a scattered set
      // decoded and the check has to go pixel by pixel.
      if (interlaced) {
        // Every pixel is either decoded or still as allocated (zero).
        for (int y = 0; y < 64; ++y) {
          for (int x = 0; x < 64; ++x) {
            const bool same = std::memcmp(d->Pixel(x, y), whole->Pixel(x, y), 3) == 0;
            const bool clear = d->Pixel(x, y)[0] == 0 && d->Pixel(x, y)[1] == 0 && d->Pixel(x, y)[2] == 0;
            ASSERT_TRUE(same || clear) << x << "," << y;
          }
        }
        continue;
      }
      // Rows before the break are the file's, the rest are clear.
      int rows = 0;
      while (rows < 64 && RowOf(d->Bitmap, rows) == RowOf(whole->Bitmap, rows)) ++rows;
      for (int y = rows; y < 64; ++y) ASSERT_EQ(RowOf(d->Bitmap, y), std::string(192, '\0')) << y;
      if (rows > 0 && rows < 64) ++partial_reads;
    }
    if (!interlaced) {
      // Requires more than ten cuts to land strictly between the first and last row, so the
      // row-keeping check was really exercised.
      EXPECT_GT(partial_reads, 10);
    }
  }
}

// The image data as one IDAT chunk (the others removed).
TPngChunk& OnlyIdat(std::vector<TPngChunk>& chunks) {
  // Joins the data of every IDAT in file order, keeps the first IDAT's place, removes the later
  // ones and gives the first the joined data; at least one IDAT must be present. A second call on
  // the result changes nothing, which the "IDAT not zlib" case relies on when it calls this twice.
  std::string all;
  for (const TPngChunk& c : chunks) {
    if (c.Type == "IDAT") all += c.Data;
  }
  const auto first = std::find_if(chunks.begin(), chunks.end(), [](const TPngChunk& c) { return c.Type == "IDAT"; });
  const size_t at = static_cast<size_t>(first - chunks.begin());
  chunks.erase(std::remove_if(first + 1, chunks.end(), [](const TPngChunk& c) { return c.Type == "IDAT"; }), chunks.end());
  chunks[at].Data = all;
  return chunks[at];
}

TEST(PngBadInput, BrokenChunks) {
  const std::string good = ReadFileBytes(TestDataPath("pngsuite/basn2c08.png"));
  const auto chunks = SplitChunks(good);
  struct Case {
    const char* name;
    std::string bytes;
    bool aborts;
  };
  std::string bad_ihdr_crc = good;
  // Offset 29 is the first CRC byte of IHDR: 8 signature bytes, 4 length bytes, 4 type bytes and
  // 13 data bytes come before it.
  bad_ihdr_crc[29] ^= 0x55;
  // Copies the split chunks, lets the edit change the copy and rejoins it, so every case gets
  // fresh CRCs and carries only its intended fault.
  auto with = [&](auto edit) {
    auto c = chunks;
    edit(c);
    return JoinChunks(c);
  };
  std::string bad_idat_crc = good;
  // IEND takes the last 12 bytes and the last IDAT's CRC the 4 before them, so 20 from the end
  // falls in that IDAT's data.
  bad_idat_crc[bad_idat_crc.size() - 20] ^= 0x55;  // inside the last IDAT's data
  // In the edits c[0] is IHDR, whose data holds the width at bytes 0 to 3, the depth at 8 and the
  // colour type at 9. A chunk type with an uppercase first letter is critical by the PNG standard
  // and a lowercase one ancillary. "no IEND" drops the 12-byte IEND; "extra image data" gives
  // twice the 32 rows of 97 bytes (a filter byte plus 96) that basn2c08 needs.
  const Case cases[] = {
      {"not a PNG", "GIF89a....................................", true},
      {"signature only", good.substr(0, 8), true},
      {"IHDR CRC", bad_ihdr_crc, true},
      {"IDAT CRC", bad_idat_crc, true},
      {"no IDAT", with([](auto& c) { std::erase_if(c, [](const TPngChunk& k) { return k.Type == "IDAT"; }); }), true},
      {"no IEND", good.substr(0, good.size() - 12), true},
      {"IDAT not zlib", with([&](auto& c) { OnlyIdat(c).Data = std::string(OnlyIdat(c).Data.size(), 'x'); }), true},
      {"bit depth 3", with([](auto& c) { c[0].Data[8] = 3; }), true},
      {"colour type 5", with([](auto& c) { c[0].Data[9] = 5; }), true},
      {"zero width", with([](auto& c) { c[0].Data.replace(0, 4, Be32(0)); }), true},
      {"width over 2^31", with([](auto& c) { c[0].Data.replace(0, 4, Be32(0x80000000u)); }), true},
      {"unknown critical chunk", with([](auto& c) { c.insert(c.begin() + 1, TPngChunk{"ABCD", "x"}); }), true},
      {"unknown ancillary chunk", with([](auto& c) { c.insert(c.begin() + 1, TPngChunk{"abcd", "x"}); }), false},
      {"extra image data", with([&](auto& c) { OnlyIdat(c).Data = Deflate(std::string(32 * 97 * 2, '\0')); }), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = DecodePng(c.bytes);
    EXPECT_EQ(d->Aborting, c.aborts);
    // A reason is expected exactly when the read aborts.
    EXPECT_EQ(d->Reason != nullptr, c.aborts);
  }
}

TEST(PngBadInput, AbsurdSizesAllocateNothing) {
  struct Case {
    const char* name;
    uint32_t w, h;
    int depth, colourType;
  };
  // Each header claims far more pixels than 4000 zero bytes can fill; the read must abort before
  // any bitmap storage or mask is made.
  const Case cases[] = {
      {"100000 square", 100000, 100000, 8, 6},
      {"wide", 1u << 24, 1, 8, 2},
      {"over the side limit", (1u << 24) + 1, 1, 8, 2},
      {"5000 square from a few bytes", 5000, 5000, 8, 2},
      {"16-bit", 30000, 30000, 16, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string idat = Deflate(std::string(4000, '\0'));
    const std::string png = JoinChunks({{"IHDR", Ihdr(c.w, c.h, c.depth, c.colourType)}, {"IDAT", idat}, {"IEND", ""}});
    auto d = DecodePng(png);
    EXPECT_TRUE(d->Aborting);
    EXPECT_FALSE(d->Bitmap.HasStorage());
    EXPECT_EQ(d->Alpha.Mask(), nullptr);
  }
}

TEST(PngBadInput, CompressedBombsInAncillaryChunksAreSkipped) {
  // 64 MB of text squeezed into about 64 KB: libpng is told to skip the chunk unread.
  const std::string text = Deflate(std::string(64 << 20, 'a'));
  // Each ancillary chunk holds a one-letter name, a zero separator, compression method 0 and then
  // the compressed text. The IDAT holds 4 rows of 13 bytes: a filter byte plus 4 pixels of 3
  // bytes.
  const std::string png = JoinChunks({{"IHDR", Ihdr(4, 4, 8, 2)},
                                      {"zTXt", std::string("k\0\0", 3) + text},
                                      {"iCCP", std::string("p\0\0", 3) + text},
                                      {"IDAT", Deflate(std::string(4 * 13, '\0'))},
                                      {"IEND", ""}});
  auto d = DecodePng(png);
  EXPECT_FALSE(d->Aborting) << d->Reason;
  EXPECT_EQ(d->Bitmap.Width(), 4);
}

TEST(PngBadInput, TheCallersDataStaysWhenTheHeaderFails) {
  TIEBitmap bitmap;
  // Marks the caller's bitmap and mask with recognisable values (77 in row 1, 9 across the mask)
  // so the test can see that a header rejected as too large leaves them as they were.
  bitmap.Allocate(2, 2, ibf24RGB);
  bitmap.ScanLine(1)[5] = 77;
  TIEAlphaSlot slot;
  TIEMask& m = slot.Ensure();
  m.AllocateBits(2, 2, 8);
  m.Fill(9);
  TIOParamsVals params(nullptr);
  params.Width = 2;
  bool aborting = false;
  TProgressRec rec;
  rec.Aborting = &aborting;
  const std::string bytes = JoinChunks({{"IHDR", Ihdr(200000, 200000, 8, 2)}, {"IEND", ""}});
  TMemoryViewStream ms(bytes.data(), bytes.size());
  ReadPNG(ms, bitmap, params, false, &slot, false, rec);
  EXPECT_TRUE(aborting);
  EXPECT_EQ(bitmap.Width(), 2);
  EXPECT_EQ(bitmap.ScanLine(1)[5], 77);
  EXPECT_EQ(m.GetPixel(1, 1), 9);
}

// A stream that raises after a number of bytes: the exception passes, nothing leaks.
class TFailingStream : public TMemoryViewStream {
 public:
  TFailingStream(const std::string& bytes, int64_t allowed)
      : TMemoryViewStream(bytes.data(), bytes.size()), allowed_(allowed) {}
  int64_t Read(void* buffer, int64_t count) override {
    // Throws as soon as a read would go past the allowed byte count, even when part of it would
    // fit; reads that stay wholly inside it pass through.
    if (Position() + count > allowed_) throw EReadError("device gone");
    return TMemoryViewStream::Read(buffer, count);
  }

 private:
  int64_t allowed_;
};

TEST(PngBadInput, StreamExceptionsPassToTheCaller) {
  const std::string bytes = NoisyPng(false);
  // 4 bytes ends inside the signature, 40 just after the header and half the file inside the image
  // data; at each point EReadError must leave ReadPNG.
  for (int64_t allowed : {int64_t{4}, int64_t{40}, static_cast<int64_t>(bytes.size() / 2)}) {
    TFailingStream ms(bytes, allowed);
    TIEBitmap bitmap;
    TIOParamsVals params(nullptr);
    TIEAlphaSlot slot;
    bool aborting = false;
    TProgressRec rec;
    rec.Aborting = &aborting;
    EXPECT_THROW(ReadPNG(ms, bitmap, params, false, &slot, false, rec), EReadError) << allowed;
  }
}

TEST(PngBadInput, PaletteIndicesBeyondThePalette) {
  TPngSpec s;
  s.Width = 2;
  s.ColorType = 3;
  s.Palette = {10, 20, 30};
  // Index 7 points past the one-entry palette; such a pixel is expected to come out black, and the
  // read must not abort.
  s.Rows = {std::string("\x00\x07", 2)};
  auto d = DecodePng(MakePng(s));
  ASSERT_FALSE(d->Aborting);
  // Pixels are stored blue, green, red, so byte 2 is the red of palette entry 0.
  EXPECT_EQ(d->Pixel(0, 0)[2], 10);
  EXPECT_EQ(d->Pixel(1, 0)[0] | d->Pixel(1, 0)[1] | d->Pixel(1, 0)[2], 0);  // black
}

}  // namespace
