// The background styles drawn on 24-bit rows.
#include <gtest/gtest.h>

#include "view/view_background.h"
#include "view_fixture.h"

namespace {

// Passes the image rectangle's four edges and the canvas size straight to DrawBackground. Square
// size defaults to 16 and the brush to solid, so most tests name only the style, rectangle and
// colour.
void Draw(Canvas24& c, TIEBackgroundStyle style, TRect image, TColor colour, int square = 16,
          TBrushStyle brush = bsSolid) {
  DrawBackground(c.Target(), style, square, brush, image.Left, image.Top, image.Right, image.Bottom, c.bmp.Width(),
                 c.bmp.Height(), colour);
}

}  // namespace

TEST(ViewBackground, ChessboardSquaresAndComplement) {
  Canvas24 c(40, 20);
  Draw(c, iebsChessboard, TRect{}, clWhite);
  // The complement of white is system colour 0.
  const Rgb first = ColourOf(static_cast<TColor>(0xFF000000u)), white = Grey(255);
  // Guards the probes below: if the complement equalled white, every probe would pass whatever the
  // layout.
  ASSERT_NE(first, white);
  struct Probe {
    int x, y;
    Rgb expected;
  };
  // With 16-pixel squares the colour follows the parity of (x/16 + y/16): even gives the
  // complement, odd gives white. For example (39,19) is column 2, row 1, sum 3, so white; (16,16)
  // is column 1, row 1, sum 2, so the complement.
  const Probe probes[] = {{0, 0, first},   {15, 15, first}, {16, 0, white}, {31, 15, white}, {32, 0, first},
                          {39, 15, first},  // partial square at the right edge
                          {0, 16, white},  {15, 19, white}, {16, 16, first}, {39, 19, white}};
  for (const Probe& p : probes) EXPECT_EQ(PixelAt(c.bmp, p.x, p.y), p.expected) << p.x << "," << p.y;
  // A system colour complements into a plain one.
  Canvas24 d(20, 20);
  Draw(d, iebsChessboard, TRect{}, clBtnFace, 8);
  // The complemented square is the bitwise NOT of the whole 32-bit colour value, resolved by
  // ColourOf. The next square along, at x = 8, shows the colour itself.
  EXPECT_EQ(PixelAt(d.bmp, 0, 0), ColourOf(static_cast<TColor>(~static_cast<uint32_t>(clBtnFace))));
  EXPECT_EQ(PixelAt(d.bmp, 8, 0), ColourOf(clBtnFace));
  // A square brush style other than solid leaves the gaps; a square size of 0 still ends.
  Canvas24 e(16, 16, 77);
  // The canvas starts at grey 77, so a pixel still at 77 shows the clear brush painted nothing
  // there.
  Draw(e, iebsChessboard, TRect{}, clRed, 0, bsClear);
  EXPECT_EQ(PixelAt(e.bmp, 3, 3), Grey(77));
}

TEST(ViewBackground, CropShadowGreys) {
  // Shade index 0 is the darkest (94) and 5 the lightest (216).
  const int expected[6] = {94, 111, 131, 155, 183, 216};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(IECropShadowGrey(k), expected[k]);
  Canvas24 c(130, 80);
  Draw(c, iebsCropShadow, TRect{10, 10, 110, 60}, clWhite);
  const Rgb face = ColourOf(clBtnFace);
  struct Probe {
    int x, y;
    Rgb expected;
  };
  // The image spans 10..110 by 10..60, with right and bottom exclusive. The shadow is six bands
  // wide to the right (x 110..115) and below (y 60..65). It begins six pixels in from the image's
  // top and left edges, so y 15 and x 15 are still face. Where the bands meet, the larger distance
  // wins: (110,61) is x band 0 and y band 1, giving shade 1 (111). The image area itself, such as
  // (50,30), stays face.
  const Probe probes[] = {
      {110, 16, Grey(94)},  {115, 64, Grey(216)}, {110, 15, face},      {16, 60, Grey(94)},  {15, 60, face},
      {110, 59, Grey(94)},  {110, 60, Grey(94)},  {111, 60, Grey(111)}, {110, 61, Grey(111)}, {115, 65, Grey(216)},
      {112, 30, Grey(131)}, {50, 63, Grey(155)},  {116, 30, face},      {50, 66, face},       {50, 30, face},
  };
  for (const Probe& p : probes) EXPECT_EQ(PixelAt(c.bmp, p.x, p.y), p.expected) << p.x << "," << p.y;
  // An image narrower than 2 pixels gets no shadow, nor a cropped frame.
  for (TIEBackgroundStyle s : {iebsCropShadow, iebsCropped}) {
    Canvas24 n(130, 80);
    // Width 1 (10..11) must leave every pixel, the image area included, at the face colour.
    Draw(n, s, TRect{10, 10, 11, 60}, clWhite);
    for (int x = 0; x < 130; ++x)
      for (int y = 0; y < 80; ++y) ASSERT_EQ(PixelAt(n.bmp, x, y), face) << x << "," << y;
  }
}

TEST(ViewBackground, CroppedSunkenEdge) {
  Canvas24 c(60, 60);
  // Right and bottom edges are exclusive, so column 50 and row 40 are the first outside. The frame
  // is two pixels: shadow colours on the left and top, highlight colours on the right and bottom.
  Draw(c, iebsCropped, TRect{10, 10, 50, 40}, clRed);
  EXPECT_EQ(PixelAt(c.bmp, 8, 20), ColourOf(clBtnShadow));      // outer left
  EXPECT_EQ(PixelAt(c.bmp, 20, 8), ColourOf(clBtnShadow));      // outer top
  EXPECT_EQ(PixelAt(c.bmp, 9, 20), ColourOf(cl3DDkShadow));     // inner left
  EXPECT_EQ(PixelAt(c.bmp, 51, 20), ColourOf(clBtnHighlight));  // outer right
  EXPECT_EQ(PixelAt(c.bmp, 20, 41), ColourOf(clBtnHighlight));  // outer bottom
  EXPECT_EQ(PixelAt(c.bmp, 50, 20), ColourOf(cl3DLight));       // inner right
  EXPECT_EQ(PixelAt(c.bmp, 20, 20), ColourOf(clBtnFace));
  EXPECT_EQ(PixelAt(c.bmp, 5, 5), ColourOf(clBtnFace));
  // The margins match the two-pixel frame; the chessboard needs none.
  EXPECT_EQ(IEBackgroundMargins(iebsCropped).X, 2);
  EXPECT_EQ(IEBackgroundMargins(iebsCropShadow).Y, 5);
  EXPECT_EQ(IEBackgroundMargins(iebsChessboard).X, 0);
}

TEST(ViewBackground, HatchesKeepTheGaps) {
  struct Case {
    TIEBackgroundStyle style;
    int x, y;
    bool line;
  };
  // Lines are probed beside their gaps. For example, the backward diagonal passes (3,4), where x+y
  // is 7, but not (3,3).
  const Case cases[] = {
      {iebsHorizontal, 3, 8, true},  {iebsHorizontal, 3, 9, false}, {iebsVertical, 16, 5, true},
      {iebsVertical, 17, 5, false},  {iebsFDiagonal, 5, 5, true},   {iebsFDiagonal, 5, 6, false},
      {iebsBDiagonal, 3, 4, true},   {iebsBDiagonal, 3, 3, false},  {iebsCross, 8, 3, true},
      {iebsCross, 3, 8, true},       {iebsCross, 3, 3, false},      {iebsDiagCross, 2, 2, true},
      {iebsDiagCross, 2, 5, true},   {iebsDiagCross, 2, 4, false},
  };
  for (const Case& k : cases) {
    Canvas24 c(24, 24, 77);
    Draw(c, k.style, TRect{}, clRed);
    EXPECT_EQ(PixelAt(c.bmp, k.x, k.y), k.line ? ColourOf(clRed) : Grey(77)) << int(k.style) << " " << k.x << "," << k.y;
  }
}

TEST(ViewBackground, SolidDiagonalsAndClip) {
  Canvas24 c(40, 40, 77);
  // (0,0) and (20,20) lie on x==y, and (39,1) on x+y==40. (20,5) lies on neither diagonal and
  // shows white, so nothing keeps the grey 77.
  Draw(c, iebsDiagonals, TRect{}, clWhite);
  const Rgb comp = ColourOf(static_cast<TColor>(0xFF000000u));
  EXPECT_EQ(PixelAt(c.bmp, 0, 0), comp);
  EXPECT_EQ(PixelAt(c.bmp, 20, 20), comp);
  EXPECT_EQ(PixelAt(c.bmp, 39, 1), comp);
  EXPECT_EQ(PixelAt(c.bmp, 20, 5), Grey(255));
  // Drawing keeps to the clip rectangle.
  Canvas24 d(40, 40, 77);
  TIEPixelTarget t = d.Target();
  // The clip's right and bottom are exclusive: 19 is painted, 20 is not.
  t.clip = TRect{10, 10, 20, 20};
  DrawBackground(t, iebsSolid, 16, bsSolid, 0, 0, 0, 0, 40, 40, clBlue);
  EXPECT_EQ(PixelAt(d.bmp, 10, 10), ColourOf(clBlue));
  EXPECT_EQ(PixelAt(d.bmp, 19, 19), ColourOf(clBlue));
  EXPECT_EQ(PixelAt(d.bmp, 9, 10), Grey(77));
  EXPECT_EQ(PixelAt(d.bmp, 20, 19), Grey(77));
}
