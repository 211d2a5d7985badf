// EMF playback of the record families real files lean on: world transforms, mapping changes,
// saved states, clipping in every mode, paths, Béziers, geometric pens, bitmaps under raster
// operations, alpha, pattern brushes, rotated text; and the work budget.
// Geometry: a 2540 x 2540 frame over a 1000 px / 254 mm reference device played at 100 x 100
// maps one logical unit onto one pixel (the raster is 99 x 99). With a null pen GDI fills a
// rectangle one pixel short of its right and bottom edges: 0..40 fills 39 x 39 pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/codec_metafile/metafile_test_util.h"

namespace {

constexpr uint32_t kNullPen = 0x80000008;

uint32_t F(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

TEmfWriter RedFill() {
  TEmfWriter w(2540, 2540);
  w.CreateBrush(1, 0, kRedRef, 0).Select(1).Select(kNullPen);
  return w;
}

std::unique_ptr<TPlayed> Play100(const TEmfWriter& w) { return Play(w.Bytes(), 100, 100); }

// Red pixels of row y.
int RedInRow(TIEBitmap& b, int y) { return CountColor(b, kRed, 0, y, 99, y + 1); }

TEmfWriter& Xform(TEmfWriter& w, uint32_t type, std::initializer_list<float> m, int mode = -1) {
  TBytes body;
  for (float v : m) Put32(body, F(v));
  if (mode >= 0) Put32(body, static_cast<uint32_t>(mode));
  return w.Raw(type, body);
}

// A blit record (BitBlt 76, StretchBlt 77 or TransparentBlt 116, whose rop field is the
// transparent colour) of a 24-bit DIB onto x, y, w, h.
TEmfWriter& Blit(TEmfWriter& w, uint32_t type, int x, int y, int dw, int dh, uint32_t rop, const TBytes& dib, int sw = 0,
                 int sh = 0) {
  TBytes b;
  for (int i = 0; i < 4; ++i) Put32(b, 0);  // bounds
  for (int v : {x, y, dw, dh}) Put32(b, static_cast<uint32_t>(v));
  Put32(b, rop);
  Put32(b, 0);  // source x, y
  Put32(b, 0);
  for (float v : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) Put32(b, F(v));
  Put32(b, 0xFFFFFF);  // source background
  Put32(b, 0);         // RGB colours
  const uint32_t fixed = type == 76 ? 100 : 108;
  Put32(b, fixed);
  Put32(b, 40);
  Put32(b, fixed + 40);
  Put32(b, static_cast<uint32_t>(dib.size() - 40));
  if (type != 76) {
    Put32(b, static_cast<uint32_t>(sw));
    Put32(b, static_cast<uint32_t>(sh));
  }
  b.insert(b.end(), dib.begin(), dib.end());
  return w.Raw(type, b);
}

}  // namespace

TEST(EmfPlayer, WorldTransformMovesScalesAndTurns) {
  {  // scale by a half, then 50 to the right: 0..40 lands on 50..70
    TEmfWriter w = RedFill();
    Xform(w, 35, {0.5f, 0, 0, 0.5f, 50, 0}).Rectangle(0, 0, 40, 40);
    const auto p = Play100(w);
    ASSERT_FALSE(p->Aborting) << p->Reason;
    EXPECT_EQ(CountColor(p->Bitmap, kRed, 0, 0, 99, 99), 19 * 19);
    EXPECT_EQ(CountColor(p->Bitmap, kRed, 50, 0, 69, 19), 19 * 19);
  }
  {  // the red ellipse under a rotation: drawn, with about its area
    TEmfWriter w = RedFill();
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    Xform(w, 35, {c, s, -s, c, 50, 50}).Rec(42, {uint32_t(-30), uint32_t(-15), 30, 15});
    const auto p = Play100(w);
    ASSERT_FALSE(p->Aborting) << p->Reason;
    const double area = 3.14159 * 30 * 15;
    EXPECT_NEAR(CountColor(p->Bitmap, kRed, 0, 0, 99, 99), area, area * 0.08);
    EXPECT_EQ(Rgb(p->Bitmap, 50, 50), kRed);
  }
}

TEST(EmfPlayer, HandlesBeyondTheHeadersCountAreKept) {
  TEmfWriter w(2540, 2540);
  w.CreateBrush(40, 0, kRedRef, 0).Select(40).Select(kNullPen).Rectangle(0, 0, 20, 20);
  const auto p = Play(w.Bytes(2), 100, 100);  // the header says two handles
  ASSERT_FALSE(p->Aborting) << p->Reason;
  EXPECT_EQ(CountColor(p->Bitmap, kRed, 0, 0, 99, 99), 19 * 19);
}

TEST(EmfPlayer, ModifyWorldTransformModes) {
  // World: 50 to the right. Modifier: scale by a half. Left multiply scales first (0.5x + 50),
  // right multiply moves first (0.5(x + 50)), set replaces, identity resets.
  const struct {
    int mode;
    int from, to;  // the red columns of 0..40
  } cases[] = {{2, 50, 70}, {3, 25, 45}, {4, 0, 20}, {1, 0, 40}};
  for (const auto& c : cases) {
    TEmfWriter w = RedFill();
    Xform(w, 35, {1, 0, 0, 1, 50, 0});
    Xform(w, 36, {0.5f, 0, 0, 0.5f, 0, 0}, c.mode).Rectangle(0, 0, 40, 40);
    const auto p = Play100(w);
    ASSERT_FALSE(p->Aborting) << p->Reason;
    EXPECT_EQ(RedInRow(p->Bitmap, 5), c.to - c.from - 1) << c.mode;
    EXPECT_EQ(Rgb(p->Bitmap, c.from, 5), kRed) << c.mode;
    if (c.from > 0) {
      EXPECT_EQ(Rgb(p->Bitmap, c.from - 1, 5), kWhite) << c.mode;
    }
    EXPECT_EQ(Rgb(p->Bitmap, c.to - 1, 5), kWhite) << c.mode;
  }
}

TEST(EmfPlayer, MappingChangesMidStreamAndSaveDCRestoresEverything) {
  TEmfWriter w = RedFill();
  w.Rectangle(0, 0, 10, 10);                  // 0..9 x 0..9
  w.Rec(33, {});                              // SaveDC
  w.Rec(10, {uint32_t(-40), uint32_t(-40)});  // window origin: everything 40 further
  Xform(w, 35, {1, 0, 0, 1, 0, 40});          // and 40 down
  w.Rec(30, {0, 0, 10, 10});                  // a logical clip: device 40..50 x 80..90
  w.Rectangle(0, 0, 20, 20);                  // device 40..59 x 80..99, clipped
  w.Rec(34, {uint32_t(-1)});                  // RestoreDC: no transform, no clip
  w.Rectangle(80, 0, 90, 10);
  const auto p = Play100(w);
  ASSERT_FALSE(p->Aborting) << p->Reason;
  EXPECT_EQ(CountColor(p->Bitmap, kRed, 0, 0, 10, 10), 81);
  EXPECT_EQ(CountColor(p->Bitmap, kRed, 40, 80, 50, 90), 100);
  EXPECT_EQ(CountColor(p->Bitmap, kRed, 80, 0, 90, 10), 81);
  EXPECT_EQ(CountColor(p->Bitmap, kRed, 0, 0, 99, 99), 262);
}

TEST(EmfPlayer, ClipRegionsCombineInEveryMode) {
  // Left half clipped first; then a region 25..75 combined by each mode (the fill itself
  // reaches column 98).
  const struct {
    int mode;
    int red;  // red pixels of a row
    int probe;  // a red column
  } cases[] = {{1, 25, 30}, {2, 75, 10}, {3, 50, 60}, {4, 25, 10}, {5, 50, 70}};
  for (const auto& c : cases) {
    TEmfWriter w = RedFill();
    w.Rec(30, {0, 0, 50, 100});
    TBytes rgn;
    Put32(rgn, 48);  // region data size
    Put32(rgn, static_cast<uint32_t>(c.mode));
    for (uint32_t v : {32u, 1u, 1u, 16u, 25u, 0u, 75u, 100u}) Put32(rgn, v);  // header
    for (uint32_t v : {25u, 0u, 75u, 100u}) Put32(rgn, v);
    w.Raw(75, rgn).Rectangle(0, 0, 100, 100);
    const auto p = Play100(w);
    ASSERT_FALSE(p->Aborting) << p->Reason;
    EXPECT_EQ(RedInRow(p->Bitmap, 50), c.red) << c.mode;
    EXPECT_EQ(Rgb(p->Bitmap, c.probe, 50), kRed) << c.mode;
  }
  // Excluding a rectangle, then moving the clip region: the hole and the region's left edge
  // move 20 to the right.
  TEmfWriter w = RedFill();
  w.Rec(29, {10, 10, 50, 50}).Rec(26, {20, 0}).Rectangle(0, 0, 100, 100);
  const auto p = Play100(w);
  EXPECT_EQ(CountColor(p->Bitmap, kRed, 0, 0, 99, 99), 99 * 99 - 40 * 40 - 20 * 99);
  EXPECT_EQ(CountColor(p->Bitmap, kRed, 30, 10, 70, 50), 0);
}

TEST(EmfPlayer, PathsFillStrokeClipAndWiden) {
  auto triangle = [](TEmfWriter& w) {
    w.Rec(59, {}).Rec(27, {10, 90}).Rec(54, {90, 90}).Rec(54, {50, 10}).Rec(61, {}).Rec(60, {});
  };
  {  // FillPath: the LineTos join into one closed figure
    TEmfWriter w = RedFill();
    triangle(w);
    w.Rec(62, {});
    const auto p = Play100(w);
    ASSERT_FALSE(p->Aborting) << p->Reason;
    EXPECT_EQ(Rgb(p->Bitmap, 50, 60), kRed);
    EXPECT_EQ(Rgb(p->Bitmap, 15, 20), kWhite);
    EXPECT_NEAR(CountColor(p->Bitmap, kRed, 0, 0, 99, 99), 80 * 80 / 2, 120);
  }
  {  // SelectClipPath: a fill of everything shows the triangle
    TEmfWriter w = RedFill();
    triangle(w);
    w.Rec(67, {5}).Rectangle(0, 0, 100, 100);
    const auto p = Play100(w);
    EXPECT_EQ(Rgb(p->Bitmap, 50, 60), kRed);
    EXPECT_EQ(Rgb(p->Bitmap, 15, 20), kWhite);
  }
  {  // WidenPath with a 10-unit pen: a band along the outline, the middle left out
    TEmfWriter w(2540, 2540);
    w.CreateBrush(1, 0, kRedRef, 0).Select(1).CreatePen(2, 0, 10, kRedRef).Select(2);
    triangle(w);
    w.Rec(66, {}).Rec(62, {});
    const auto p = Play100(w);
    EXPECT_EQ(Rgb(p->Bitmap, 50, 90), kRed);
    EXPECT_EQ(Rgb(p->Bitmap, 50, 65), kWhite);
  }
}

TEST(EmfPlayer, BeziersAndPolyDrawPassThroughTheirPoints) {
  TEmfWriter w(2540, 2540);
  w.CreatePen(1, 0, 3, kRedRef).Select(1);
  TBytes b;
  for (int i = 0; i < 4; ++i) Put32(b, 0);
  Put32(b, 4);
  for (int v : {10, 50, 10, 10, 90, 10, 90, 50}) Put16(b, v);  // an arch from (10,50) to (90,50)
  w.Raw(85, b);
  const auto p = Play100(w);
  ASSERT_FALSE(p->Aborting) << p->Reason;
  EXPECT_EQ(Rgb(p->Bitmap, 50, 20), kRed);  // the curve's top: (50, 20)
  EXPECT_EQ(Rgb(p->Bitmap, 50, 10), kWhite);
  EXPECT_EQ(Rgb(p->Bitmap, 50, 50), kWhite);
}

TEST(EmfPlayer, GeometricPensHaveWidthCapsAndDashes) {
  // ExtCreatePen: geometric, 10 wide, with the given style, from (20, 50) to (80, 50).
  auto line = [](uint32_t style) {
    TEmfWriter w(2540, 2540);
    TBytes b;
    Put32(b, 1);
    for (int i = 0; i < 4; ++i) Put32(b, 0);  // no bitmap
    for (uint32_t v : {style | 0x10000u, 10u, 0u, uint32_t(kRedRef), 0u, 0u}) Put32(b, v);
    w.Raw(95, b).Select(1).Rec(27, {20, 50}).Rec(54, {80, 50});
    return Play100(w);
  };
  const auto flat = line(0x200), square = line(0x100), dashed = line(0x200 | 1);
  EXPECT_EQ(RedInRow(flat->Bitmap, 50), 60);
  EXPECT_EQ(RedInRow(square->Bitmap, 50), 70);
  EXPECT_EQ(CountColor(flat->Bitmap, kRed, 0, 40, 99, 60), 600);
  EXPECT_GT(RedInRow(dashed->Bitmap, 50), 20);
  EXPECT_LT(RedInRow(dashed->Bitmap, 50), 55);
}

TEST(EmfPlayer, StretchDiBitsOfAKnown4x4Dib) {
  std::vector<uint32_t> px(16);
  for (int i = 0; i < 16; ++i) px[size_t(i)] = static_cast<uint32_t>(i * 0x0F0F0F) ^ (0xA00000u * (i & 1));
  TEmfWriter w(2540, 2540);
  w.StretchDiBits(10, 10, 80, 80, 4, 4, Dib24(4, 4, px));
  const auto p = Play100(w);
  ASSERT_FALSE(p->Aborting) << p->Reason;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      for (auto [dx, dy] : {std::pair{0, 0}, {19, 19}})
        EXPECT_EQ(Rgb(p->Bitmap, 10 + 20 * x + dx, 10 + 20 * y + dy), px[size_t(y * 4 + x)]) << x << "," << y;
  EXPECT_EQ(Rgb(p->Bitmap, 9, 50), kWhite);
  EXPECT_EQ(Rgb(p->Bitmap, 90, 50), kWhite);
}

TEST(EmfPlayer, BlitsApplyTheirRasterOperation) {
  // Green below, a blue bitmap blitted over it.
  const struct {
    uint32_t rop;
    uint32_t result;
  } cases[] = {{0x00CC0020, kBlue},     {0x00EE0086, 0x00FFFF}, {0x008800C6, 0x000000}, {0x00660046, 0x00FFFF},
               {0x00330008, 0xFFFF00}, {0x00550009, 0xFF00FF}, {0x00AA0029, kGreen},   {0x00000042, 0x000000}};
  for (const auto& c : cases) {
    for (uint32_t type : {76u, 77u}) {
      TEmfWriter w(2540, 2540);
      w.CreateBrush(1, 0, kGreenRef, 0).Select(1).Select(kNullPen).Rectangle(0, 0, 100, 100);
      Blit(w, type, 20, 20, 40, 40, c.rop, Dib24(40, 40, std::vector<uint32_t>(1600, kBlue)), 40, 40);
      const auto p = Play100(w);
      ASSERT_FALSE(p->Aborting) << p->Reason;
      EXPECT_EQ(Rgb(p->Bitmap, 40, 40), c.result) << std::hex << c.rop << " type " << std::dec << type;
      EXPECT_EQ(Rgb(p->Bitmap, 70, 70), kGreen);
    }
  }
  // A blit without a bitmap is a pattern operation with the brush.
  TEmfWriter w(2540, 2540);
  w.CreateBrush(1, 0, kRedRef, 0).Select(1);
  TBytes b(92, 0);
  b[16] = 10, b[20] = 10, b[24] = 30, b[28] = 30;
  b[32] = 0x21, b[33] = 0x00, b[34] = 0xF0;  // PATCOPY
  w.Raw(76, b);
  const auto p = Play100(w);
  ASSERT_FALSE(p->Aborting) << p->Reason;
  EXPECT_EQ(CountColor(p->Bitmap, kRed, 0, 0, 99, 99), 900);
}

TEST(EmfPlayer, PatternBrushTilesItsBitmap) {
  TEmfWriter w(2540, 2540);
  const TBytes dib = Dib24(2, 2, {kRed, kBlue, kBlue, kRed});
  TBytes b;
  Put32(b, 1);   // slot
  Put32(b, 0);   // RGB colours
  Put32(b, 32);  // header offset
  Put32(b, 40);
  Put32(b, 72);
  Put32(b, static_cast<uint32_t>(dib.size() - 40));
  b.insert(b.end(), dib.begin(), dib.end());
  w.Raw(94, b).Select(1).Select(kNullPen).Rectangle(0, 0, 40, 40);
  const auto p = Play100(w);
  ASSERT_FALSE(p->Aborting) << p->Reason;
  EXPECT_NEAR(CountColor(p->Bitmap, kRed, 0, 0, 40, 40), 39 * 39 / 2, 1);
  EXPECT_NEAR(CountColor(p->Bitmap, kBlue, 0, 0, 40, 40), 39 * 39 / 2, 1);
  EXPECT_NE(Rgb(p->Bitmap, 0, 0), Rgb(p->Bitmap, 1, 0));
}

TEST(EmfPlayer, EscapementTurnsText) {
  auto play = [](int escapement) {
    TEmfWriter w(2540, 2540);
    TBytes b;
    Put32(b, 1);
    for (uint32_t v : {uint32_t(-16), 0u, uint32_t(escapement), 0u, 400u}) Put32(b, v);
    for (int i = 0; i < 8; ++i) b.push_back(0);
    for (char c : std::string("DejaVu Sans")) Put16(b, c);
    b.resize(4 + 20 + 8 + 64, 0);
    w.Raw(82, b).Select(1).SetTextColor(kRedRef).SetBkMode(1).Rec(22, {24}).TextOutW(50, 50, "HHHHHH");
    return Play100(w);
  };
  const auto flat = play(0), up = play(900);
  ASSERT_FALSE(up->Aborting) << up->Reason;
  // Flat text runs to the right of x = 50 above the baseline; turned text runs upwards.
  EXPECT_GT(CountColor(flat->Bitmap, kRed, 50, 30, 99, 50), 40);
  EXPECT_EQ(CountColor(flat->Bitmap, kRed, 30, 0, 50, 45), 0);
  EXPECT_GT(CountColor(up->Bitmap, kRed, 30, 0, 50, 50), 40);
  EXPECT_EQ(CountColor(up->Bitmap, kRed, 55, 0, 99, 99), 0);
}

TEST(EmfPlayer, AlphaBlendMixesWithWhatIsBelow) {
  TEmfWriter w(2540, 2540);
  // ALPHABLEND (114) of a 1x1 32-bit DIB: pure red at alpha 255, constant alpha 128.
  TBytes dib;
  for (uint32_t v : {40u, 1u, 1u}) Put32(dib, v);
  Put16(dib, 1);
  Put16(dib, 32);
  for (int i = 0; i < 6; ++i) Put32(dib, 0);
  Put32(dib, 0xFFFF0000);
  TBytes b;
  for (int i = 0; i < 4; ++i) Put32(b, 0);
  for (int v : {0, 0, 50, 50}) Put32(b, static_cast<uint32_t>(v));
  Put32(b, 0x01800000);  // AC_SRC_OVER, constant alpha 128, AC_SRC_ALPHA
  Put32(b, 0);
  Put32(b, 0);
  for (float v : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) Put32(b, F(v));
  for (uint32_t v : {0u, 0u, 108u, 40u, 148u, 4u, 1u, 1u}) Put32(b, v);
  b.insert(b.end(), dib.begin(), dib.end());
  w.Raw(114, b);
  const auto p = Play100(w);
  ASSERT_FALSE(p->Aborting) << p->Reason;
  const uint32_t c = Rgb(p->Bitmap, 25, 25);
  EXPECT_EQ(c >> 16, 0xFFu);
  EXPECT_NEAR(static_cast<int>((c >> 8) & 0xFF), 127, 3);
  EXPECT_EQ(Rgb(p->Bitmap, 75, 75), kWhite);
}

TEST(EmfPlayer, AFewBytesCannotAskForEndlessDrawing) {
  // 200,000 records that each fill the whole raster: far more work than 4.4 MB justify.
  TEmfWriter w = RedFill();
  for (int i = 0; i < 200000; ++i) w.Rectangle(0, 0, 100, 100);
  const auto p = Play(w.Bytes(), 1000, 1000);
  EXPECT_TRUE(p->Aborting);
  EXPECT_NE(p->Reason.find("more drawing"), std::string::npos) << p->Reason;
  EXPECT_EQ(Rgb(p->Bitmap, 500, 500), kRed) << "what was drawn stays";
}

TEST(WmfPlayer, PlainFileWithoutAWindowIsSizedByItsDrawing) {
  TWmfWriter w;
  w.CreateBrush(0, kRedRef, 0).CreatePen(5, 0, 0).Select(0).Select(1).Rectangle(100, 100, 200, 150);
  const auto p = Play(w.Bytes(), -1, -1);
  ASSERT_FALSE(p->Aborting) << p->Reason;
  EXPECT_EQ(p->Bitmap.Width(), 99);
  EXPECT_EQ(p->Bitmap.Height(), 49);
  EXPECT_EQ(Rgb(p->Bitmap, 50, 25), kRed);
}

TEST(WmfPlayer, BlitWithoutABitmapAndPatternBrushes) {
  TWmfWriter w;
  w.Placeable(0, 0, 100, 100, 96);
  // META_DIBCREATEPATTERNBRUSH: a 2x2 red and blue checker; PatBlt-like DIBBITBLT without a bitmap.
  TBytes body;
  Put16(body, 5);
  Put16(body, 0);
  const TBytes dib = Dib24(2, 2, {kRed, kBlue, kBlue, kRed});
  body.insert(body.end(), dib.begin(), dib.end());
  w.Raw(0x0142, body).Select(0);
  w.Rec(0x0940, {0x0021, 0x00F0, 0, 0, 0, 40, 40, 0, 0});  // rop, src y, x, reserved, h, w, y, x
  const auto p = Play(w.Bytes(1), 101, 101);
  ASSERT_FALSE(p->Aborting) << p->Reason;
  EXPECT_GT(CountColor(p->Bitmap, kRed, 0, 0, 40, 40), 600);
  EXPECT_GT(CountColor(p->Bitmap, kBlue, 0, 0, 40, 40), 600);
  EXPECT_EQ(Rgb(p->Bitmap, 70, 70), kWhite);
}

TEST(WmfPlayer, ARecordShorterThanItsFieldsIsReadOnIntoTheFile) {
  TWmfWriter w;
  w.Placeable(0, 0, 100, 100, 96);
  w.CreateBrush(0, kRedRef, 0).CreatePen(5, 0, 0).Select(0).Select(1);
  // A rectangle with only its bottom and right fields: its top and left are read from the
  // next record's size field (4, 0), as other players read them.
  w.Rec(0x041B, {50, 50}).SetBkMode(1);
  const auto p = Play(w.Bytes(2), 101, 101);
  ASSERT_FALSE(p->Aborting) << p->Reason;
  EXPECT_EQ(Rgb(p->Bitmap, 25, 25), kRed);
}

TEST(EmfPlayer, TransparentBltAndMaskBltLeaveTheirKeyedPixelsOut) {
  // Green below; a 40x40 bitmap, left half blue and right half red.
  std::vector<uint32_t> px(1600);
  for (int i = 0; i < 1600; ++i) px[size_t(i)] = (i % 40) < 20 ? kBlue : kRed;
  {  // TransparentBlt keyed on red: only the blue half lands
    TEmfWriter w(2540, 2540);
    w.CreateBrush(1, 0, kGreenRef, 0).Select(1).Select(kNullPen).Rectangle(0, 0, 100, 100);
    Blit(w, 116, 20, 20, 40, 40, kRedRef, Dib24(40, 40, px), 40, 40);
    const auto p = Play100(w);
    ASSERT_FALSE(p->Aborting) << p->Reason;
    EXPECT_EQ(Rgb(p->Bitmap, 30, 40), kBlue);
    EXPECT_EQ(Rgb(p->Bitmap, 50, 40), kGreen);
  }
  {  // MaskBlt with a mask whose top half is set: copy there, keep the destination below
    const TBytes dib = Dib24(40, 40, px);
    TBytes mask;
    for (uint32_t v : {40u, 40u, 40u}) Put32(mask, v);
    Put16(mask, 1);
    Put16(mask, 1);
    for (int i = 0; i < 6; ++i) Put32(mask, 0);
    Put32(mask, 0x000000);  // colour 0 black, colour 1 white
    Put32(mask, 0xFFFFFF);
    for (int y = 39; y >= 0; --y)  // bottom-up rows of 5 bytes padded to 8
      for (int k = 0; k < 8; ++k) mask.push_back(k < 5 && y < 20 ? 0xFF : 0x00);
    TBytes b;
    for (int i = 0; i < 4; ++i) Put32(b, 0);
    for (int v : {20, 20, 40, 40}) Put32(b, static_cast<uint32_t>(v));
    Put32(b, 0xAACC0020);  // MAKEROP4(SRCCOPY, destination)
    Put32(b, 0);
    Put32(b, 0);
    for (float v : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) Put32(b, F(v));
    Put32(b, 0xFFFFFF);
    Put32(b, 0);
    const uint32_t bits = 128 + 40, maskAt = bits + static_cast<uint32_t>(dib.size() - 40);
    for (uint32_t v : {128u, 40u, bits, uint32_t(dib.size() - 40), 0u, 0u, 0u, maskAt, 48u, maskAt + 48,
                       uint32_t(mask.size() - 48)})
      Put32(b, v);
    b.insert(b.end(), dib.begin(), dib.end());
    b.insert(b.end(), mask.begin(), mask.end());
    TEmfWriter w(2540, 2540);
    w.CreateBrush(1, 0, kGreenRef, 0).Select(1).Select(kNullPen).Rectangle(0, 0, 100, 100);
    w.Raw(78, b);
    const auto p = Play100(w);
    ASSERT_FALSE(p->Aborting) << p->Reason;
    EXPECT_EQ(Rgb(p->Bitmap, 30, 25), kBlue);
    EXPECT_EQ(Rgb(p->Bitmap, 50, 25), kRed);
    EXPECT_EQ(Rgb(p->Bitmap, 30, 50), kGreen);
    EXPECT_EQ(Rgb(p->Bitmap, 50, 50), kGreen);
  }
}

TEST(EmfPlayer, RegionsFillWithTheirBrushAndTheSelectedOne) {
  // RGNDATA of one rectangle: a 32-byte header (bounds included) and the rectangle.
  auto region = [](TBytes& b, std::initializer_list<uint32_t> rect) {
    for (uint32_t v : {32u, 1u, 1u, 16u}) Put32(b, v);
    for (uint32_t v : rect) Put32(b, v);
    for (uint32_t v : rect) Put32(b, v);
  };
  TEmfWriter w(2540, 2540);
  w.CreateBrush(1, 0, kRedRef, 0).CreateBrush(2, 0, kBlueRef, 0).Select(2);
  TBytes fill;  // FILLRGN: bounds, region size, brush 1, region
  for (int i = 0; i < 4; ++i) Put32(fill, 0);
  Put32(fill, 48);
  Put32(fill, 1);
  region(fill, {10, 10, 30, 30});
  w.Raw(71, fill);
  TBytes paint;  // PAINTRGN: bounds, region size, region; the selected (blue) brush
  for (int i = 0; i < 4; ++i) Put32(paint, 0);
  Put32(paint, 48);
  region(paint, {50, 50, 70, 70});
  w.Raw(74, paint);
  const auto p = Play100(w);
  ASSERT_FALSE(p->Aborting) << p->Reason;
  EXPECT_EQ(CountColor(p->Bitmap, kRed, 0, 0, 99, 99), 400);
  EXPECT_EQ(CountColor(p->Bitmap, kBlue, 0, 0, 99, 99), 400);
}

// An EMF+ dual file carries its EMF+ records in comments and the same picture in EMF records:
// the EMF records are drawn, the comments skipped whatever they hold.
TEST(EmfPlayer, EmfPlusDualFilesDrawTheirEmfRecords) {
  TEmfWriter w = RedFill();
  TBytes comment;
  Put32(comment, 28);          // data size
  Put32(comment, 0x2B464D45);  // "EMF+"
  Put16(comment, 0x4001);      // EmfPlusHeader
  Put16(comment, 1);           // dual
  Put32(comment, 28);
  Put32(comment, 16);
  Put32(comment, 0xDBC01002);
  Put32(comment, 1);
  Put32(comment, 0xFFFFFFFF);  // garbage past the header: not ours to read
  w.Raw(70, comment).Rectangle(10, 10, 50, 50);
  const auto p = Play100(w);
  ASSERT_FALSE(p->Aborting) << p->Reason;
  EXPECT_EQ(CountColor(p->Bitmap, kRed, 0, 0, 99, 99), 39 * 39);
}

// Clip regions are pixel rectangles (outlines rasterised first), so region arithmetic stays
// linear in their size: streams of records that once took minutes (outline regions combined
// as outlines grew with every record) play to their end in moments; ctest's timeout holds it.
TEST(EmfPlayer, GrowingRectangleRegionsPlayToTheEnd) {
  // 500 records each xor a region of 200 small rectangles (their union) into the clip, which
  // starts as the whole raster: a pixel stays inside when an even number of regions covered it.
  TEmfWriter w = RedFill();
  std::vector<int> covered(99 * 99, 0);
  for (int k = 0; k < 500; ++k) {
    std::vector<bool> region(99 * 99, false);
    TBytes rgn;
    Put32(rgn, 32 + 200 * 16);
    Put32(rgn, 3);  // RGN_XOR
    for (uint32_t v : {32u, 1u, 200u, 200u * 16, 0u, 0u, 100u, 100u}) Put32(rgn, v);
    for (int i = 0; i < 200; ++i) {
      const int x = (i * 7 + k) % 97, y = (i * 13 + k * 3) % 97;
      for (int v : {x, y, x + 2, y + 3}) Put32(rgn, static_cast<uint32_t>(v));
      for (int yy = y; yy < y + 3 && yy < 99; ++yy)
        for (int xx = x; xx < x + 2 && xx < 99; ++xx) region[size_t(yy * 99 + xx)] = true;
    }
    for (size_t i = 0; i < region.size(); ++i) covered[i] += region[i];
    w.Raw(75, rgn);
  }
  w.Rectangle(0, 0, 100, 100);
  const auto p = Play(w.Bytes(), 100, 100);
  ASSERT_FALSE(p->Aborting) << p->Reason;
  int wrong = 0;
  for (int y = 0; y < 99; ++y)
    for (int x = 0; x < 99; ++x) wrong += (Rgb(p->Bitmap, x, y) == kRed) != (covered[size_t(y * 99 + x)] % 2 == 0);
  EXPECT_EQ(wrong, 0);
}

TEST(EmfPlayer, GrowingOutlineRegionsStayLinear) {
  TEmfWriter w = RedFill();
  for (int k = 0; k < 20000; ++k) {
    const int x = (k * 37) % 90, y = (k * 53) % 90;
    w.Rec(59, {}).Rec(42, {uint32_t(x), uint32_t(y), uint32_t(x + 9), uint32_t(y + 7)}).Rec(60, {}).Rec(67, {3});
  }
  w.Rectangle(0, 0, 100, 100);
  const auto p = Play(w.Bytes(), 100, 100);
  EXPECT_FALSE(p->Aborting) << p->Reason;
}

TEST(EmfPlayer, ClippedTextStaysInItsRectangle) {
  auto play = [](bool clipped) {
    TEmfWriter w(2540, 2540);
    w.CreateFont(1, -30, "DejaVu Sans").Select(1).SetTextColor(kRedRef).SetBkMode(1).TextOutW(5, 10, "HHHHHHH");
    TBytes b = w.Bytes();
    if (clipped) {  // ETO_CLIPPED with the rectangle 40..60 x 0..100 (record fields 52 and 56..72)
      size_t at = 88;  // the text record: walk the records after the header
      while (at + 8 <= b.size() && b[at] != 84) at += b[at + 4] | (b[at + 5] << 8);
      b[at + 52] = 4;
      for (auto [off, v] : {std::pair{56, 40}, {60, 0}, {64, 60}, {68, 100}}) b[at + off] = static_cast<uint8_t>(v);
    }
    return Play(b, 100, 100);
  };
  const auto whole = play(false), cut = play(true);
  ASSERT_FALSE(cut->Aborting) << cut->Reason;
  EXPECT_GT(CountColor(whole->Bitmap, kRed, 0, 0, 40, 99), 50);
  EXPECT_GT(CountColor(cut->Bitmap, kRed, 40, 0, 60, 99), 20);
  EXPECT_EQ(CountColor(cut->Bitmap, kRed, 0, 0, 40, 99) + CountColor(cut->Bitmap, kRed, 60, 0, 99, 99), 0);
}
