// Every image of the PNG suite against an independent decoder, and interlaced files against
// their non-interlaced twins.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/codec_png/png_test_util.h"
#include "tests/common/test_util.h"

namespace {

std::vector<std::string> SuiteFiles() {
  std::vector<std::string> files;
  // Collects the .png files of the suite folder and of its interlaced/ subfolder, the latter with
  // the subfolder prefix; a folder that cannot be opened adds nothing.
  for (const std::string sub : {"", "interlaced/"}) {
    if (DIR* d = ::opendir(TestDataPath("pngsuite/" + sub).c_str())) {
      while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() > 4 && name.substr(name.size() - 4) == ".png") files.push_back(sub + name);
      }
      ::closedir(d);
    }
  }
  // readdir returns entries in no set order, so sorting keeps the parameter list the same from run
  // to run.
  std::sort(files.begin(), files.end());
  return files;
}

// The file's own IHDR bit depth and colour type.
int HeaderByte(const std::string& bytes, size_t at) { return static_cast<uint8_t>(bytes.at(at)); }

class PngSuite : public testing::TestWithParam<std::string> {};

TEST_P(PngSuite, DecodesToTheReferencePixels) {
  // Without the reference tools the test is skipped rather than failed.
  if (!ReferenceToolsPresent()) GTEST_SKIP() << "python3-pil or netpbm missing";
  const std::string path = TestDataPath("pngsuite/" + GetParam());
  const std::string bytes = ReadFileBytes(path);
  TPngReference ref;
  ASSERT_TRUE(ReferenceDecode("suite", path, ref));
  auto d = DecodePng(bytes);
  ASSERT_FALSE(d->Aborting) << d->Reason;
  EXPECT_EQ(d->LastPercent, 100);
  ASSERT_EQ(d->Bitmap.Width(), ref.Width);
  ASSERT_EQ(d->Bitmap.Height(), ref.Height);
  // IHDR data starts at byte 16 (8 signature, 4 length and 4 type bytes), so width and height take
  // bytes 16 to 23, the depth is 24, the colour type 25 and the interlace method 28.
  const int depth = HeaderByte(bytes, 24);
  const int colour_type = HeaderByte(bytes, 25);
  EXPECT_EQ(d->Params.BitsPerSample, depth);
  // Samples per pixel, indexed by the header's colour type.
  static const int kSamples[] = {1, 0, 3, 1, 2, 0, 4};
  EXPECT_EQ(d->Params.SamplesPerPixel, kSamples[colour_type]);
  EXPECT_EQ(d->Params.PngInterlaced, HeaderByte(bytes, 28) == 1);
  // The reference gives bilevel files one value per pixel and other files four bytes per pixel:
  // red, green, blue and alpha.
  if (ref.Bits) {
    ASSERT_EQ(d->Bitmap.PixelFormat(), ibf1Bit);
    for (int y = 0; y < ref.Height; ++y) {
      for (int x = 0; x < ref.Width; ++x) {
        ASSERT_EQ(d->Bit(x, y), ref.Samples[y * ref.Width + x]) << "at " << x << "," << y;
      }
    }
    return;
  }
  ASSERT_EQ(d->Bitmap.PixelFormat(), ibf24RGB);
  for (int y = 0; y < ref.Height; ++y) {
    for (int x = 0; x < ref.Width; ++x) {
      const auto* r = reinterpret_cast<const uint8_t*>(ref.Samples.data()) + 4 * (y * ref.Width + x);
      const uint8_t* p = d->Pixel(x, y);
      // AlphaAt gives 255 where there is no mask, which matches an opaque reference pixel.
      ASSERT_EQ((std::vector<int>{p[2], p[1], p[0], d->AlphaAt(x, y)}), (std::vector<int>{r[0], r[1], r[2], r[3]}))
          << "at " << x << "," << y;
    }
  }
  // A mask exists exactly when the file can carry transparency, and never claims to be opaque.
  bool has_trns = false;
  for (const TPngChunk& c : SplitChunks(bytes)) has_trns |= c.Type == "tRNS";
  const bool can_be_transparent = has_trns || colour_type == 4 || colour_type == 6;
  ASSERT_EQ(d->Alpha.Mask() != nullptr, can_be_transparent);
  if (can_be_transparent) {
    EXPECT_FALSE(d->Alpha.Mask()->AllMaximum());
  }
}

INSTANTIATE_TEST_SUITE_P(All, PngSuite, testing::ValuesIn(SuiteFiles()), [](const auto& info) {
  std::string n = info.param;
  // Test names may hold only letters, digits and underscores, so every other character, such as
  // the slash and the dot, becomes '_'.
  std::replace_if(n.begin(), n.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return n;
});

// Interlaced files and the plain files they were made from.
std::vector<std::pair<std::string, std::string>> Twins() {
  std::vector<std::pair<std::string, std::string>> twins;
  for (const std::string& f : SuiteFiles()) {
    const size_t slash = f.rfind('/');
    const std::string name = slash == std::string::npos ? f : f.substr(slash + 1);
    // A name starting with 'i' is paired with the same name minus that letter, looked up at the
    // top of the suite folder.
    if (name[0] != 'i') continue;
    twins.emplace_back(f, name.substr(1));
  }
  return twins;
}

TEST(PngSuiteTwins, InterlacedFilesReadAsTheirNonInterlacedTwins) {
  const auto twins = Twins();
  // Requires at least 30 pairs, so an empty or nearly empty suite folder cannot let the loop pass
  // with nothing checked.
  ASSERT_GE(twins.size(), 30u);
  for (const auto& [interlaced, plain] : twins) {
    SCOPED_TRACE(interlaced);
    auto a = DecodePng(ReadFileBytes(TestDataPath("pngsuite/" + interlaced)));
    auto b = DecodePng(ReadFileBytes(TestDataPath("pngsuite/" + plain)));
    ASSERT_FALSE(a->Aborting);
    ASSERT_FALSE(b->Aborting);
    ASSERT_EQ(a->Bitmap.PixelFormat(), b->Bitmap.PixelFormat());
    ASSERT_EQ(a->Bitmap.Width(), b->Bitmap.Width());
    // Bytes per row to compare: packed bits round up to whole bytes, and other formats take 3 per
    // pixel; for example, width 10 at one bit gives 2 bytes.
    const int bytes = a->Bitmap.PixelFormat() == ibf1Bit ? (a->Bitmap.Width() + 7) / 8 : 3 * a->Bitmap.Width();
    for (int y = 0; y < a->Bitmap.Height(); ++y) {
      ASSERT_EQ(std::string(reinterpret_cast<char*>(a->Bitmap.ScanLine(y)), bytes),
                std::string(reinterpret_cast<char*>(b->Bitmap.ScanLine(y)), bytes))
          << "row " << y;
      for (int x = 0; x < a->Bitmap.Width(); ++x) ASSERT_EQ(a->AlphaAt(x, y), b->AlphaAt(x, y));
    }
  }
}

}  // namespace
