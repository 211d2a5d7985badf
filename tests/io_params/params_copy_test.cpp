// Assign and the indexed EXIF accessors.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "image/ie_bitmap.h"
#include "io/io_params.h"

namespace {

TEST(ParamsAssign, ColorMapIsAnIndependentCopy) {
  // The source lives on the heap so that reset can destroy it before the target is read. A target
  // map that shared the source's storage would then be reading freed memory.
  auto source = std::make_unique<TIOParamsVals>(nullptr);
  TIERGB pal[16];
  // Entry i gets red i, green 2i and blue 7, so the entries all differ and a shifted copy is
  // caught. Entry 3 is (3,6,7) until the source alone is changed to (99,99,99).
  for (int i = 0; i < 16; ++i) pal[i] = CreateRGB(static_cast<uint8_t>(i), static_cast<uint8_t>(i * 2), 7);
  source->SetColorMap(pal, 16);

  TIOParamsVals target(nullptr);
  target.Assign(*source);
  // This change made after Assign must not reach the target: the loop below still expects (3,6,7)
  // at index 3.
  source->ColorMap[3] = CreateRGB(99, 99, 99);
  source.reset();

  ASSERT_EQ(target.ColorMapCount, 16);
  ASSERT_EQ(target.ColorMap.size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(target.ColorMap[i], pal[i]) << i;
}

TEST(ParamsAssign, CopiesFieldsAndListsButNotJpegWarnings) {
  TIOParamsVals source(nullptr);
  source.Width = 12;
  source.DpiY = 300;
  source.FileType = ftTGA;
  source.FileName = "a.tga";
  source.JpegQuality = 77;
  source.TgaAuthor = "me";
  source.GifComments = {"one", "two"};
  source.PxmComments = {"p"};
  source.ExifMake = "cam";
  source.ExifWhitePoint = {0.3, 0.4};
  source.JpegWarningTotal = 4;
  source.JpegWarningCode = 9;
  source.JpegMarkers.AddMarker(237, "xyz", 3);
  source.IPTC.AddItem(2, 120, 2, "hi");

  TIOParamsVals target(nullptr);
  // Both warning fields are set on each side with different values. The target keeps its own 1 and
  // 2 after Assign, so these two are left out of the copy while the other fields shown are taken.
  target.JpegWarningTotal = 1;
  target.JpegWarningCode = 2;
  target.Assign(source);

  EXPECT_EQ(target.JpegWarningTotal, 1);
  EXPECT_EQ(target.JpegWarningCode, 2);
  EXPECT_EQ(target.Width, 12);
  EXPECT_EQ(target.DpiY, 300);
  EXPECT_EQ(target.FileType, ftTGA);
  EXPECT_EQ(target.FileName, "a.tga");
  EXPECT_EQ(target.JpegQuality, 77);
  EXPECT_EQ(target.TgaAuthor, "me");
  EXPECT_EQ(target.GifComments, source.GifComments);
  EXPECT_EQ(target.PxmComments, source.PxmComments);
  EXPECT_EQ(target.ExifMake, "cam");
  EXPECT_DOUBLE_EQ(target.ExifWhitePoint[1], 0.4);

  ASSERT_EQ(target.JpegMarkers.Count(), 1);
  EXPECT_EQ(target.JpegMarkers.MarkerCode(0), 237);
  // Different payload pointers in the marker and IPTC lists show that both were copied byte for
  // byte, not shared.
  EXPECT_NE(target.JpegMarkers.MarkerData(0), source.JpegMarkers.MarkerData(0));
  ASSERT_EQ(target.IPTC.Count(), 1);
  EXPECT_EQ(target.IPTC.DataSetNumber(0), 120);
  EXPECT_NE(target.IPTC.ItemData(0), source.IPTC.ItemData(0));
}

TEST(ParamsAssign, ThumbnailIsCopiedIntoItsOwnBitmap) {
  TIOParamsVals source(nullptr);
  source.ExifThumbnail = std::make_unique<TIEBitmap>();
  source.ExifThumbnail->Allocate(3, 2, ibf24RGB);
  // Byte 2 of row 1 is a sample value used to check that pixel data travels with the copy.
  source.ExifThumbnail->ScanLine(1)[2] = 0xAB;

  TIOParamsVals target(nullptr);
  target.Assign(source);
  ASSERT_NE(target.ExifThumbnail, nullptr);
  // A different object shows that Assign built its own bitmap. Writing 0x01 into the source later
  // leaves 0xAB in the target.
  EXPECT_NE(target.ExifThumbnail.get(), source.ExifThumbnail.get());
  EXPECT_EQ(target.ExifThumbnail->Width(), 3);
  EXPECT_EQ(target.ExifThumbnail->Height(), 2);
  EXPECT_EQ(target.ExifThumbnail->ScanLine(1)[2], 0xAB);

  source.ExifThumbnail->ScanLine(1)[2] = 0x01;
  EXPECT_EQ(target.ExifThumbnail->ScanLine(1)[2], 0xAB);
}

TEST(ParamsAssign, SourceWithoutThumbnailDropsTheTargetsOldOne) {
  TIOParamsVals source(nullptr);
  TIOParamsVals target(nullptr);
  target.ExifThumbnail = std::make_unique<TIEBitmap>();
  target.ExifThumbnail->Allocate(2, 2, ibf24RGB);
  target.Assign(source);
  // A source without a thumbnail resets the target's pointer to null rather than leaving the
  // target's previous bitmap in place.
  EXPECT_EQ(target.ExifThumbnail, nullptr);
}

TEST(ParamsAssign, SelfAssignKeepsEverything) {
  TIOParamsVals p(nullptr);
  const TIERGB pal[2] = {CreateRGB(1, 2, 3), CreateRGB(4, 5, 6)};
  p.SetColorMap(pal, 2);
  p.JpegMarkers.AddMarker(225, "a", 1);
  // Self-assignment must keep both the colour map and the marker list. Clearing the target before
  // copying into it would lose them.
  p.Assign(p);
  EXPECT_EQ(p.ColorMapCount, 2);
  EXPECT_EQ(p.JpegMarkers.Count(), 1);
}

TEST(ParamsColorMap, CountFollowsTheMap) {
  TIOParamsVals p(nullptr);
  const TIERGB pal[3] = {};
  p.SetColorMap(pal, 3);
  EXPECT_EQ(p.ColorMapCount, 3);
  // A null array ignores the count of 5 and empties the map. ColorMapCount always follows
  // ColorMap.size(), and ResetDefaults empties both as well.
  p.SetColorMap(nullptr, 5);
  EXPECT_EQ(p.ColorMapCount, 0);
  EXPECT_TRUE(p.ColorMap.empty());
  p.SetColorMap(pal, 3);
  p.ResetDefaults();
  EXPECT_EQ(p.ColorMapCount, 0);
  EXPECT_TRUE(p.ColorMap.empty());
}

// One row per indexed accessor: its element count and a view of the underlying array.
struct IndexedCase {
  const char* name;
  int size;
  // get goes through the bounds-checked accessor, while raw indexes the array directly. This lets
  // the test see both what the accessor answers and what is actually stored.
  std::function<double(const TIOParamsVals&, int)> get;
  std::function<void(TIOParamsVals&, int, double)> set;
  std::function<double(const TIOParamsVals&, int)> raw;
};

// Runs the same range checks against each of the five EXIF arrays listed in the instantiation
// below.
class ExifIndexedTest : public ::testing::TestWithParam<IndexedCase> {};

TEST_P(ExifIndexedTest, ReadsAndWritesOneElementWithinRange) {
  const IndexedCase& c = GetParam();
  TIOParamsVals p(nullptr);
  // Element i gets 10+i, e.g. 10 and 11 for the two-element white point, so every slot holds a
  // distinct value. For ISOSpeedRatings these whole numbers pass exactly through int32_t and back
  // to double.
  for (int i = 0; i < c.size; ++i) c.set(p, i, 10 + i);
  for (int i = 0; i < c.size; ++i) {
    EXPECT_DOUBLE_EQ(c.get(p, i), 10 + i) << i;
    EXPECT_DOUBLE_EQ(c.raw(p, i), 10 + i) << i;
  }
  // Out of range: reads 0, writes nothing (and touch no neighbouring field).
  c.set(p, -1, 99);
  // c.size is one past the last valid index, e.g. 2 for WhitePoint or 6 for ReferenceBlackWhite.
  // The write at -1 and this one must both be dropped.
  c.set(p, c.size, 99);
  EXPECT_DOUBLE_EQ(c.get(p, -1), 0);
  EXPECT_DOUBLE_EQ(c.get(p, c.size), 0);
  // Reading the array directly confirms each slot still holds 10+i after the rejected writes, so
  // neither write landed in range.
  for (int i = 0; i < c.size; ++i) EXPECT_DOUBLE_EQ(c.raw(p, i), 10 + i) << i;
}

// The final lambda names each instantiation after its row's name, so a failure is reported as
// Accessors/ExifIndexedTest.ReadsAndWritesOneElementWithinRange/WhitePoint and so on.
INSTANTIATE_TEST_SUITE_P(
    Accessors, ExifIndexedTest,
    ::testing::Values(
        IndexedCase{"WhitePoint", 2, [](const TIOParamsVals& p, int i) { return p.GetExifWhitePoint(i); },
                    [](TIOParamsVals& p, int i, double v) { p.SetExifWhitePoint(i, v); },
                    [](const TIOParamsVals& p, int i) { return p.ExifWhitePoint[i]; }},
        IndexedCase{"PrimaryChromaticities", 6,
                    [](const TIOParamsVals& p, int i) { return p.GetExifPrimaryChromaticities(i); },
                    [](TIOParamsVals& p, int i, double v) { p.SetExifPrimaryChromaticities(i, v); },
                    [](const TIOParamsVals& p, int i) { return p.ExifPrimaryChromaticities[i]; }},
        IndexedCase{"YCbCrCoefficients", 3,
                    [](const TIOParamsVals& p, int i) { return p.GetExifYCbCrCoefficients(i); },
                    [](TIOParamsVals& p, int i, double v) { p.SetExifYCbCrCoefficients(i, v); },
                    [](const TIOParamsVals& p, int i) { return p.ExifYCbCrCoefficients[i]; }},
        IndexedCase{"ReferenceBlackWhite", 6,
                    [](const TIOParamsVals& p, int i) { return p.GetExifReferenceBlackWhite(i); },
                    [](TIOParamsVals& p, int i, double v) { p.SetExifReferenceBlackWhite(i, v); },
                    [](const TIOParamsVals& p, int i) { return p.ExifReferenceBlackWhite[i]; }},
        IndexedCase{"ISOSpeedRatings", 2,
                    [](const TIOParamsVals& p, int i) { return double(p.GetExifISOSpeedRatings(i)); },
                    [](TIOParamsVals& p, int i, double v) { p.SetExifISOSpeedRatings(i, int32_t(v)); },
                    [](const TIOParamsVals& p, int i) { return double(p.ExifISOSpeedRatings[i]); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
