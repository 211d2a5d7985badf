// Sample layouts: every row layout the reader decodes, in both byte orders where it matters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/tiff/tiff_codec.h"
#include "io/codec_types.h"
#include "platform/stream.h"
#include "tiff_test_util.h"

namespace {

// A single-row page two pixels wide. spp, bps and photometric go straight into the tags
// OneStripTiff builds, intel picks II or MM byte order, and extra replaces or adds tags.
struct LayoutCase {
  const char* name;
  bool intel;
  uint32_t spp, bps, photometric;
  std::string pixels;  // two pixels, one row
  std::vector<TiffTag> extra;
  TIERGB expect[2];    // b, g, r
};

// Takes arguments in r, g, b order and builds TIERGB, whose fields run b, g, r, so the
// expectations read naturally.
TIERGB Rgb(uint8_t r, uint8_t g, uint8_t b) { return TIERGB{b, g, r}; }

// Builds a byte string from ints, so that zero bytes can sit in the middle of the pixel data.
std::string S(std::initializer_list<int> v) {
  std::string s;
  for (int x : v) s.push_back(static_cast<char>(x));
  return s;
}

// Builds ColorMap (tag 320) values: n red entries, then n green, then n blue, each 16 bits with
// the colour in the high byte. For example, entry 2 gives red 2*40 = 80, green 255-2 = 253 and
// blue 2*3 = 6, as palette8 expects; entry 5 gives 200, 250, 15.
std::vector<uint32_t> GreyRampMap(int bits) {
  const int n = 1 << bits;
  std::vector<uint32_t> map(3 * n);
  for (int i = 0; i < n; ++i) {
    map[i] = static_cast<uint32_t>((i * 40 % 256) << 8 | 0x7F);  // low byte must be ignored
    map[n + i] = static_cast<uint32_t>((255 - i) << 8);
    map[2 * n + i] = static_cast<uint32_t>((i * 3 % 256) << 8);
  }
  return map;
}

TEST(TiffLayouts, EachLayoutDecodesToTheExpectedPixels) {
  // 16-bit samples keep their high byte: 0x1234 gives 0x12. rgb555 is one 16-bit sample holding
  // 5-bit fields, shifted left 3: 0x7C00 gives red 31<<3 = 248. WhiteIsZero inverts, so 0x40 gives
  // 0xBF. Sub-byte samples are read high bits first: grey2 0x70 gives 01 then 11, that is 85 and
  // 255.
  const std::vector<LayoutCase> cases = {
      {"rgb8-ii", true, 3, 8, 2, S({0x10, 0x20, 0x30, 0x40, 0x50, 0x60}), {}, {Rgb(0x10, 0x20, 0x30), Rgb(0x40, 0x50, 0x60)}},
      {"rgb8-mm", false, 3, 8, 2, S({0x10, 0x20, 0x30, 0x40, 0x50, 0x60}), {}, {Rgb(0x10, 0x20, 0x30), Rgb(0x40, 0x50, 0x60)}},
      {"rgb16-ii", true, 3, 16, 2, S({0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0, 0xFF, 0, 0x01, 0, 0x80}), {},
       {Rgb(0x12, 0x56, 0x9A), Rgb(0xFF, 0x01, 0x80)}},
      {"rgb16-mm", false, 3, 16, 2, S({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0, 0x01, 0, 0x80, 0}), {},
       {Rgb(0x12, 0x56, 0x9A), Rgb(0xFF, 0x01, 0x80)}},
      {"rgba16-skips-alpha", true, 4, 16, 2, S({0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8}), {},
       {Rgb(1, 2, 3), Rgb(5, 6, 7)}},
      {"rgb555-ii", true, 1, 16, 2, S({0x00, 0x7C, 0x1F, 0x00}), {}, {Rgb(248, 0, 0), Rgb(0, 0, 248)}},
      {"rgb555-mm", false, 1, 16, 2, S({0x03, 0xE0, 0x7F, 0xFF}), {}, {Rgb(0, 248, 0), Rgb(248, 248, 248)}},
      {"grey8-blackiszero", true, 1, 8, 1, S({0x40, 0xF0}), {}, {Rgb(0x40, 0x40, 0x40), Rgb(0xF0, 0xF0, 0xF0)}},
      {"grey8-whiteiszero", true, 1, 8, 0, S({0x40, 0xF0}), {}, {Rgb(0xBF, 0xBF, 0xBF), Rgb(0x0F, 0x0F, 0x0F)}},
      // Full scale maps to 255: 4-bit samples x17, 2-bit x85.
      {"grey4", true, 1, 4, 1, S({0x3F}), {}, {Rgb(51, 51, 51), Rgb(255, 255, 255)}},
      {"grey4-whiteiszero", true, 1, 4, 0, S({0x3C}), {}, {Rgb(204, 204, 204), Rgb(51, 51, 51)}},
      {"grey2", true, 1, 2, 1, S({0x70}), {}, {Rgb(85, 85, 85), Rgb(255, 255, 255)}},
      {"grey16-ii", true, 1, 16, 1, S({0xCD, 0xAB, 0x00, 0x01}), {}, {Rgb(0xAB, 0xAB, 0xAB), Rgb(1, 1, 1)}},
      {"grey16-mm-whiteiszero", false, 1, 16, 0, S({0xAB, 0xCD, 0x00, 0x01}), {}, {Rgb(0x54, 0x54, 0x54), Rgb(0xFF, 0xFF, 0xFF)}},
      {"palette8", true, 1, 8, 3, S({2, 5}), {Short(320, GreyRampMap(8))}, {Rgb(80, 253, 6), Rgb(200, 250, 15)}},
      {"palette4", true, 1, 4, 3, S({0x25}), {Short(320, GreyRampMap(4))}, {Rgb(80, 253, 6), Rgb(200, 250, 15)}},
      {"palette1", true, 1, 1, 3, S({0x80}), {Short(320, GreyRampMap(1))}, {Rgb(40, 254, 3), Rgb(0, 255, 0)}},
      {"palette-alpha", true, 2, 8, 3, S({2, 0, 5, 255}), {Short(320, GreyRampMap(8))}, {Rgb(80, 253, 6), Rgb(200, 250, 15)}},
      {"cmyk", true, 4, 8, 5, S({0, 0, 0, 0, 255, 0, 51, 0}), {}, {Rgb(255, 255, 255), Rgb(0, 255, 204)}},
      {"cmyk-black", true, 4, 8, 5, S({0, 0, 0, 255, 10, 20, 30, 128}), {}, {Rgb(0, 0, 0), Rgb(122, 117, 112)}},
      // Expected values computed independently from the conversion's definition.
      {"cielab", true, 3, 8, 8, S({128, 0x80, 0x40, 60, 200, 30}), {}, {Rgb(253, 0, 40), Rgb(0, 63, 18)}},
      {"cielab-ends", true, 3, 8, 8, S({255, 0, 0, 0, 0, 0}), {}, {Rgb(254, 255, 255), Rgb(0, 2, 4)}},
  };
  // The CMYK expectations follow (255-C)*(255-K)/255, truncated. For example, cmyk-black's second
  // pixel has red (255-10)*(255-128)/255 = 122 and blue (255-30)*127/255 = 112.
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each page is a 2x1 image stored in one strip.
    const TiffRead r = ReadTiffBytes(OneStripTiff(2, 1, c.spp, c.bps, c.photometric, c.pixels, c.extra, c.intel));
    ASSERT_FALSE(r.Aborting) << r.Reason;
    // Every layout in this list, grey and palette included, must read into 24-bit RGB; bilevel
    // pages stay 1-bit, as the next test shows.
    ASSERT_EQ(r.Bitmap->PixelFormat(), ibf24RGB);
    for (int x = 0; x < 2; ++x) {
      const TIERGB p = r.Pixel(x, 0);
      EXPECT_EQ(p.r, c.expect[x].r) << "x=" << x;
      EXPECT_EQ(p.g, c.expect[x].g) << "x=" << x;
      EXPECT_EQ(p.b, c.expect[x].b) << "x=" << x;
    }
  }
}

TEST(TiffLayouts, BilevelRowsFollowThePhotometricAndItsFixUp) {
  struct Case {
    const char* name;
    std::vector<TiffTag> extra;  // photometric or none
    bool firstWhite;
  } cases[] = {
      {"white-is-zero", {Short(262, {0})}, false},
      {"black-is-zero", {Short(262, {1})}, true},
      {"no photometric tag reads as white-is-zero", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TiffBuilder b;
    // A 9-pixel row packed most significant bit first, so 2 bytes. 0x80 sets only pixel 0, and
    // pixel 8 falls in the second byte, which checks the partial trailing byte.
    const uint32_t data = b.Blob(std::string("\x80\x00", 2));
    // There is no BitsPerSample or SamplesPerPixel tag, yet the page must still read as 1-bit.
    std::vector<TiffTag> tags = {Long(256, {9}), Long(257, {1}), Long(273, {data}), Long(279, {2})};
    tags.insert(tags.end(), c.extra.begin(), c.extra.end());
    b.Page(tags);
    const TiffRead r = ReadTiffBytes(b.Bytes());
    ASSERT_FALSE(r.Aborting) << r.Reason;
    ASSERT_EQ(r.Bitmap->PixelFormat(), ibf1Bit);
    // Under black-is-zero the set bit reads white; under white-is-zero, or with no Photometric
    // (262) tag, it reads black.
    EXPECT_EQ(r.Pixel(0, 0).r, c.firstWhite ? 255 : 0);
    EXPECT_EQ(r.Pixel(1, 0).r, c.firstWhite ? 0 : 255);
    EXPECT_EQ(r.Pixel(8, 0).r, c.firstWhite ? 0 : 255);
  }
}

TEST(TiffLayouts, AlphaGoesToTheMaskUnlessSuppressed) {
  // ExtraSamples (338) = 2 marks the fourth sample as unassociated alpha.
  const std::string rgba = OneStripTiff(2, 1, 4, 8, 2, S({1, 2, 3, 200, 4, 5, 6, 7}), {Short(338, {2})});
  {
    const TiffRead r = ReadTiffBytes(rgba);
    ASSERT_FALSE(r.Aborting) << r.Reason;
    TIEMask* m = r.Alpha->Mask();
    ASSERT_NE(m, nullptr);
    // The 8-bit mask holds the alpha samples unchanged: 200 and 7.
    ASSERT_EQ(m->BitCount(), 8);
    EXPECT_EQ(m->GetPixel(0, 0), 200);
    EXPECT_EQ(m->GetPixel(1, 0), 7);
    EXPECT_FALSE(m->AllMaximum());
    // The colour samples are not scaled by alpha, so the second pixel's red stays 4.
    EXPECT_EQ(r.Pixel(1, 0).r, 4);
  }
  {
    TiffReadOptions o;
    // NoAlpha leaves no mask, but the colour samples still decode, as the blue 3 of pixel 0 shows.
    o.NoAlpha = true;
    const TiffRead r = ReadTiffBytes(rgba, o);
    EXPECT_EQ(r.Alpha->Mask(), nullptr);
    EXPECT_EQ(r.Pixel(0, 0).b, 3);
  }
  {  // palette + alpha: 0 transparent ... 255 opaque, as every other alpha sample
    // Two samples with palette photometric: the index is followed by an alpha byte, 0 and then
    // 255.
    const TiffRead r = ReadTiffBytes(OneStripTiff(2, 1, 2, 8, 3, S({2, 0, 5, 255}), {Short(320, GreyRampMap(8))}));
    ASSERT_NE(r.Alpha->Mask(), nullptr);
    EXPECT_EQ(r.Alpha->Mask()->GetPixel(0, 0), 0);
    EXPECT_EQ(r.Alpha->Mask()->GetPixel(1, 0), 255);
  }
  {  // a page without alpha leaves an existing mask opaque at the image size
    TiffRead r;
    TIEMask borrowed;
    // A 1x1 mask with value 3, so the checks below see both the resize to 2x1 and the change to
    // 255.
    borrowed.AllocateBits(1, 1, 8);
    borrowed.Fill(3);
    // r's alpha is pointed at this local mask. The Borrow(nullptr) at the end runs while the mask
    // is still alive, since the mask is destroyed before r.
    r.Alpha->Borrow(&borrowed);
    const std::string rgb = OneStripTiff(2, 1, 3, 8, 2, S({1, 2, 3, 4, 5, 6}));
    TMemoryViewStream s(rgb.data(), rgb.size());
    TProgressRec progress;
    progress.Aborting = &r.Aborting;
    // ReadTIFF is called directly because ReadTiffBytes starts from a fresh TiffRead. The
    // arguments follow the same order as in ReadTiffBytes.
    ReadTIFF(*r.Bitmap, s, r.Pages, false, true, r.Alpha.get(), false, progress, r.Params.get());
    EXPECT_EQ(borrowed.Width(), 2);
    EXPECT_EQ(borrowed.GetPixel(1, 0), 255);
    r.Alpha->Borrow(nullptr);
  }
}

TEST(TiffLayouts, SeparatePlanesAreInterleaved) {
  // 3 x 2 RGB, one row per strip: strips R0 R1 G0 G1 B0 B1.
  TiffBuilder b;
  std::vector<uint32_t> offsets;
  const char* planes[6] = {"\x01\x02\x03", "\x04\x05\x06", "\x11\x12\x13", "\x14\x15\x16", "\x21\x22\x23", "\x24\x25\x26"};
  for (const char* p : planes) offsets.push_back(b.Blob(std::string(p, 3)));
  // PlanarConfiguration (284) = 2 with RowsPerStrip (278) = 1 gives six 3-byte strips, ordered
  // plane by plane. StripOffsets follow that order.
  b.Page({Long(256, {3}), Long(257, {2}), Short(258, {8, 8, 8}), Short(262, {2}), Long(273, offsets), Short(277, {3}),
          Long(278, {1}), Long(279, std::vector<uint32_t>(6, 3)), Short(284, {2})});
  const TiffRead r = ReadTiffBytes(b.Bytes());
  ASSERT_FALSE(r.Aborting) << r.Reason;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const TIERGB p = r.Pixel(x, y);
      // For example, pixel (2,1) takes R1's byte 2 = 0x06 = 0x01 + 3*1 + 2, with green and blue
      // from G1 and B1.
      EXPECT_EQ(p.r, 0x01 + 3 * y + x);
      EXPECT_EQ(p.g, 0x11 + 3 * y + x);
      EXPECT_EQ(p.b, 0x21 + 3 * y + x);
    }
}

TEST(TiffLayouts, TilesLandAtTheirPlaceAndAreClippedToTheImage) {
  // 20 x 18 grey image in 16 x 16 tiles: 2 x 2 tiles, pixel value = tile index * 50 + (x + y) % 7.
  const int w = 20, h = 18, t = 16;
  TiffBuilder b;
  std::vector<uint32_t> offsets, counts;
  // Tiles are stored in row-major tile order, so the index is ty*2 + tx, matching the offsets
  // order.
  for (int ty = 0; ty < 2; ++ty)
    for (int tx = 0; tx < 2; ++tx) {
      std::string tile;
      for (int y = 0; y < t; ++y)
        for (int x = 0; x < t; ++x) tile.push_back(static_cast<char>((ty * 2 + tx) * 50 + (x + y) % 7));
      offsets.push_back(b.Blob(tile));
      counts.push_back(static_cast<uint32_t>(tile.size()));
    }
  // TileWidth and TileLength (322, 323) are 16. The four tiles span 32x32, so the reader must drop
  // columns 20..31 and rows 18..31.
  b.Page({Long(256, {w}), Long(257, {h}), Short(258, {8}), Short(262, {1}), Short(277, {1}), Long(322, {t}),
          Long(323, {t}), Long(324, offsets), Long(325, counts)});
  const TiffRead r = ReadTiffBytes(b.Bytes());
  ASSERT_FALSE(r.Aborting) << r.Reason;
  ASSERT_EQ(r.Bitmap->Width(), w);
  ASSERT_EQ(r.Bitmap->Height(), h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int tile = (y / t) * 2 + x / t;
      // For example, (17,16) lies in tile 3, giving 3*50 + (1+0)%7 = 151.
      ASSERT_EQ(r.Pixel(x, y).g, tile * 50 + (x % t + y % t) % 7) << x << "," << y;
    }
}

}  // namespace
