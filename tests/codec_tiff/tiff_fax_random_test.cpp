// Random bilevel pages coded by libtiff in every CCITT scheme (T.4 one-dimensional also without
// EOLs, as some fax programs write it) decode to exactly the pixels libtiff coded: thousands of
// pages of every width, blocks, strokes, noise and edge runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "codecs/tiff/tiff_fax_tables.h"

#include "tiff_test_util.h"

namespace {

// Decodes every page of `path` and compares it with the packed rows (1 = black) in path.raw.
void ExpectPagesMatch(const std::string& path, int pages) {
  // The TIFF and its .raw companion are both written by the fixture tool's randfax command.
  const std::string file = FileBytes(path);
  const std::string raw = FileBytes(path + ".raw");
  // Offset into raw: pages are stored back to back, each rb * h bytes, in page order.
  size_t at = 0;
  int bad = 0;
  for (int p = 0; p < pages; ++p) {
    // TiffReadOptions{p} selects page p, so the file is parsed again for every page.
    const TiffRead r = ReadTiffBytes(file, TiffReadOptions{p});
    ASSERT_FALSE(r.Aborting) << "page " << p << ": " << r.Reason;
    const int w = r.Bitmap->Width(), h = r.Bitmap->Height();
    ASSERT_EQ(r.Bitmap->PixelFormat(), ibf1Bit);
    // Rows are padded to whole bytes, e.g. w = 10 gives 2 bytes per row.
    const size_t rb = (static_cast<size_t>(w) + 7) / 8;
    ASSERT_LE(at + rb * h, raw.size());
    int firstBadRow = -1;
    for (int y = 0; y < h && firstBadRow < 0; ++y) {
      const uint8_t* ours = r.Bitmap->ScanLine(y);
      for (int x = 0; x < w; ++x) {
        // The .raw rows use 1 = black while the decoded 1-bit bitmap uses 1 = white, so a correct
        // pixel has black != white and equality marks the first wrong pixel.
        const bool black = (static_cast<uint8_t>(raw[at + y * rb + x / 8]) >> (7 - x % 8)) & 1;
        const bool white = (ours[x / 8] >> (7 - x % 8)) & 1;
        if (black == white) {
          firstBadRow = y;
          break;
        }
      }
    }
    // Every bad page is counted, but only the first three are reported.
    if (firstBadRow >= 0 && ++bad <= 3)
      ADD_FAILURE() << "page " << p << " (" << w << "x" << h << ") differs from row " << firstBadRow;
    // Advances even after a mismatch, so the following pages stay aligned with their raw rows.
    at += rb * h;
  }
  EXPECT_EQ(bad, 0);
}

TEST(TiffFaxRandom, EverySchemeMatchesLibtiff) {
  // An empty tool path means the libtiff-linked helper was not built, and there is then nothing to
  // compare against.
  if (FixtureTool().empty()) GTEST_SKIP() << "libtiff development files missing";
  struct Case {
    const char* scheme;
    int pages;
  } cases[] = {{"g4", 2000}, {"g3_2d", 1000}, {"g3", 400}, {"g3_2d_fill", 300}, {"g3_fill", 300},
               {"mh", 300},  {"g4_lsb", 200}, {"g3_2d_lsb", 200}, {"g3_noeol", 300}};
  TempDir dir;
  // Each scheme gets its own seed, one more than the last, so the pages differ between files but
  // repeat from run to run.
  unsigned seed = 11;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scheme);
    const std::string path = dir.Path(std::string(c.scheme) + ".tif");
    // Paths are wrapped in single quotes for the shell.
    ASSERT_EQ(RunTool("'" + FixtureTool() + "' randfax '" + path + "' " + std::to_string(c.pages) + " " +
                      std::to_string(seed++) + " " + c.scheme),
              0);
    ExpectPagesMatch(path, c.pages);
  }
}

}  // namespace

namespace {

// A T.6 coder with the choices other (older) encoders make, all of which libtiff reads.
enum TG4Choice { gcStandard, gcHorizontalOnly, gcNoPass, gcNarrowVertical, gcSmallMakeUps };

// Bits are collected one per vector element and packed most significant first at the end; each
// instance encodes one page, since bits_ is never cleared.
class TAltG4 {
 public:
  explicit TAltG4(TG4Choice c) : choice_(c) {}
  std::string Encode(const std::vector<uint8_t>& page, int64_t w, int64_t h) {
    const size_t rb = static_cast<size_t>((w + 7) / 8);
    // The first row is coded against an all-white reference row, as T.6 requires.
    std::vector<uint8_t> ref(rb, 0);
    for (int64_t y = 0; y < h; ++y) {
      const uint8_t* row = page.data() + y * rb;
      Row(row, ref.data(), w);
      ref.assign(row, row + rb);
    }
    // Two 12-bit EOL codes form the end-of-block that closes a T.6 page.
    Put(1, 12);
    Put(1, 12);
    while (bits_.size() % 8) bits_.push_back(0);
    std::string out(bits_.size() / 8, '\0');
    for (size_t i = 0; i < bits_.size(); ++i)
      if (bits_[i]) out[i / 8] = static_cast<char>(out[i / 8] | (0x80 >> (i % 8)));
    return out;
  }

 private:
  // Positions left of the row start read as white, which the a0 = -1 start of each row relies on.
  static int Bit(const uint8_t* r, int64_t x) { return x < 0 ? 0 : (r[x >> 3] >> (7 - (x & 7))) & 1; }
  // Returns the first position at or after `from` holding `bit`, or w when there is none, which
  // stands for the changing element past the row end.
  static int64_t Next(const uint8_t* r, int64_t from, int64_t w, int bit) {
    for (int64_t x = std::max<int64_t>(from, 0); x < w; ++x)
      if (Bit(r, x) == bit) return x;
    return w;
  }
  // Writes the low n bits of v, most significant first.
  void Put(uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bits_.push_back(static_cast<uint8_t>((v >> i) & 1));
  }
  // Emits make-up codes while 64 or more pixels remain, then one terminating code for 0..63. For
  // 3000: 2560, then 384 (440 rounded down to a multiple of 64), then terminating 56; with
  // gcSmallMakeUps it is 23 make-ups of 128 and then 56.
  void Run(int colour, int64_t run) {
    while (run >= 64) {
      int64_t m = run > 2560 ? 2560 : run / 64 * 64;
      if (choice_ == gcSmallMakeUps) m = std::min<int64_t>(m, 128);
      const TFaxCode& c = FaxMakeUp(colour, static_cast<int>(m));
      Put(c.Bits, c.Length);
      run -= m;
    }
    const TFaxCode& c = FaxTerminating(colour, static_cast<int>(run));
    Put(c.Bits, c.Length);
  }
  void Row(const uint8_t* row, const uint8_t* ref, int64_t w) {
    // a0 = -1 is the imaginary start before the first pixel; colour 0 is white, the colour every
    // row starts with.
    int64_t a0 = -1;
    int colour = 0;
    while (a0 < w) {
      const int64_t a1 = Next(row, a0 + 1, w, 1 - colour);
      // b1 must be a changing element: if the reference pixel just left of p already has the
      // opposite colour, p is inside such a run, so it first skips to the next pixel of a0's
      // colour.
      int64_t p = std::max<int64_t>(a0 + 1, 0);
      if (Bit(ref, p - 1) != colour) p = Next(ref, p, w, colour);
      const int64_t b1 = Next(ref, p, w, 1 - colour);
      const int64_t b2 = Next(ref, b1, w, colour);
      // Vertical mode covers offsets up to 3; gcNarrowVertical allows only 1, sending more changes
      // to horizontal mode.
      const int64_t reach = choice_ == gcNarrowVertical ? 1 : 3;
      // Pass mode: b2 lies left of a1, so a0 jumps to b2 and the colour is unchanged.
      if (b2 < a1 && choice_ != gcNoPass && choice_ != gcHorizontalOnly) {
        Put(1, 4);
        a0 = b2;
      } else if (std::llabs(a1 - b1) <= reach && choice_ != gcHorizontalOnly) {
        // Indexed by a1 - b1 + 3: VL3, VL2, VL1, V0, VR1, VR2, VR3, each value written with its
        // bit length from kLen.
        static const uint32_t kBits[7] = {0x02, 0x02, 0x2, 0x1, 0x3, 0x03, 0x03};
        static const int kLen[7] = {7, 6, 3, 1, 3, 6, 7};
        const int d = static_cast<int>(a1 - b1) + 3;
        Put(kBits[d], kLen[d]);
        a0 = a1;
        colour = 1 - colour;
      } else {
        // Horizontal mode codes the runs a0 to a1 and a1 to a2; at row start a0 = -1 counts from
        // 0, which is why the first run uses max(a0, 0).
        const int64_t a2 = Next(row, a1, w, colour);
        Put(1, 3);
        Run(colour == 0 ? kFaxWhite : kFaxBlack, a1 - std::max<int64_t>(a0, 0));
        Run(colour == 0 ? kFaxBlack : kFaxWhite, a2 - a1);
        a0 = a2;
      }
    }
  }

  TG4Choice choice_;
  std::vector<uint8_t> bits_;
};

TEST(TiffFaxRandom, OtherEncodersChoicesDecodeLikeLibtiff) {
  std::mt19937 rng(5);
  TempDir dir;
  for (TG4Choice choice : {gcStandard, gcHorizontalOnly, gcNoPass, gcNarrowVertical, gcSmallMakeUps}) {
    SCOPED_TRACE(static_cast<int>(choice));
    int bad = 0;
    for (int page = 0; page < 300; ++page) {
      // Every fifth page (page % 5 == 0) is up to 3000 wide to reach the make-up codes; the others
      // are up to 200 wide and 1 to 30 rows tall.
      const int64_t w = 1 + rng() % (page % 5 ? 200 : 3000), h = 1 + rng() % 30;
      const size_t rb = static_cast<size_t>((w + 7) / 8);
      std::vector<uint8_t> px(rb * static_cast<size_t>(h), 0);
      // Vertical strokes drifting sideways, blocks and noise: every mode and run length.
      for (int s = 0; s < 6; ++s) {
        // Each of the six strokes starts at a random column and is up to a third of the page wide.
        int64_t x = rng() % w, width = 1 + rng() % std::max<int64_t>(1, w / 3);
        for (int64_t y = 0; y < h; ++y) {
          // The stroke moves up to 4 pixels either way per row, held inside the page.
          x = std::clamp<int64_t>(x + static_cast<int64_t>(rng() % 9) - 4, 0, w - 1);
          // XOR makes overlapping strokes cancel, adding more edges and short runs.
          for (int64_t k = x; k < std::min(w, x + width); ++k) px[y * rb + k / 8] ^= static_cast<uint8_t>(0x80 >> (k % 8));
        }
      }
      const std::string coded = TAltG4(choice).Encode(px, w, h);
      // The first ten pages also go through libtiff, which shows this coder's output is valid T.6
      // before it is used to judge the reader.
      if (page < 10 && !FixtureTool().empty()) {  // libtiff reads the same choices as the source pixels
        const std::string path = dir.Path("alt.tif");
        // Compression 4 marks the strip as T.6.
        SaveBytes(path, OneStripTiff(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 1, 1, 0, coded, {}, true, 4));
        const RgbaImage ref = LibtiffRgba(path);
        ASSERT_TRUE(ref.Ok());
        for (int64_t i = 0; i < w * h; ++i) {
          const bool black = (px[(i / w) * rb + (i % w) / 8] >> (7 - (i % w) % 8)) & 1;
          // libtiff's RGBA red 0 means black here.
          ASSERT_EQ(ref.Pixels[static_cast<size_t>(i) * 4] == 0, black) << "libtiff differs at " << i;
        }
      }
      const TiffRead r = ReadTiffBytes(OneStripTiff(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 1, 1, 0, coded, {}, true, 4));
      ASSERT_FALSE(r.Aborting) << r.Reason;
      bool same = true;
      for (int64_t y = 0; y < h && same; ++y)
        for (int64_t x = 0; x < w && same; ++x)
          same = ((px[y * rb + x / 8] >> (7 - x % 8)) & 1) != (r.Pixel(static_cast<int>(x), static_cast<int>(y)).r != 0);
      if (!same && ++bad <= 2) ADD_FAILURE() << "page " << page << " " << w << "x" << h;
    }
    EXPECT_EQ(bad, 0);
  }
}

}  // namespace
