// TIEVirtualBitmap: tiling, copying, pixel processing, drawing and check-out.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "image/ie_bitmap.h"
#include "image/ie_virtual_bitmap.h"
#include "image/ie_virtual_reduce.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/system_info.h"

namespace {

// One expected layout: tile width and height, tiles across and down, and the byte length of one
// tile row, for an image of the given depth and size.
struct TilingCase {
  int bitcount, width, height;
  int tileW, tileH, tilesX, tilesY, tileRowLen;
};

TEST(VirtualBitmap, TilesByBitCount) {
  // 1025 x 513 at 24 bits needs 3 x 2 tiles of 512 x 512 with rows of 512 * 3 = 1536 bytes; 1-bit
  // tiles are 1024 x 512 with 128-byte rows, 8-bit tiles are 256 x 256, and even a 1 x 1 image
  // gets one full-size tile.
  const TilingCase cases[] = {
      {24, 1025, 513, 512, 512, 3, 2, 1536},
      {1, 2048, 512, 1024, 512, 2, 1, 128},
      {8, 257, 256, 256, 256, 2, 1, 256},
      {1, 1, 1, 1024, 512, 1, 1, 128},
  };
  for (const TilingCase& c : cases) {
    TIEVirtualBitmap v;
    v.Allocate(c.width, c.height, c.bitcount);
    ASSERT_TRUE(v.HasFile());
    EXPECT_EQ(v.TileWidth(), c.tileW);
    EXPECT_EQ(v.TileHeight(), c.tileH);
    EXPECT_EQ(v.TilesX(), c.tilesX);
    EXPECT_EQ(v.TilesY(), c.tilesY);
    EXPECT_EQ(v.TileRowLen(), c.tileRowLen);
    // The backing file holds every tile at full size, edge tiles included: for the first case 1536
    // * 3 * 512 * 2 = 4,718,592 bytes.
    EXPECT_EQ(v.FileSize(), uint64_t(c.tileRowLen) * c.tilesX * c.tileH * c.tilesY);
  }
}

// A bitmap with a value derived from each pixel's position.
int Value(int x, int y) { return (x * 7 + y * 13) & 255; }

// For 1-bit images this only sets bits, so pixels that are not chosen keep what Allocate left; for
// 24-bit the three bytes are Value, x and y (low bytes), so every pixel can be told apart.
void FillBitmap(TIEBitmap& b, int w, int h, TIEBitmapFormat f) {
  b.Allocate(w, h, f);
  for (int y = 0; y < h; ++y) {
    uint8_t* r = b.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      if (f == ibf1Bit) {
        if ((x * 3 + y * 5) % 7 < 3) r[x >> 3] |= uint8_t(0x80 >> (x & 7));
      } else if (f == ibf24RGB) {
        r[3 * x] = uint8_t(Value(x, y)), r[3 * x + 1] = uint8_t(x), r[3 * x + 2] = uint8_t(y);
      } else {
        r[x] = uint8_t(Value(x, y));
      }
    }
  }
}

// Reads bit x of a packed row, most significant bit first.
bool Bit(const uint8_t* r, int x) { return r[x >> 3] & (0x80 >> (x & 7)); }

// State for CheckPixel, passed through ProcessPixels' void* argument: the bitmap to compare
// against, its depth, and counts of visited and mismatched pixels.
struct Visit {
  TIEBitmap* src;
  int bitcount;
  int64_t count = 0;
  int64_t wrong = 0;
};

// Has the shape of ProcessPixels' callback; a 1-bit pixel arrives as a whole byte and counts as
// set when it is non-zero.
void CheckPixel(int col, int row, uint8_t* pixel, void* data) {
  auto* v = static_cast<Visit*>(data);
  ++v->count;
  const uint8_t* r = v->src->ScanLine(row);
  bool ok;
  if (v->bitcount == 1) ok = (*pixel != 0) == Bit(r, col);
  else if (v->bitcount == 24) ok = pixel[0] == r[3 * col] && pixel[1] == r[3 * col + 1] && pixel[2] == r[3 * col + 2];
  else ok = *pixel == r[col];
  if (!ok) ++v->wrong;
}

TEST(VirtualBitmap, CopiesAndVisitsEveryPixelIncludingOnePixelTiles) {
  for (auto [bitcount, format] : {std::pair{24, ibf24RGB}, std::pair{8, ibf8Gray}, std::pair{1, ibf1Bit}}) {
    TIEBitmap src;
    FillBitmap(src, 1025, 513, format);
    TIEVirtualBitmap v;
    v.Allocate(1025, 513, bitcount);
    v.CopyFromBitmap(src, 0, 0, 1025, 513);
    Visit visit{&src, bitcount};
    // 1025 * 513 = 525,825 visits across all six tiles, including the one-pixel-wide right column
    // and the one-pixel-high bottom row.
    v.ProcessPixels(0, 0, CheckPixel, &visit, 1025, 513);
    EXPECT_EQ(visit.count, 1025 * 513) << bitcount;
    EXPECT_EQ(visit.wrong, 0) << bitcount;
    // The last column and row, one pixel wide each.
    Visit corner{&src, bitcount};
    // A 5 x 5 request at (1024, 512) reaches past the image, so only the single corner pixel may
    // be visited.
    v.ProcessPixels(1024, 512, CheckPixel, &corner, 5, 5);
    EXPECT_EQ(corner.count, 1);
    EXPECT_EQ(corner.wrong, 0);
    // ProcessPixels is expected never to have had more than one tile mapped at a time.
    EXPECT_EQ(v.MaxMappedAtOnce(), 1);
  }
}

TEST(VirtualBitmap, CopyFromBitmapTakesOnlyTheRectangle) {
  TIEBitmap src;
  FillBitmap(src, 600, 300, ibf8Gray);
  TIEVirtualBitmap v;
  v.Allocate(600, 300, 8);
  v.CopyFromBitmap(src, 250, 100, 20, 10);
  int64_t nonzero = 0;
  // Each non-zero pixel inside the copied 20 x 10 rectangle adds 1 and each one outside adds
  // 1,000,000, so a single stray pixel shows in the total.
  v.ProcessPixels(0, 0, [](int c, int r, uint8_t* p, void* d) {
    if (*p != 0) {
      auto* n = static_cast<int64_t*>(d);
      *n += (c >= 250 && c < 270 && r >= 100 && r < 110) ? 1 : 1000000;
    }
  }, &nonzero, 600, 300);
  int64_t expected = 0;
  for (int y = 100; y < 110; ++y)
    for (int x = 250; x < 270; ++x) expected += Value(x, y) != 0;
  EXPECT_EQ(nonzero, expected);
  // A bitmap of another depth is not copied.
  TIEBitmap rgb;
  FillBitmap(rgb, 600, 300, ibf24RGB);
  // The 24-bit source does not match the 8-bit store, so the count below must stay unchanged.
  v.CopyFromBitmap(rgb, 0, 0, 600, 300);
  int64_t after = 0;
  v.ProcessPixels(0, 0, [](int, int, uint8_t* p, void* d) { *static_cast<int64_t*>(d) += *p != 0; }, &after, 600, 300);
  EXPECT_EQ(after, expected);
}

TEST(VirtualBitmap, OneBitProcessPixelsWritesChangedBytesBack) {
  TIEBitmap src;
  FillBitmap(src, 1500, 600, ibf1Bit);
  TIEVirtualBitmap v;
  v.Allocate(1500, 600, 1);
  v.CopyFromBitmap(src, 0, 0, 1500, 600);
  // The region ends at column 1100, half-way through a byte, so that byte's other bits must
  // survive the write-back; columns 1024-1099 lie in the second 1024-wide tile.
  v.ProcessPixels(1000, 500, [](int, int, uint8_t* p, void*) { *p = *p ? 0 : 1; }, nullptr, 100, 50);
  TBitmap* out = v.CheckOut(TRect{0, 0, 1500, 600});
  ASSERT_NE(out, nullptr);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 1500; ++x) {
      const bool inside = x >= 1000 && x < 1100 && y >= 500 && y < 550;
      // Each bit must equal the source bit, inverted exactly inside the region.
      ASSERT_EQ(Bit(out->ScanLine(y), x), Bit(src.ScanLine(y), x) != inside) << x << "," << y;
    }
  v.CheckIn(out);
}

TEST(VirtualBitmap, CheckInCopiesTheBitmapBack) {
  TIEBitmap src;
  FillBitmap(src, 700, 520, ibf24RGB);
  TIEVirtualBitmap v;
  v.Allocate(700, 520, 24);
  v.CopyFromBitmap(src, 0, 0, 700, 520);
  // With 512 x 512 tiles this rectangle crosses both column 512 and row 512, so the check-out
  // gathers parts of four tiles.
  TBitmap* part = v.CheckOut(TRect{500, 500, 600, 520});
  ASSERT_NE(part, nullptr);
  ASSERT_EQ(part->Width(), 100);
  ASSERT_EQ(part->Height(), 20);
  // Pixel 7 of row 3 of the part is image pixel (507, 503).
  EXPECT_EQ(part->ScanLine(3)[3 * 7], src.ScanLine(503)[3 * 507]);
  // 300 bytes is the whole 100-pixel row at 3 bytes per pixel.
  for (int y = 0; y < 20; ++y) std::fill_n(part->ScanLine(y), 300, uint8_t(0xAB));
  v.CheckIn(part);
  int64_t marked = 0;
  v.ProcessPixels(0, 0, [](int c, int r, uint8_t* p, void* d) {
    // No source pixel is 0xAB in all three bytes, because x and y would both be 171 modulo 256,
    // where Value gives 92; so any match outside the rectangle adds 1,000,000.
    if (p[0] == 0xAB && p[1] == 0xAB && p[2] == 0xAB) *static_cast<int64_t*>(d) += (c >= 500 && c < 600 && r >= 500) ? 1 : 1000000;
  }, &marked, 700, 520);
  EXPECT_EQ(marked, 100 * 20);
}

std::unique_ptr<TBitmap> Target(int w, int h, uint8_t fill) {
  auto t = std::make_unique<TBitmap>();
  t->SetPixelFormat(pf24bit);
  t->SetSize(w, h);
  for (int y = 0; y < h; ++y) std::fill_n(t->ScanLine(y), 3 * w, fill);
  return t;
}

TEST(VirtualBitmap, DrawsEveryTileWithoutGaps) {
  TIEBitmap src;
  FillBitmap(src, 1025, 513, ibf24RGB);
  for (int y = 0; y < 513; ++y)  // no pixel of the picture is pure white
    for (int x = 0; x < 3 * 1025; ++x) src.ScanLine(y)[x] &= 0x7F;
  TIEVirtualBitmap v;
  v.Allocate(1025, 513, 24);
  v.CopyFromBitmap(src, 0, 0, 1025, 513);
  auto targetOwner = Target(1025, 513, 255);
  TBitmap& target = *targetOwner;
  v.Draw(target.Canvas(), nullptr, false, TRect{0, 0, 1025, 513}, TRect{0, 0, 1025, 513});
  // Tiles are stretched one pixel larger than their place, so neighbours overlap and no
  // background is left.
  for (int y = 0; y < 513; ++y)
    for (int x = 0; x < 1025; ++x) {
      const uint8_t* p = target.ScanLine(y) + 3 * x;
      ASSERT_FALSE(p[0] == 255 && p[1] == 255 && p[2] == 255) << x << "," << y;
    }
  // Each tile starts at its own place; the one-pixel last column and row come out exactly.
  for (int ty = 0; ty < 2; ++ty)
    for (int tx = 0; tx < 3; ++tx)
      EXPECT_EQ(0, std::memcmp(target.ScanLine(ty * 512) + 3 * tx * 512, src.ScanLine(ty * 512) + 3 * tx * 512, 3))
          << tx << "," << ty;
  // (1024, 0) is the only pixel column of the third tile across.
  EXPECT_EQ(0, std::memcmp(target.ScanLine(0) + 3 * 1024, src.ScanLine(0) + 3 * 1024, 3));
  // (1024, 512) is the 1 x 1 corner tile.
  EXPECT_EQ(0, std::memcmp(target.ScanLine(512) + 3 * 1024, src.ScanLine(512) + 3 * 1024, 3));
  // (0, 512) starts the bottom row of tiles.
  EXPECT_EQ(0, std::memcmp(target.ScanLine(512), src.ScanLine(512), 3));
}

TEST(VirtualBitmap, ReducesBilevelTilesToGrey) {
  TIEBitmap src;
  FillBitmap(src, 2048, 512, ibf1Bit);
  TIEVirtualBitmap v;
  v.Allocate(2048, 512, 1);
  v.CopyFromBitmap(src, 0, 0, 2048, 512);
  auto targetOwner = Target(512, 128, 7);
  TBitmap& target = *targetOwner;
  // The 2048-pixel width shrinks by 4 to 512, so each 1024-wide tile covers 256 target columns,
  // and 512 rows become 128.
  v.Draw(target.Canvas(), nullptr, true, TRect{0, 0, 2048, 512}, TRect{0, 0, 512, 128});
  // Tile 0 goes to (0, 0) with size 257 x 128 and tile 1 to (256, 0), drawn over tile 0's last
  // column; each is the grey reduction of its tile to that size.
  for (int tile = 0; tile < 2; ++tile) {
    std::vector<uint8_t> grey(257 * 128);
    // Reduces source columns tile * 1024 to tile * 1024 + 1023 and rows 0 to 511 to 257 x 128 grey
    // values, copying each output row into grey.
    IEReduceBilevelRows([&](int y) -> const uint8_t* { return src.ScanLine(y); }, tile * 1024, 0, tile * 1024 + 1023,
                        511, 257, 128, [&](int y, const uint8_t* g) { std::copy_n(g, 257, &grey[y * 257]); });
    for (int y = 0; y < 128; ++y)
      for (int x = tile * 256; x < std::min(512, tile * 256 + (tile == 0 ? 256 : 257)); ++x) {
        const uint8_t* p = target.ScanLine(y) + 3 * x;
        ASSERT_EQ(p[0], grey[y * 257 + x - tile * 256]) << tile << " " << x << "," << y;
        ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]);
      }
  }
  // Without the reduction the same drawing stretches bits: only black and white appear.
  auto plainOwner = Target(512, 128, 7);
  TBitmap& plain = *plainOwner;
  // No byte keeps the fill value 7 either, so the stretched tiles leave no gap.
  v.Draw(plain.Canvas(), nullptr, false, TRect{0, 0, 2048, 512}, TRect{0, 0, 512, 128});
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 3 * 512; ++x) ASSERT_TRUE(plain.ScanLine(y)[x] == 0 || plain.ScanLine(y)[x] == 255);
}

TEST(VirtualBitmap, WithoutAFileNothingHappens) {
  struct Bad {
    int w, h, bits;
  };
  // A zero width, a negative height and a depth of 4 bits are all refused.
  for (const Bad& b : {Bad{0, 5, 24}, Bad{5, -1, 8}, Bad{10, 10, 4}}) {
    TIEVirtualBitmap v;
    v.Allocate(b.w, b.h, b.bits);
    EXPECT_FALSE(v.HasFile());
  }
  const std::string saved = LibraryTempPath();
  SetLibraryTempPath("/proc/zx-no-such-dir/store");
  TIEVirtualBitmap v;
  v.Allocate(100, 100, 24);
  // Restored before any assertion, so that a failure does not leave other tests with the unusable
  // path.
  SetLibraryTempPath(saved);
  EXPECT_FALSE(v.HasFile());
  auto targetOwner = Target(100, 100, 9);
  TBitmap& target = *targetOwner;
  v.Draw(target.Canvas(), nullptr, true, TRect{0, 0, 100, 100}, TRect{0, 0, 100, 100});
  // The target keeps its fill, so Draw painted nothing.
  EXPECT_EQ(target.ScanLine(50)[50], 9);
  EXPECT_EQ(v.CheckOut(TRect{0, 0, 10, 10}), nullptr);
  int calls = 0;
  v.ProcessPixels(0, 0, [](int, int, uint8_t*, void* d) { ++*static_cast<int*>(d); }, &calls, 100, 100);
  EXPECT_EQ(calls, 0);
  // Nothing was ever mapped.
  EXPECT_EQ(v.MapCount(), 0);
}

}  // namespace
