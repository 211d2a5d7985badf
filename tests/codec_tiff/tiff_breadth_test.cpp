// TIFF as other programs write it: pages written by libtiff in every compression, photometric,
// depth, sample format and planar layout we read, compared pixel for pixel with libtiff's own
// RGBA reading where libtiff offers one, else with the samples' defined 8-bit values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tiff_test_util.h"

namespace {

constexpr int kW = 37, kH = 23;

struct Layout {
  int spp = 3, bits = 8, format = 1, planar = 1;
  bool premultiplied = false;  // colour samples never above the alpha sample (the last one)
};

// A sample's stored value: gradients and a hash, so neighbours differ and every bit is used.
uint64_t IntSample(int x, int y, int c, int bits) {
  const uint64_t max = bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
  const uint64_t h = (static_cast<uint64_t>(x) * 2654435761u ^ static_cast<uint64_t>(y) * 40503u ^ static_cast<uint64_t>(c) * 977u);
  const uint64_t ramp = max / 64 * static_cast<uint64_t>((x * 7 + y * 3 + c * 11) % 64);
  return (ramp + (x % 5 == 0 ? h : 0)) & max;
}

uint64_t IntSample(int x, int y, int c, const Layout& l) {
  const uint64_t v = IntSample(x, y, c, l.bits);
  return l.premultiplied && c < l.spp - 1 ? std::min(v, IntSample(x, y, l.spp - 1, l.bits)) : v;
}

// Floats from below 0 to above 1, to see the clamping.
double FloatSample(int x, int y, int c) { return -0.2 + 1.4 * ((x * 5 + y * 9 + c * 17) % 97) / 96.0; }

uint16_t ToHalf(float f) {
  if (f <= 0) return f < 0 ? 0x8000 | 0x3C00 : 0;  // negatives as -1.0, clamped anyway
  int e;
  const float m = std::frexp(f, &e);  // f = m * 2^e, m in [0.5, 1)
  const int exp = e - 1 + 15;
  if (exp <= 0) return 0;
  const uint32_t mant = static_cast<uint32_t>(std::lround((m * 2 - 1) * 1024));
  return static_cast<uint16_t>((exp << 10) + mant);  // a mantissa rounding up carries into the exponent
}

// The 8-bit value a sample stands for.
uint8_t Expected8(int x, int y, int c, const Layout& l) {
  if (l.format == 3) {
    double v = FloatSample(x, y, c);
    if (l.bits == 16) {
      const uint16_t h = ToHalf(static_cast<float>(v));
      v = (h & 0x8000) ? -1 : std::ldexp(1.0 + (h & 1023) / 1024.0, ((h >> 10) & 31) - 15);
      if ((h & 0x7FFF) == 0) v = 0;
    } else if (l.bits == 32) {
      v = static_cast<float>(v);
    }
    return v <= 0 ? 0 : v >= 1 ? 255 : static_cast<uint8_t>(std::lround(v * 255));
  }
  uint64_t v = IntSample(x, y, c, l.bits);
  if (l.format == 2) v ^= uint64_t{1} << (l.bits - 1);  // offset to unsigned
  if (l.bits < 8) return static_cast<uint8_t>(v * 255 / ((1u << l.bits) - 1));
  return static_cast<uint8_t>(v >> (l.bits - 8));
}

// The samples as TIFF stores them in native (little-endian) order, rows padded to bytes,
// contiguous or plane after plane.
std::string Samples(const Layout& l) {
  const int perRow = l.planar == 2 ? 1 : l.spp;
  const int planes = l.planar == 2 ? l.spp : 1;
  const size_t rowBytes = (static_cast<size_t>(kW) * perRow * l.bits + 7) / 8;
  std::string out(rowBytes * kH * planes, '\0');
  for (int p = 0; p < planes; ++p)
    for (int y = 0; y < kH; ++y) {
      char* row = &out[(static_cast<size_t>(p) * kH + y) * rowBytes];
      for (int x = 0; x < kW; ++x)
        for (int k = 0; k < perRow; ++k) {
          const int c = l.planar == 2 ? p : k;
          const int64_t index = static_cast<int64_t>(x) * perRow + k;
          uint64_t v;
          if (l.format == 3) {
            const double f = FloatSample(x, y, c);
            if (l.bits == 16) {
              v = ToHalf(static_cast<float>(f));
            } else if (l.bits == 32) {
              const float ff = static_cast<float>(f);
              uint32_t u;
              std::memcpy(&u, &ff, 4);
              v = u;
            } else {
              std::memcpy(&v, &f, 8);
            }
          } else {
            v = IntSample(x, y, c, l);
          }
          if (l.bits % 8 == 0) {
            for (int b = 0; b < l.bits / 8; ++b) row[index * (l.bits / 8) + b] = static_cast<char>(v >> (8 * b));
          } else {
            for (int b = 0; b < l.bits; ++b) {
              const int64_t bit = index * l.bits + b;
              if ((v >> (l.bits - 1 - b)) & 1) row[bit / 8] = static_cast<char>(row[bit / 8] | (0x80 >> (bit % 8)));
            }
          }
        }
    }
  return out;
}

std::string Args(const Layout& l, int photometric, const std::string& more) {
  return "w=" + std::to_string(kW) + " h=" + std::to_string(kH) + " spp=" + std::to_string(l.spp) +
         " bps=" + std::to_string(l.bits) + " fmt=" + std::to_string(l.format) + " planar=" +
         std::to_string(l.planar) + " photo=" + std::to_string(photometric) + " " + more;
}

// Our pixel premultiplied by our alpha, as libtiff's RGBA reading delivers it.
uint8_t Premultiplied(uint8_t c, uint8_t a) { return static_cast<uint8_t>((c * a + 127) / 255); }

struct LibtiffCase {
  const char* args;  // compression, predictor, tiles, strips, extra samples, fill order, BigTIFF
  Layout layout;
  int photometric;
  int tolerance;  // libtiff rounds 16-bit samples and colour maps; we keep the high byte
};

TEST(TiffBreadth, PagesWrittenByLibtiffReadAsLibtiffReadsThem) {
  if (FixtureTool().empty()) GTEST_SKIP() << "libtiff development files missing";
  LzwSlots lzw;
  const LibtiffCase cases[] = {
      {"comp=8", {3, 8}, 2, 0},
      {"comp=8 pred=2", {3, 8}, 2, 0},
      {"comp=32946 pred=2 rps=5", {3, 8}, 2, 0},
      {"comp=8 pred=2", {3, 16}, 2, 1},
      {"comp=5 pred=2", {3, 16}, 2, 1},
      {"comp=5 pred=2", {4, 8}, 2, 0},
      {"comp=8 pred=2 planar=2", {3, 8, 1, 2}, 2, 0},
      {"comp=1", {3, 16, 1, 2}, 2, 1},
      {"comp=1", {1, 2}, 1, 0},
      {"comp=8", {1, 4}, 0, 0},
      {"comp=8 pred=2", {1, 16}, 1, 1},
      {"comp=8 tile=16,16", {3, 8}, 2, 0},
      {"comp=8 pred=2 planar=2 tile=16,16", {3, 8, 1, 2}, 2, 0},
      {"comp=5 planar=2 tile=16,16 extra=2", {4, 8, 1, 2}, 2, 0},
      {"comp=8 fill=2", {3, 8}, 2, 0},
      {"comp=5 fill=2", {1, 8}, 1, 0},
      {"comp=1 fill=2", {1, 4}, 1, 0},
      {"comp=32773 fill=2", {3, 8}, 2, 0},
      {"comp=1 big=1", {3, 8}, 2, 0},
      {"comp=8 pred=2 big=1 rps=3", {3, 16}, 2, 1},
      {"comp=5 big=1 tile=16,16", {1, 8}, 1, 0},
      {"comp=1", {1, 8}, 3, 1},
      {"comp=8", {1, 4}, 3, 1},
      {"comp=1", {1, 2}, 3, 1},
      {"comp=8", {1, 1}, 3, 1},
      {"comp=1", {4, 8}, 5, 0},
      // JPEG: YCbCr with its subsampling, RGB, grey and CMYK, strips and tiles.
      {"comp=7 subs=2,2", {3, 8}, 6, 2},
      {"comp=7 subs=1,1 rps=8", {3, 8}, 6, 2},
      {"comp=7 subs=2,1 tile=16,16", {3, 8}, 6, 2},
      {"comp=7 subs=2,2 big=1 rps=16", {3, 8}, 6, 2},
      {"comp=7", {3, 8}, 2, 2},
      {"comp=7 rps=16", {1, 8}, 1, 2},
      {"comp=7 tile=16,16", {1, 8}, 1, 2},
      {"comp=7", {4, 8}, 5, 2},
      // Alpha: unassociated and associated, 8 and 16 bits, grey and RGB, both planar layouts.
      {"comp=1 extra=2", {4, 8}, 2, 0},
      {"comp=8 extra=1", {4, 8, 1, 1, true}, 2, 2},
      {"comp=1 extra=2", {4, 16}, 2, 2},
      {"comp=8 pred=2 extra=1", {4, 16, 1, 1, true}, 2, 2},
      {"comp=1 extra=2", {2, 8}, 1, 0},
      {"comp=8 extra=2 planar=2", {2, 8, 1, 2}, 1, 0},
      {"comp=1 extra=2", {2, 16}, 1, 2},
      {"comp=5 extra=1 planar=2", {4, 8, 1, 2, true}, 2, 2},
  };
  TempDir dir;
  int n = 0;
  for (const LibtiffCase& c : cases) {
    const std::string args = Args(c.layout, c.photometric, c.args);
    SCOPED_TRACE(args);
    const std::string path = dir.Path("case" + std::to_string(n++) + ".tif");
    ASSERT_TRUE(LibtiffWrite(path, args, Samples(c.layout)));
    const RgbaImage ref = LibtiffRgba(path);
    ASSERT_TRUE(ref.Ok());
    const TiffRead r = ReadTiffBytes(FileBytes(path));
    ASSERT_FALSE(r.Aborting) << r.Reason;
    ASSERT_EQ(r.Bitmap->Width(), kW);
    ASSERT_EQ(r.Bitmap->Height(), kH);
    const TIEMask* mask = r.Alpha->Mask();
    ASSERT_EQ(mask != nullptr, c.photometric != 5 && (c.layout.spp == 2 || c.layout.spp == 4));
    // An unmarked fourth RGB sample is alpha to both; libtiff takes it as premultiplied and
    // passes the colour through, as we do for it.
    // libtiff's RGBA reading drops the alpha of 16-bit grey pages (their alpha is checked
    // against the samples' values instead) and passes contiguous grey through unmultiplied.
    const bool greyAlpha = c.layout.spp == 2 && c.layout.bits == 16;
    const bool premultiply = std::string(c.args).find("extra=") != std::string::npos &&
                             !(c.layout.spp == 2 && c.layout.planar == 1);
    int bad = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint8_t* want = &ref.Pixels[(static_cast<size_t>(y) * kW + x) * 4];
        const TIERGB got = r.Pixel(x, y);
        const uint8_t a = mask != nullptr ? mask->GetPixel(x, y) : 255;
        const uint8_t m = premultiply ? a : 255;
        const uint8_t mine[4] = {Premultiplied(got.r, m), Premultiplied(got.g, m), Premultiplied(got.b, m),
                                 greyAlpha ? static_cast<uint8_t>(255 - a + Expected8(x, y, 1, c.layout)) : a};
        for (int k = 0; k < 4; ++k)
          if (std::abs(mine[k] - want[k]) > c.tolerance && ++bad <= 3)
            ADD_FAILURE() << "(" << x << "," << y << ") channel " << k << ": ours " << int(mine[k]) << " libtiff "
                          << int(want[k]);
      }
    EXPECT_EQ(bad, 0);
  }
}

// Depths and formats libtiff's RGBA reading refuses: each sample must give its defined 8-bit
// value (small depths scaled to full 255, deeper ones their high byte, signed ones offset,
// floats 0..1 clamped).
TEST(TiffBreadth, EveryDepthAndSampleFormatGivesItsEightBitValue) {
  if (FixtureTool().empty()) GTEST_SKIP() << "libtiff development files missing";
  struct Case {
    Layout layout;
    int photometric;
    const char* args;
  } cases[] = {
      {{1, 3}, 1, "comp=1"},          {{1, 5}, 1, "comp=8"},          {{1, 6}, 1, "comp=5"},
      {{1, 7}, 1, "comp=32773"},      {{1, 10}, 1, "comp=1"},         {{1, 12}, 1, "comp=8"},
      {{1, 14}, 1, "comp=5"},         {{1, 24}, 1, "comp=1"},         {{1, 32}, 1, "comp=8 pred=2"},
      {{3, 12}, 2, "comp=8"},         {{3, 10, 1, 2}, 2, "comp=1"},   {{3, 5}, 2, "comp=1"},
      {{1, 8, 2}, 1, "comp=1"},       {{1, 16, 2}, 1, "comp=8 pred=2"}, {{3, 32, 2}, 2, "comp=5 pred=2"},
      {{1, 4, 2}, 1, "comp=1"},       {{1, 12, 2}, 1, "comp=1"},
      {{1, 32, 3}, 1, "comp=1"},      {{3, 32, 3}, 2, "comp=8 pred=3"}, {{1, 64, 3}, 1, "comp=8 pred=3"},
      {{1, 16, 3}, 1, "comp=8 pred=3"}, {{3, 16, 3}, 2, "comp=5 pred=3 planar=2"}, {{1, 64, 3}, 1, "comp=1 big=1"},
      {{3, 32, 3}, 2, "comp=8 pred=3 tile=16,16"},
      // libtiff 4.5's RGBA reading leaves the partial tiles of this page black; tiffcp and
      // tifftopnm read the samples we do.
      {{1, 16}, 1, "comp=8 pred=2 tile=16,16"}, {{3, 4, 1, 2}, 2, "comp=32773 planar=2"},
  };
  LzwSlots lzw;
  TempDir dir;
  for (Case& c : cases) {
    if (std::string(c.args).find("planar=2") != std::string::npos) c.layout.planar = 2;
    const std::string args = Args(c.layout, c.photometric, c.args);
    SCOPED_TRACE(args);
    const std::string path = dir.Path("depth.tif");
    ASSERT_TRUE(LibtiffWrite(path, args, Samples(c.layout)));
    const TiffRead r = ReadTiffBytes(FileBytes(path));
    ASSERT_FALSE(r.Aborting) << r.Reason;
    int bad = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const TIERGB got = r.Pixel(x, y);
        const bool grey = c.layout.spp == 1;
        const uint8_t want[3] = {Expected8(x, y, 0, c.layout), Expected8(x, y, grey ? 0 : 1, c.layout),
                                 Expected8(x, y, grey ? 0 : 2, c.layout)};
        const uint8_t mine[3] = {got.r, got.g, got.b};
        for (int k = 0; k < 3; ++k)
          if (mine[k] != want[k] && ++bad <= 3)
            ADD_FAILURE() << "(" << x << "," << y << ") channel " << k << ": ours " << int(mine[k]) << " want "
                          << int(want[k]);
      }
    EXPECT_EQ(bad, 0);
  }
}

// Layouts libtiff's RGBA reading converts its own way (16-bit CMYK, CIELab) read as the same
// page at 8 bits holding the high bytes does.
TEST(TiffBreadth, SixteenBitCmykAndLabReadAsTheirHighBytes) {
  if (FixtureTool().empty()) GTEST_SKIP() << "libtiff development files missing";
  TempDir dir;
  for (int photometric : {5, 8}) {
    SCOPED_TRACE(photometric);
    const Layout deep{photometric == 5 ? 4 : 3, 16};
    Layout high = deep;
    high.bits = 8;
    std::string wide = Samples(deep), narrow(wide.size() / 2, '\0');
    for (size_t i = 0; i < narrow.size(); ++i) narrow[i] = wide[2 * i + 1];
    ASSERT_TRUE(LibtiffWrite(dir.Path("deep.tif"), Args(deep, photometric, "comp=8 pred=2"), wide));
    ASSERT_TRUE(LibtiffWrite(dir.Path("high.tif"), Args(high, photometric, "comp=1"), narrow));
    const TiffRead a = ReadTiffBytes(FileBytes(dir.Path("deep.tif")));
    const TiffRead b = ReadTiffBytes(FileBytes(dir.Path("high.tif")));
    ASSERT_FALSE(a.Aborting) << a.Reason;
    ASSERT_FALSE(b.Aborting) << b.Reason;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const TIERGB p = a.Pixel(x, y), q = b.Pixel(x, y);
        ASSERT_TRUE(p.r == q.r && p.g == q.g && p.b == q.b) << x << "," << y;
      }
  }
}

}  // namespace

namespace {

TEST(TiffBreadth, DeflateIsAWriterChoiceThatLibtiffReads) {
  if (FixtureTool().empty()) GTEST_SKIP() << "libtiff development files missing";
  TempDir dir;
  TIEBitmap bmp;
  bmp.Allocate(kW, kH, ibf24RGB);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = bmp.ScanLine(y) + 3 * x;
      p[0] = static_cast<uint8_t>(x * 7);
      p[1] = static_cast<uint8_t>(y * 11 + x);
      p[2] = static_cast<uint8_t>(x * y);
    }
  struct Case {
    int bits, samples;
  } cases[] = {{8, 3}, {8, 1}, {4, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits * 10 + c.samples);
    TIOParamsVals params(nullptr);
    params.TiffCompression = ioTiffDeflate;
    params.BitsPerSample = c.bits;
    params.SamplesPerPixel = c.samples;
    bool aborting = true;
    const std::string file = WriteTiffBytes(bmp, params, &aborting);
    ASSERT_FALSE(aborting);
    const std::string path = dir.Path("deflate.tif");
    SaveBytes(path, file);
    const TiffRead ours = ReadTiffBytes(file);
    ASSERT_FALSE(ours.Aborting) << ours.Reason;
    EXPECT_EQ(ours.Params->TiffCompression, ioTiffDeflate);
    const RgbaImage ref = LibtiffRgba(path);
    ASSERT_TRUE(ref.Ok());
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint8_t* want = &ref.Pixels[(static_cast<size_t>(y) * kW + x) * 4];
        const TIERGB got = ours.Pixel(x, y);
        ASSERT_TRUE(got.r == want[0] && got.g == want[1] && got.b == want[2]) << x << "," << y;
        if (c.samples == 3) {  // the RGB page is lossless
          const TIERGB src = bmp.GetPixelRGB(x, y);
          ASSERT_TRUE(got.r == src.r && got.g == src.g && got.b == src.b) << x << "," << y;
        }
      }
  }
}

}  // namespace

namespace {

// YCbCr pages outside JPEG: data units of h x v luma samples, Cb and Cr, coded by libtiff,
// read as libtiff's RGBA reading converts them.
TEST(TiffBreadth, SubsampledYCbCrReadsAsLibtiffConvertsIt) {
  if (FixtureTool().empty()) GTEST_SKIP() << "libtiff development files missing";
  LzwSlots lzw;
  TempDir dir;
  struct Case {
    int h, v;
    const char* more;  // compression and further tags for the fixture
  } cases[] = {{2, 2, "comp=1"}, {2, 1, "comp=1"}, {1, 1, "comp=1"}, {4, 2, "comp=1"},
               {2, 2, "comp=5"}, {2, 2, "comp=8"}, {1, 2, "comp=32773"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.h) + "x" + std::to_string(c.v) + " " + c.more);
    const int across = (kW + c.h - 1) / c.h, down = (kH + c.v - 1) / c.v;
    std::string units;
    for (int u = 0; u < across * down; ++u) {
      for (int k = 0; k < c.h * c.v; ++k) units.push_back(static_cast<char>(16 + (u * 37 + k * 53) % 220));
      units.push_back(static_cast<char>(128 + (u * 29) % 90 - 45));
      units.push_back(static_cast<char>(128 + (u * 41) % 100 - 50));
    }
    const std::string file = dir.Path("ycc.tif");
    ASSERT_TRUE(LibtiffWrite(file,
                             "w=" + std::to_string(kW) + " h=" + std::to_string(kH) + " spp=3 bps=8 photo=6 raw=1 subs=" +
                                 std::to_string(c.h) + "," + std::to_string(c.v) + " " + c.more,
                             units));
    const RgbaImage ref = LibtiffRgba(file);
    ASSERT_TRUE(ref.Ok());
    const TiffRead r = ReadTiffBytes(FileBytes(file));
    ASSERT_FALSE(r.Aborting) << r.Reason;
    int bad = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint8_t* want = &ref.Pixels[(static_cast<size_t>(y) * kW + x) * 4];
        const TIERGB got = r.Pixel(x, y);
        const uint8_t mine[3] = {got.r, got.g, got.b};
        for (int k = 0; k < 3; ++k)
          if (std::abs(mine[k] - want[k]) > 2 && ++bad <= 3)
            ADD_FAILURE() << "(" << x << "," << y << ") channel " << k << ": ours " << int(mine[k]) << " libtiff "
                          << int(want[k]);
      }
    EXPECT_EQ(bad, 0);
  }
}

}  // namespace
