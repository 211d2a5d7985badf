// WMF playback: where figures land under each mapping, and the colours, fills and bitmaps drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/codec_metafile/metafile_test_util.h"

namespace {

// A 100 x 100 unit picture played at 201 x 101 (a 200 x 100 raster): x doubles, y stays.
TWmfWriter Picture() {
  TWmfWriter w;
  w.Placeable(0, 0, 100, 100, 96);
  return w;
}

// Slot 0: a solid red brush; slot 1: a null pen; both selected.
TWmfWriter RedFill() {
  TWmfWriter w = Picture();
  w.CreateBrush(0, kRedRef, 0).CreatePen(5, 0, 0).Select(0).Select(1);
  return w;
}

// One row of the mapping table: a setup that changes the mapping, a logical rectangle, one device
// pixel that must come out red and pixels that must stay white.
struct MappingCase {
  const char* name;
  void (*setup)(TWmfWriter&);
  int l, t, r, b;            // the rectangle in logical units
  int inX, inY;              // a device pixel inside it
  std::vector<int> outside;  // device pixels (x, y pairs) outside it
};

// Bounding box: logical 10..30 by 20..40 lands on device 20..60 by 20..40, so (17,30) and (63,30)
// fall left and right of it and (40,17), (40,43) above and below. With window origin 1000,1000 and
// extent 200 x 100, logical 1100..1200 by 1050..1100 lands on device 100..200 by 50..100. The
// flipped window, origin y 100 and extent -100, sends logical y 0 to device 100 and y 50 to device
// 50.
const MappingCase kMappings[] = {
    {"bounding box", [](TWmfWriter&) {}, 10, 20, 30, 40, 40, 30, {17, 30, 63, 30, 40, 17, 40, 43}},
    {"window origin and extent", [](TWmfWriter& w) { w.SetWindowOrg(1000, 1000).SetWindowExt(200, 100); },
     1100, 1050, 1200, 1100, 150, 75, {95, 75, 150, 45}},
    {"window flipped upwards", [](TWmfWriter& w) { w.SetWindowOrg(0, 100).SetWindowExt(100, -100); },
     0, 0, 50, 50, 50, 75, {50, 25, 150, 75}},
    {"text mode", [](TWmfWriter& w) { w.SetMapMode(1).SetWindowOrg(0, 0); }, 10, 10, 20, 20, 30, 15, {30, 25, 45, 15}},
    {"isotropic keeps the aspect", [](TWmfWriter& w) { w.SetMapMode(7).SetWindowExt(100, 50); },
     0, 0, 100, 50, 100, 25, {100, 60}},
    {"anisotropic stretches", [](TWmfWriter& w) { w.SetMapMode(8).SetWindowExt(100, 50); },
     0, 0, 100, 25, 100, 40, {100, 60}},
    {"low metric runs y upwards", [](TWmfWriter& w) { w.SetMapMode(2); }, 0, 0, 132, -132, 50, 25, {150, 25, 50, 75}},
};

class WmfMapping : public ::testing::TestWithParam<MappingCase> {};

// Only the fill colours pixels, because RedFill selects a null pen; setup runs after the objects
// are selected and before the rectangle.
TEST_P(WmfMapping, FilledRectangleLandsWhereTheMappingPutsIt) {
  const MappingCase& c = GetParam();
  TWmfWriter w = RedFill();
  c.setup(w);
  w.Rectangle(c.l, c.t, c.r, c.b);
  auto p = Play(w.Bytes(), 201, 101);
  // Reason is streamed so that a failed playback shows why it stopped.
  ASSERT_FALSE(p->Aborting) << p->Reason;
  ASSERT_EQ(p->Bitmap.Width(), 200);
  ASSERT_EQ(p->Bitmap.Height(), 100);
  EXPECT_EQ(Rgb(p->Bitmap, c.inX, c.inY), kRed);
  // Pixels are read in pairs, and the i + 1 bound ignores a trailing odd value.
  for (size_t i = 0; i + 1 < c.outside.size(); i += 2)
    EXPECT_EQ(Rgb(p->Bitmap, c.outside[i], c.outside[i + 1]), kWhite) << c.outside[i] << "," << c.outside[i + 1];
}

INSTANTIATE_TEST_SUITE_P(Cases, WmfMapping, ::testing::ValuesIn(kMappings),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           // Test names may hold only letters, digits and underscores, so every
                           // other character becomes '_'; the cast keeps negative char values away
                           // from isalnum.
                           for (char& ch : n) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(WmfRender, RectangleEdgesFollowTheScale) {
  TWmfWriter w = RedFill();
  w.Rectangle(10, 20, 30, 40);  // device 20..60 by 20..40
  auto p = Play(w.Bytes(), 201, 101);
  ASSERT_FALSE(p->Aborting);
  // The probes sit one to three pixels inside and outside each device edge, so they pass however
  // the edge pixel itself is rounded.
  EXPECT_EQ(Rgb(p->Bitmap, 21, 30), kRed);
  EXPECT_EQ(Rgb(p->Bitmap, 57, 30), kRed);
  EXPECT_EQ(Rgb(p->Bitmap, 18, 30), kWhite);
  EXPECT_EQ(Rgb(p->Bitmap, 61, 30), kWhite);
  EXPECT_EQ(Rgb(p->Bitmap, 40, 21), kRed);
  EXPECT_EQ(Rgb(p->Bitmap, 40, 41), kWhite);
}

TEST(WmfRender, PenOutlinesAndNullBrushLeavesTheInside) {
  TWmfWriter w = Picture();
  // Pen style 0 in green and brush style 1: the outline is drawn and the inside is left unfilled.
  w.CreatePen(0, 0, kGreenRef).CreateBrush(1, 0, 0).Select(0).Select(1).Rectangle(10, 20, 30, 40);
  auto p = Play(w.Bytes(), 201, 101);
  ASSERT_FALSE(p->Aborting);
  // Column 20 over rows 22..37 is 16 pixels, so the left edge is one unbroken column.
  EXPECT_EQ(CountColor(p->Bitmap, kGreen, 20, 22, 21, 38), 16);  // the left edge
  EXPECT_EQ(Rgb(p->Bitmap, 40, 30), kWhite);
  // Every green pixel in the raster must lie inside the device box 20..60 by 20..40.
  EXPECT_EQ(CountColor(p->Bitmap, kGreen, 0, 0, 200, 100), CountColor(p->Bitmap, kGreen, 20, 20, 60, 40));
}

TEST(WmfRender, LineToDrawsInThePenColour) {
  TWmfWriter w = Picture();
  w.CreatePen(0, 0, kBlueRef).Select(0).MoveTo(10, 50).LineTo(90, 50);
  auto p = Play(w.Bytes(), 201, 101);
  ASSERT_FALSE(p->Aborting);
  // One row thick at y 50 (the canvas' line rasteriser may put it half a pixel lower),
  // running from x 20 to 180.
  const int row = CountColor(p->Bitmap, kBlue, 0, 50, 200, 51) > 0 ? 50 : 51;
  // 158 is every pixel from x 21 to 178, so the line has no gaps.
  EXPECT_GE(CountColor(p->Bitmap, kBlue, 21, row, 179, row + 1), 158);
  // All blue lies on that one row between x 18 and 182, which leaves a pixel or two of slack at
  // each end.
  EXPECT_EQ(CountColor(p->Bitmap, kBlue, 0, 0, 200, 100), CountColor(p->Bitmap, kBlue, 18, row, 183, row + 1));
}

TEST(WmfRender, HatchedBrushShowsTheBackgroundOnlyWhenOpaque) {
  // Background mode 1 is transparent and 2 is opaque, so the gaps in the hatch show white or the
  // yellow background colour.
  for (int mode : {1, 2}) {
    TWmfWriter w = Picture();
    w.CreateBrush(2, kBlueRef, 5).CreatePen(5, 0, 0).Select(0).Select(1).SetBkColor(kYellowRef).SetBkMode(mode);
    w.Rectangle(0, 0, 100, 100);
    auto p = Play(w.Bytes(), 201, 101);
    ASSERT_FALSE(p->Aborting);
    // The counts skip a 10-pixel margin along each border of the 200 x 100 raster.
    const int blue = CountColor(p->Bitmap, kBlue, 10, 10, 190, 90);
    const int yellow = CountColor(p->Bitmap, kYellow, 10, 10, 190, 90);
    const int white = CountColor(p->Bitmap, kWhite, 10, 10, 190, 90);
    EXPECT_GT(blue, 100) << mode;
    if (mode == 1) {
      EXPECT_EQ(yellow, 0);
      EXPECT_GT(white, 1000);
    } else {
      EXPECT_EQ(white, 0);
      EXPECT_GT(yellow, 1000);
    }
  }
}

// A five-pointed star drawn through every second corner: its middle is inside only by winding.
std::vector<int> Star() {
  // Corner k sits at 90 + 144k degrees on a radius-45 circle about (50, 50). The sine is
  // subtracted because y runs down, so k = 0 is the top point (50, 5), device (100, 5).
  std::vector<int> xy;
  for (int k = 0; k < 5; ++k) {
    const double a = (90 + 144.0 * k) * 3.14159265358979 / 180;
    xy.push_back(static_cast<int>(std::lround(50 + 45 * std::cos(a))));
    xy.push_back(static_cast<int>(std::lround(50 - 45 * std::sin(a))));
  }
  return xy;
}

TEST(WmfRender, PolygonFillModeDecidesTheStarsMiddle) {
  for (int mode : {1, 2}) {
    TWmfWriter w = RedFill();
    w.SetPolyFillMode(mode).Polygon(Star());
    auto p = Play(w.Bytes(), 201, 101);
    ASSERT_FALSE(p->Aborting);
    // Device (100, 50) is logical (50, 50). Mode 1 (alternate) leaves this twice-enclosed middle
    // white, and mode 2 (winding) fills it.
    EXPECT_EQ(Rgb(p->Bitmap, 100, 50), mode == 2 ? kRed : kWhite) << mode;
    EXPECT_EQ(Rgb(p->Bitmap, 100, 12), kRed) << "the top point";
  }
}

TEST(WmfRender, PolyPolygonCutsAHoleWhenAlternating) {
  for (int mode : {1, 2}) {
    TWmfWriter w = RedFill();
    w.SetPolyFillMode(mode).PolyPolygon({{10, 10, 90, 10, 90, 90, 10, 90}, {40, 40, 60, 40, 60, 60, 40, 60}});
    auto p = Play(w.Bytes(), 201, 101);
    ASSERT_FALSE(p->Aborting);
    // (100,50) is logical (50,50), inside the inner square 40..60; (40,25) is logical (20,25),
    // between the squares; (10,5) is logical (5,5), outside both.
    EXPECT_EQ(Rgb(p->Bitmap, 100, 50), mode == 2 ? kRed : kWhite) << mode;
    EXPECT_EQ(Rgb(p->Bitmap, 40, 25), kRed);
    EXPECT_EQ(Rgb(p->Bitmap, 10, 5), kWhite);
  }
}

TEST(WmfRender, EllipseFillsItsMiddleNotTheBoxCorners) {
  TWmfWriter w = RedFill();
  w.Ellipse(0, 0, 100, 100);
  auto p = Play(w.Bytes(), 201, 101);
  ASSERT_FALSE(p->Aborting);
  EXPECT_EQ(Rgb(p->Bitmap, 100, 50), kRed);
  // (3,3) and (196,96) are corners of the ellipse's device box, 0..200 by 0..100.
  EXPECT_EQ(Rgb(p->Bitmap, 3, 3), kWhite);
  EXPECT_EQ(Rgb(p->Bitmap, 196, 96), kWhite);
}

TEST(WmfRender, RoundRectLeavesItsCornersOut) {
  TWmfWriter w = RedFill();
  w.Rec(0x061C, {40, 40, 100, 100, 0, 0});  // corner ellipses 40 x 40, the whole picture
  auto p = Play(w.Bytes(), 201, 101);
  ASSERT_FALSE(p->Aborting);
  // (2,2) and (196,96) fall in the rounded-off corners; (100,2) is on the straight top edge
  // between them.
  EXPECT_EQ(Rgb(p->Bitmap, 2, 2), kWhite);
  EXPECT_EQ(Rgb(p->Bitmap, 196, 96), kWhite);
  EXPECT_EQ(Rgb(p->Bitmap, 100, 2), kRed);
  EXPECT_EQ(Rgb(p->Bitmap, 100, 50), kRed);
}

// Counter-clockwise from three o'clock (100, 50) to twelve o'clock (50, 0): the top-right quarter.
TEST(WmfRender, PieAndChordCoverTheirPartOfTheEllipse) {
  struct {
    uint16_t fn;
    uint32_t nearCentre, nearRim, otherQuarter;
  } kinds[] = {{0x081A, kRed, kRed, kWhite}, {0x0830, kWhite, kRed, kWhite}, {0x0817, kWhite, kWhite, kWhite}};
  for (const auto& k : kinds) {
    TWmfWriter w = RedFill();
    w.Rec(k.fn, {0, 50, 50, 100, 100, 100, 0, 0});
    auto p = Play(w.Bytes(), 201, 101);
    ASSERT_FALSE(p->Aborting);
    // (110,40) is logical (55,40), on the centre side of the chord line y = x - 50; (160,20) is
    // logical (80,20), beyond that line; (40,20) and (160,80) are in other quarters.
    EXPECT_EQ(Rgb(p->Bitmap, 110, 40), k.nearCentre) << std::hex << k.fn;
    EXPECT_EQ(Rgb(p->Bitmap, 160, 20), k.nearRim) << std::hex << k.fn;
    EXPECT_EQ(Rgb(p->Bitmap, 40, 20), k.otherQuarter) << std::hex << k.fn;
    EXPECT_EQ(Rgb(p->Bitmap, 160, 80), kWhite) << std::hex << k.fn;
  }
}

TEST(WmfRender, ArcDrawsOnlyItsQuarterOfTheRim) {
  TWmfWriter w = Picture();
  w.CreatePen(0, 0, kGreenRef).Select(0).Rec(0x0817, {0, 50, 50, 100, 100, 100, 0, 0});
  auto p = Play(w.Bytes(), 201, 101);
  ASSERT_FALSE(p->Aborting);
  // The green rim stays in device x 100..200, y 0..50; nothing lands left of x 95 or below y 55.
  EXPECT_GT(CountColor(p->Bitmap, kGreen, 100, 0, 200, 50), 50);
  EXPECT_EQ(CountColor(p->Bitmap, kGreen, 0, 0, 95, 100), 0);
  EXPECT_EQ(CountColor(p->Bitmap, kGreen, 0, 55, 200, 100), 0);
}

TEST(WmfRender, RestoreDCBringsBackTheSavedBrush) {
  for (bool restore : {false, true}) {
    TWmfWriter w = RedFill();
    // RedFill has already filled slots 0 and 1.
    w.CreateBrush(0, kBlueRef, 0);  // slot 2
    w.SaveDC().Select(2);
    // RestoreDC(-1) goes back to the state saved by the latest SaveDC, which undoes the selection
    // of slot 2.
    if (restore) w.RestoreDC(-1);
    w.Rectangle(0, 0, 100, 100);
    auto p = Play(w.Bytes(), 201, 101);
    ASSERT_FALSE(p->Aborting);
    EXPECT_EQ(Rgb(p->Bitmap, 100, 50), restore ? kRed : kBlue);
  }
}

TEST(WmfRender, DeletedSlotsAreReusedByTheNextObject) {
  TWmfWriter w = RedFill();
  // Deleting slot 0 frees it, and the green brush created next takes that free slot.
  w.Delete(0).CreateBrush(0, kGreenRef, 0).Select(0).Rectangle(0, 0, 100, 100);
  auto p = Play(w.Bytes(), 201, 101);
  ASSERT_FALSE(p->Aborting);
  EXPECT_EQ(Rgb(p->Bitmap, 100, 50), kGreen);
}

TEST(WmfRender, StretchedDibKeepsItsRowsTheRightWayUp) {
  TWmfWriter w = Picture();
  // The 2 x 2 source covers device 0..100 by 0..50, one colour for each 50 x 25 quarter; the rest
  // of the raster stays white.
  w.StretchDib(0, 0, 50, 50, 2, 2, Dib24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00}));
  auto p = Play(w.Bytes(), 201, 101);
  ASSERT_FALSE(p->Aborting) << p->Reason;
  EXPECT_EQ(Rgb(p->Bitmap, 25, 12), kRed);
  EXPECT_EQ(Rgb(p->Bitmap, 75, 12), kGreen);
  EXPECT_EQ(Rgb(p->Bitmap, 25, 37), kBlue);
  EXPECT_EQ(Rgb(p->Bitmap, 75, 37), kYellow);
  EXPECT_EQ(Rgb(p->Bitmap, 150, 75), kWhite);
}

TEST(WmfRender, TextDrawsInTheTextColourInsideItsBox) {
  TWmfWriter w = Picture();
  // A font height of -20 asks for a 20-unit character height, and background mode 1 draws no box
  // behind the text; logical (10,10) is device (20,10).
  w.CreateFont(-20, "DejaVu Sans").Select(0).SetTextColor(kRedRef).SetBkMode(1).TextOut(10, 10, "HHHH");
  auto p = Play(w.Bytes(), 201, 101);
  ASSERT_FALSE(p->Aborting);
  EXPECT_GT(CountColor(p->Bitmap, kRed, 20, 10, 200, 40), 20);
  EXPECT_EQ(CountColor(p->Bitmap, kRed, 0, 45, 200, 100), 0);
  EXPECT_EQ(CountColor(p->Bitmap, kRed, 0, 0, 18, 100), 0);
}

TEST(WmfRender, BackgroundFillsWhatIsNotDrawn) {
  TWmfWriter w = Picture();
  // A request for 41 x 21 gives a 40 x 20 raster, just as 201 x 101 gives 200 x 100, so all 800
  // pixels take the background colour.
  auto p = Play(w.Bytes(), 41, 21, 0x00FF00);
  ASSERT_FALSE(p->Aborting);
  EXPECT_EQ(CountColor(p->Bitmap, kGreen, 0, 0, 40, 20), 800);
}

}  // namespace

namespace {

// The fuzz seeds are well-formed metafiles using most records: each plays to its end and
// draws something besides the background.
TEST(MetafileSeeds, EverySeedPlaysWithoutAFault) {
  const std::string dir = std::string(ZX_SOURCE_DIR) + "/tests/fuzz/seeds/metafile";
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    std::ifstream f(entry.path(), std::ios::binary);
    ASSERT_TRUE(f.good()) << name;
    const TBytes bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // 101 x 101 gives a 100 x 100 raster of 10000 pixels, so fewer than 10000 white pixels means
    // something was drawn.
    auto p = Play(bytes, 101, 101);
    ASSERT_FALSE(p->Aborting) << name << ": " << p->Reason;
    EXPECT_LT(CountColor(p->Bitmap, kWhite, 0, 0, 100, 100), 10000) << name;
    ++seen;
  }
  // The count keeps an empty or wrong directory from passing with no seeds read.
  EXPECT_GE(seen, 20);
}

}  // namespace
