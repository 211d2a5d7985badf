// Colour quantization: method choice, median cut, NeuQuant, and the image entry points.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "codecs/quantize/median_cut.h"
#include "codecs/quantize/neuquant.h"
#include "codecs/quantize/quant_source.h"
#include "codecs/quantize/quantizer.h"
#include "image/ie_bitmap.h"
#include "platform/bitmap.h"

namespace {

using PixelFn = std::function<TIERGB(int x, int y)>;
using Palette = std::array<TIERGB, 256>;

// Every fresh palette is filled with this colour, so tests can tell which entries the quantizer
// never wrote.
const TIERGB kSentinel = CreateRGB(1, 2, 3);

// Builds a 24-bit bitmap from fn. Each pixel is stored as three bytes in the order blue, green,
// red.
std::unique_ptr<TBitmap> MakeImage(int w, int h, const PixelFn& fn) {
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetPixelFormat(pf24bit);
  bmp->SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    uint8_t* p = bmp->ScanLine(y);
    for (int x = 0; x < w; ++x, p += 3) {
      const TIERGB c = fn(x, y);
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
    }
  }
  return bmp;
}

// Reads back the three bytes MakeImage stored for (x, y). Row y comes from ScanLine and each pixel
// is 3 bytes wide.
TIERGB PixelAt(TBitmap& bmp, int x, int y) {
  const uint8_t* p = bmp.ScanLine(y) + 3 * x;
  return TIERGB{p[0], p[1], p[2]};
}

TIEQuantSource SourceOf(TBitmap& bmp) {
  TIEQuantSource s;
  s.width = bmp.Width();
  s.height = bmp.Height();
  s.row = [&bmp](int y) -> const uint8_t* { return bmp.ScanLine(y); };
  return s;
}

Palette FreshPalette() {
  Palette p;
  p.fill(kSentinel);
  return p;
}

// Manhattan distance over the three channels; the largest possible value is 765.
int L1(TIERGB a, TIERGB b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// Smooth gradients with a little deterministic noise: many distinct colours.
TIERGB Colourful(int x, int y) {
  // Mixes x and y into a hash whose remainder mod 9, minus 4, gives noise in -4..4 that is the
  // same on every run.
  const uint32_t h = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
  const int noise = static_cast<int>(h % 9) - 4;
  auto ch = [&](int v) { return static_cast<uint8_t>(std::clamp(v + noise, 0, 255)); };
  // Red ramps from 0 at x 0 to 255 at x 95, and green from 0 at y 0 to 255 at y 79. Blue swings
  // 100 either side of 128 along x + y. A 96 × 80 image therefore has thousands of distinct
  // colours.
  return CreateRGB(ch(x * 255 / 95), ch(y * 255 / 79), ch(128 + static_cast<int>(100 * std::sin((x + y) / 12.0))));
}

// The value is x cut to 8 bits, so a row 256 pixels wide holds every grey level exactly once.
TIERGB Grey(int x, int /*y*/) {
  const auto v = static_cast<uint8_t>(x);
  return CreateRGB(v, v, v);
}

// ---- method choice ----

TEST(QuantizerMethod, GreyImageAt256GivesIdentityPalette) {
  // All 256 grey levels and a request for 256 entries select the grey path, which gives the
  // identity palette.
  auto img = MakeImage(256, 3, Grey);
  Palette pal = FreshPalette();
  TIEQuantizer q(*img, 256, pal.data());
  EXPECT_TRUE(q.IsGray());
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<uint8_t>(i);
    ASSERT_EQ(pal[i], CreateRGB(v, v, v)) << "entry " << i;
    EXPECT_EQ(q.Index(CreateRGB(v, v, v)), i);
  }
}

TEST(QuantizerMethod, OneColouredPixelRulesOutGrey) {
  // A single pixel whose green differs from its red and blue is enough to leave the grey path.
  auto img = MakeImage(256, 3, [](int x, int y) { return x == 200 && y == 2 ? CreateRGB(10, 11, 10) : Grey(x, y); });
  Palette pal = FreshPalette();
  TIEQuantizer q(*img, 256, pal.data());
  EXPECT_FALSE(q.IsGray());
}

TEST(QuantizerMethod, GreyImageBelow256UsesMedianCut) {
  // Asking for fewer than 256 colours sends even an all-grey image to median cut.
  auto img = MakeImage(256, 2, Grey);
  Palette pal = FreshPalette();
  TIEQuantizer q(*img, 16, pal.data());
  EXPECT_FALSE(q.IsGray());
  for (int i = 0; i < 16; ++i) {
    EXPECT_TRUE(pal[i].r == pal[i].g && pal[i].g == pal[i].b) << "entry " << i;
    EXPECT_EQ(pal[i].r % 8, 0) << "median-cut entries are 5-bit means times 8";
  }
  // Only the 16 requested entries are written.
  EXPECT_EQ(pal[16], kSentinel);
  for (int v = 0; v < 256; ++v) {
    const auto c = static_cast<uint8_t>(v);
    const int idx = q.Index(CreateRGB(c, c, c));
    ASSERT_GE(idx, 0);
    ASSERT_LT(idx, 16);
    // Boxes are cut where the score peaks, not evenly, so a box may span four cells.
    EXPECT_LE(std::abs(pal[idx].r - v), 24) << "value " << v;
  }
}

// ---- median cut ----

TEST(MedianCut, ThreeColoursMakeThreeExactBoxes) {
  // Every channel is a multiple of 8, so a box's 5-bit mean times 8 gives each colour back
  // exactly.
  const TIERGB colours[3] = {CreateRGB(0, 0, 0), CreateRGB(248, 16, 64), CreateRGB(40, 200, 120)};
  // (x + 2y) % 3 spreads the three colours evenly over the image.
  auto img = MakeImage(30, 20, [&](int x, int y) { return colours[(x + 2 * y) % 3]; });
  Palette pal = FreshPalette();
  TIEQuantizer q(*img, 16, pal.data());
  for (const TIERGB& c : colours) {
    const int idx = q.Index(c);
    ASSERT_GE(idx, 0);
    ASSERT_LT(idx, 3);
    EXPECT_EQ(pal[idx], c);
  }
  // Only three boxes exist, so entries from 3 on stay untouched even though 16 were allowed.
  for (int i = 3; i < 256; ++i) ASSERT_EQ(pal[i], kSentinel) << "entry " << i << " beyond the boxes was written";

  Palette direct = FreshPalette();
  TIEMedianCut cut(SourceOf(*img), 16, direct.data());
  EXPECT_EQ(cut.BoxCount(), 3);
}

// Red 5-bit values 0 (10 px), 4 (10 px), 20 (1 px), asked for 2 colours: the best-scoring
// cut is after value 4, which puts 0 and 4 together.
TEST(MedianCut, CutGoesWhereTheScoreIsHighest) {
  // Pixels 0..9 are red 0, 10..19 red 32 (5-bit 4), and pixel 20 red 160 (5-bit 20). Entry 0 is
  // the mean of twenty pixels at 0 and 4, which is 2, times 8 = 16. Entry 1 is 20 × 8 = 160.
  auto img = MakeImage(21, 1, [](int x, int) { return CreateRGB(x < 10 ? 0 : x < 20 ? 32 : 160, 0, 0); });
  Palette pal = FreshPalette();
  TIEQuantizer q(*img, 2, pal.data());
  EXPECT_EQ(pal[0], CreateRGB(16, 0, 0));
  EXPECT_EQ(pal[1], CreateRGB(160, 0, 0));
  EXPECT_EQ(q.Index(CreateRGB(0, 0, 0)), 0);
  EXPECT_EQ(q.Index(CreateRGB(32, 0, 0)), 0);
  // Its 5-bit value is (20, 0, 0), so it falls in the box holding the lone red-160 pixel.
  EXPECT_EQ(q.Index(CreateRGB(167, 7, 7)), 1);
  EXPECT_EQ(pal[2], kSentinel);
}

// Each palette entry must be the rounded mean of the 5-bit values of exactly the pixels
// that map to it: ties the cell table to the boxes' statistics.
TEST(MedianCut, EntriesAreMeansOfTheirPixels) {
  // Includes small, odd and just-under-128 counts.
  for (int count : {2, 7, 64, 127}) {
    auto img = MakeImage(96, 80, Colourful);
    Palette pal = FreshPalette();
    TIEQuantizer q(*img, count, pal.data());
    std::map<int, std::array<double, 4>> sums;  // index -> r, g, b, n
    for (int y = 0; y < img->Height(); ++y) {
      for (int x = 0; x < img->Width(); ++x) {
        const TIERGB c = PixelAt(*img, x, y);
        const int idx = q.Index(c);
        ASSERT_LT(idx, count);
        auto& s = sums[idx];
        // The low three bits are dropped to get each channel's 5-bit value.
        s[0] += c.r >> 3;
        s[1] += c.g >> 3;
        s[2] += c.b >> 3;
        s[3] += 1;
      }
    }
    // More than half the allowed entries must actually receive pixels.
    EXPECT_GT(static_cast<int>(sums.size()), count / 2) << count << " colours";
    for (const auto& [idx, s] : sums) {
      // nearbyint rounds halves to even under the default rounding mode, and the result is scaled
      // back to 8 bits by 8.
      const TIERGB want = CreateRGB(static_cast<uint8_t>(std::nearbyint(s[0] / s[3]) * 8),
                                    static_cast<uint8_t>(std::nearbyint(s[1] / s[3]) * 8),
                                    static_cast<uint8_t>(std::nearbyint(s[2] / s[3]) * 8));
      EXPECT_EQ(pal[idx], want) << count << " colours, entry " << idx;
    }
  }
}

// ---- NeuQuant ----

TEST(NeuQuant, SampleFactor) {
  // Images under 2000 pixels use factor 1. From 330000 pixels up the factor stays at 30.
  const std::pair<int64_t, int> cases[] = {
      {0, 1},       {1000, 1},      {1999, 1},   {2000, 2},  {76000, 8} /* 8.5 rounds to even */,
      {100000, 11}, {200000, 19},   {330000, 30}, {1000000, 30}, {12000000, 30},
  };
  for (const auto& [pixels, factor] : cases) EXPECT_EQ(IENeuQuantSampleFactor(pixels), factor) << pixels << " px";
}

// The candidates are tried in the order 499, 491, 487, 503, and the first that does not divide the
// pixel count wins. For example, 499 pixels rule out 499 and give 491. Zero is divisible by every
// candidate, so it falls through to 503.
TEST(NeuQuant, StepAvoidsDivisorsOfTheByteCount) {
  const std::pair<int64_t, int> cases[] = {
      {1000, 499}, {499, 491}, {499 * 491, 487}, {int64_t{499} * 491 * 487, 503}, {0, 503},
  };
  for (const auto& [pixels, step] : cases) EXPECT_EQ(IENeuQuantStep(pixels), step) << pixels << " px";
}

TEST(NeuQuant, ColourfulImageMapsToNearestEntry) {
  auto img = MakeImage(96, 80, Colourful);
  Palette pal = FreshPalette();
  // 256 entries on an image with far more colours, and no grey, selects NeuQuant.
  TIEQuantizer q(*img, 256, pal.data());
  EXPECT_FALSE(q.IsGray());
  std::set<std::tuple<int, int, int>> distinct;
  for (const TIERGB& c : pal) distinct.emplace(c.r, c.g, c.b);
  EXPECT_GE(distinct.size(), 200u) << "the network collapsed";

  int64_t total = 0;
  int worst = 0;
  for (int y = 0; y < img->Height(); ++y) {
    for (int x = 0; x < img->Width(); ++x) {
      const TIERGB c = PixelAt(*img, x, y);
      const int idx = q.Index(c);
      ASSERT_GE(idx, 0);
      ASSERT_LT(idx, 256);
      // Any start above 765 is beaten by the first palette entry.
      int nearest = 1000;
      for (const TIERGB& e : pal) nearest = std::min(nearest, L1(c, e));
      // Index must return an entry at the smallest L1 distance; ties may go to any of them.
      ASSERT_EQ(L1(c, pal[idx]), nearest) << "pixel " << x << "," << y << " not mapped to a nearest entry";
      total += nearest;
      worst = std::max(worst, nearest);
    }
  }
  const double mean = static_cast<double>(total) / (img->Width() * img->Height());
  // Few samples per neuron on an image this small: about 25 on average (a network stuck at
  // its initial grey ramp is off by well over 100).
  EXPECT_LT(mean, 30.0);
  EXPECT_LT(worst, 128);
}

// A single pixel is learnt at full rate, so the network holds it exactly.
TEST(NeuQuant, SinglePixelIsLearntExactly) {
  const TIERGB c = CreateRGB(201, 37, 118);
  auto img = MakeImage(1, 1, [&](int, int) { return c; });
  Palette pal = FreshPalette();
  TIEQuantizer q(*img, 256, pal.data());
  // The palette entry Index picks must equal the pixel itself.
  EXPECT_EQ(pal[q.Index(c)], c);
}

// ---- every method ----

TEST(Quantizer, SameInputGivesSamePalette) {
  // Two quantizers built from the same image must agree on the palette and the mapping for each
  // method: median cut at 16, NeuQuant at 200 and 256.
  auto img = MakeImage(96, 80, Colourful);
  for (int count : {16, 200, 256}) {
    Palette a = FreshPalette();
    Palette b = FreshPalette();
    TIEQuantizer qa(*img, count, a.data());
    TIEQuantizer qb(*img, count, b.data());
    EXPECT_EQ(a, b) << count << " colours";
    for (int x = 0; x < 96; ++x) ASSERT_EQ(qa.Index(PixelAt(*img, x, 40)), qb.Index(PixelAt(*img, x, 40)));
  }
}

TEST(Quantizer, IndexRowMatchesIndex) {
  struct Case {
    PixelFn fn;
    int count;
  };
  // The cases cover the grey path (Grey at 256), NeuQuant (Colourful at 256 and 160) and median
  // cut (Colourful at 16, Grey at 8).
  const Case cases[] = {{Grey, 256}, {Colourful, 256}, {Colourful, 160}, {Colourful, 16}, {Grey, 8}};
  for (const Case& c : cases) {
    auto img = MakeImage(96, 80, c.fn);
    Palette pal = FreshPalette();
    TIEQuantizer q(*img, c.count, pal.data());
    std::vector<uint8_t> row(96);
    for (int y = 0; y < 80; y += 7) {
      // Reads one row in the bitmap's own byte layout and writes one palette index per pixel.
      q.IndexRow(img->ScanLine(y), 96, row.data());
      for (int x = 0; x < 96; ++x) ASSERT_EQ(row[x], q.Index(PixelAt(*img, x, y))) << c.count << " colours";
    }
  }
}

// Images smaller than the sampling step and the histogram, and degenerate requests.
TEST(Quantizer, TinyImagesAndOddCounts) {
  struct Case {
    int w, h, count;
  };
  // Includes images with no pixels at all, and counts from 1 up to 256.
  const Case cases[] = {{1, 1, 1},   {1, 1, 2},   {1, 1, 16},  {1, 1, 128}, {1, 1, 256}, {3, 2, 256},
                        {10, 1, 256}, {7, 3, 200}, {2, 5, 127}, {0, 0, 16},  {0, 0, 200}, {0, 0, 256}};
  for (const Case& c : cases) {
    auto img = MakeImage(c.w, c.h, Colourful);
    Palette pal = FreshPalette();
    TIEQuantizer q(*img, c.count, pal.data());
    // Entries at and above the requested count must stay untouched.
    for (int i = c.count; i < 256; ++i) ASSERT_EQ(pal[i], kSentinel) << c.w << "x" << c.h << " @" << c.count;
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        const int idx = q.Index(PixelAt(*img, x, y));
        ASSERT_GE(idx, 0);
        ASSERT_LT(idx, c.count);
      }
    }
  }
}

TEST(Quantizer, CountsOutsideThePaletteRange) {
  auto img = MakeImage(40, 30, Colourful);
  Palette none = FreshPalette();
  // A count of 0 writes no entry, and Index still answers 0.
  TIEQuantizer zero(*img, 0, none.data());
  EXPECT_EQ(none, FreshPalette());
  EXPECT_EQ(zero.Index(CreateRGB(9, 9, 9)), 0);

  std::vector<TIERGB> big(300, kSentinel);
  // The count is capped at 256. The 300-entry buffer lets the test see that entry 256 is never
  // written while entry 255 is.
  TIEQuantizer capped(*img, 300, big.data());
  EXPECT_EQ(big[256], kSentinel);
  EXPECT_NE(big[255], kSentinel);
  EXPECT_LT(capped.Index(PixelAt(*img, 5, 5)), 256);
}

// A bitmap that is not 24-bit is read as no pixels rather than misread as one.
TEST(Quantizer, NonRgbBitmapCountsAsEmpty) {
  auto img = MakeImage(16, 16, Colourful);
  // Only the pixel format changes after the pixels were written.
  img->SetPixelFormat(pf8bit);
  Palette pal = FreshPalette();
  TIEQuantizer q(*img, 16, pal.data());
  // The quantizer writes a single black entry.
  EXPECT_EQ(pal[0], CreateRGB(0, 0, 0));
  EXPECT_EQ(pal[1], kSentinel);
  EXPECT_EQ(q.Index(CreateRGB(200, 100, 50)), 0);
}

TEST(Quantizer, ContainerAndToolkitBitmapAgree) {
  auto bmp = MakeImage(96, 80, Colourful);
  // Both storage kinds are checked. A mapping threshold of 0 makes the mapped-file container
  // really use a file.
  for (TIEBitmapStorage storage : {ibsMemory, ibsMappedFile}) {
    TIEBitmap ie;
    ie.SetStorage(storage);
    if (storage == ibsMappedFile) ie.SetMappingThreshold(0);
    ie.Allocate(96, 80, ibf24RGB);
    ASSERT_TRUE(ie.HasStorage());
    // Rows are copied byte for byte, so both bitmaps hold identical 24-bit data.
    for (int y = 0; y < 80; ++y) std::copy_n(bmp->ScanLine(y), 96 * 3, ie.ScanLine(y));
    for (int count : {16, 256}) {
      Palette a = FreshPalette();
      Palette b = FreshPalette();
      TIEQuantizer qa(*bmp, count, a.data());
      TIEQuantizer qb(ie, count, b.data());
      EXPECT_EQ(a, b) << "storage " << static_cast<int>(storage) << ", " << count << " colours";
    }
  }
}

}  // namespace

// ---- the image's own colours ----

// An image with no more colours than asked for keeps exactly those colours; one more and the
// quantizer reduces as before.
TEST(Quantizer, FewColoursAreKeptExactly) {
  // 257 is one colour more than the palette can hold.
  for (int colours : {2, 17, 200, 256, 257}) {
    SCOPED_TRACE(colours);
    auto colourOf = [](int i) {
      // Red and blue wrap at 256, but green jumps from 7 to 135 at i = 256. Colour 256 is
      // therefore (0, 135, 0), distinct from colour 0 at (0, 7, 0).
      return CreateRGB(static_cast<uint8_t>(i), static_cast<uint8_t>((i >> 8) * 128 + 7), static_cast<uint8_t>(i * 13));
    };
    // 1024 pixels cycle through the colours, so each of up to 257 colours appears at least once.
    auto img = MakeImage(64, 16, [&](int x, int y) { return colourOf((x + 64 * y) % colours); });
    TIEBitmap container;
    container.Allocate(64, 16, ibf24RGB);
    for (int y = 0; y < 16; ++y) std::memcpy(container.ScanLine(y), img->ScanLine(y), 64 * 3);
    // Counting stops one past the limit, so 257 colours report 257.
    EXPECT_EQ(TIEQuantizer::DistinctColours(container, 256), std::min(colours, 257));
    Palette pal = FreshPalette();
    TIEQuantizer q(container, 256, pal.data());
    int exact = 0;
    std::vector<uint8_t> row(64);
    for (int y = 0; y < 16; ++y) {
      q.IndexRow(img->ScanLine(y), 64, row.data());
      for (int x = 0; x < 64; ++x) {
        ASSERT_EQ(row[x], q.Index(PixelAt(*img, x, y)));
        // The bool comparison adds 1 for each pixel whose entry is exactly its colour.
        exact += pal[row[x]] == PixelAt(*img, x, y);
      }
    }
    if (colours <= 256) {
      EXPECT_EQ(exact, 64 * 16);
      for (int i = colours; i < 256; ++i) ASSERT_EQ(pal[i], kSentinel) << i;
    } else {
      // With 257 colours at least one pixel must change.
      EXPECT_LT(exact, 64 * 16);
    }
  }
}
