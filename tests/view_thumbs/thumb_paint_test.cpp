// Painted cells read back: the fit, the strips, frames, selection, captions and wallpaper.
#include <gtest/gtest.h>

#include "tests/view_thumbs/thumb_fixtures.h"

namespace {

constexpr TIERGB kRed{0, 0, 255};
constexpr TIERGB kBlue{255, 0, 0};  // the cells' colour in these tests
// clCell is the cells' background and reads back as kBlue; kRed is the picture colour throughout.
constexpr TColor clCell = 0xFF0000;

struct Fixture : GridHost {
  Fixture() : GridHost(400, 200) {
    // Cells are 100 x 109, so a wide picture leaves strips above and below it.
    grid->SetThumbHeight(109);
    grid->SetThumbnailsBackground(clCell);
    grid->SetBackground(clWhite);
  }
  void Add(TIEBitmap& b) {
    grid->InsertImage(grid->ImageCount());
    grid->SetImage(grid->ImageCount() - 1, &b);
  }
};

}  // namespace

TEST(ThumbPaint, PictureFittedAndCentredInItsCell) {
  Fixture f;
  auto pic = SolidPicture(640, 480, kRed);
  f.Add(*pic);
  const auto p = f.Paint();
  // The cell starts at (4, 4); 640 x 480 in 100 x 109 is 100 x 75 with 17 rows above.
  for (int x : {4, 50, 103}) {
    // 640 x 480 scaled by 100/640 becomes 100 x 75, and (109 - 75) / 2 = 17 puts the picture in
    // rows 21 to 95.
    EXPECT_TRUE(SameColor(PixelOf(*p, x, 4 + 17), kRed)) << x;
    EXPECT_TRUE(SameColor(PixelOf(*p, x, 4 + 17 + 74), kRed)) << x;
  }
  EXPECT_TRUE(SameColor(PixelOf(*p, 50, 4 + 16), TIERGB{255, 255, 255}));  // the raised frame
  // The row just below the picture holds the dark side of the frame.
  EXPECT_TRUE(SameColor(PixelOf(*p, 50, 4 + 17 + 75), TIERGB{128, 128, 128}));
  EXPECT_TRUE(SameColor(PixelOf(*p, 50, 4 + 10), kBlue));  // the strip above
  EXPECT_TRUE(SameColor(PixelOf(*p, 50, 4 + 100), kBlue));  // the strip below
  EXPECT_TRUE(SameColor(PixelOf(*p, 200, 50), TIERGB{255, 255, 255}));  // the background
  // Flat style: no frames, the strips reach the picture.
  f->SetStyle(iemsFlat);
  const auto q = f.Paint();
  // Row 20 held the frame's light edge; in flat style it shows the cell colour.
  EXPECT_TRUE(SameColor(PixelOf(*q, 50, 4 + 16), kBlue));
}

TEST(ThumbPaint, SmallPicturesAreEnlargedUnlessFitAllIsOff) {
  Fixture f;
  f->SetThumbHeight(100);
  auto pic = PatternPicture(20, 10, 1);
  f.Add(*pic);
  auto p = f.Paint();
  // 20 x 10 fitted into 100 x 100: 100 x 50, 25 rows above; nearest pixels of the picture.
  TIEBitmap& b = *pic;
  for (int x : {0, 37, 99})
    for (int y : {0, 21, 49}) {
      // Destination pixel x samples source column (2x + 1)·20 / 200, the centre of its span. For
      // example, x 37 maps to column 7, and y 21 maps to row 43·10 / 100 = 4.
      const TIERGB want = b.GetPixelRGB((2 * x + 1) * 20 / 200, (2 * y + 1) * 10 / 100);
      EXPECT_TRUE(SameColor(PixelOf(*p, 4 + x, 4 + 25 + y), want)) << x << "," << y;
    }
  f->SetFitAll(false);
  p = f.Paint();
  // Without FitAll, the 20 x 10 picture keeps its size and is centred, starting at (100 - 20) / 2
  // = 40 and (100 - 10) / 2 = 45.
  EXPECT_TRUE(SameColor(PixelOf(*p, 4 + 40, 4 + 45), b.GetPixelRGB(0, 0)));
  EXPECT_TRUE(SameColor(PixelOf(*p, 4 + 39, 4 + 45), TIERGB{255, 255, 255}));  // the frame
}

TEST(ThumbPaint, RepaintFromTheKeptCopyGivesTheSamePixels) {
  Fixture f;
  auto a = PatternPicture(333, 217, 2);
  auto b = PatternPicture(50, 90, 3);
  f.Add(*a);
  f.Add(*b);
  const auto first = f.Paint();   // scales and keeps the copies
  const auto second = f.Paint();  // copies them 1:1
  ASSERT_EQ(first->Width(), second->Width());
  for (int y = 0; y < first->Height(); ++y)
    ASSERT_EQ(0, std::memcmp(first->ScanLine(y), second->ScanLine(y), static_cast<size_t>(first->Width()) * 3)) << y;
  // Without kept copies the pictures are scaled again on each paint, and the result must still
  // match the first paint.
  f->SetKeepCopies(false);
  const auto third = f.Paint();
  for (int y = 0; y < first->Height(); ++y)
    ASSERT_EQ(0, std::memcmp(first->ScanLine(y), third->ScanLine(y), static_cast<size_t>(first->Width()) * 3)) << y;
}

TEST(ThumbPaint, ThumbStoreKeepsReducedPicturesAndTheFullSize) {
  Fixture f;
  f->SetStoreType(ietThumb);
  auto pic = PatternPicture(640, 480, 4);
  f.Add(*pic);
  // 640 x 480 in a 100 x 109 cell is limited by width, so 100 x 75 is stored while the original
  // size is remembered.
  EXPECT_EQ(f->StoredWidth(0), 100);
  EXPECT_EQ(f->StoredHeight(0), 75);
  EXPECT_EQ(f->ImageOriginalWidth(0), 640);
  EXPECT_EQ(f->ImageOriginalHeight(0), 480);
  // A bilevel picture is reduced into 24-bit grey.
  TIEBitmap mono;
  mono.SetStorage(ibsMemory);
  mono.Allocate(400, 400, ibf1Bit);
  f.Add(mono);
  TBitmap out;
  ASSERT_TRUE(f->CopyImage(1, out));
  // The 1-bit picture comes back as 24-bit, 100 pixels wide after reduction.
  EXPECT_EQ(out.PixelFormat(), pf24bit);
  EXPECT_EQ(out.Width(), 100);
}

TEST(ThumbPaint, SelectionFramesAndHighlight) {
  Fixture f;
  auto pic = SolidPicture(100, 100, kRed);
  f.Add(*pic);
  f.Add(*pic);
  f->SelectImage(1);
  auto p = f.Paint();
  // Cell 1 starts at x 108.
  const int left = 4 + 104;
  // Without focus one rectangle of SelectionColor around the cell.
  EXPECT_TRUE(SameColor(PixelOf(*p, left - 1, 50), kRed));
  // The default SelectionColor of 255 reads back as kRed, and only in the one pixel ring outside
  // the selected cell.
  EXPECT_TRUE(SameColor(PixelOf(*p, left - 2, 50), TIERGB{255, 255, 255}));
  EXPECT_TRUE(SameColor(PixelOf(*p, 4 - 1, 50), TIERGB{255, 255, 255}));  // not selected
  f->SetThumbnailsBorderWidth(2);
  f->SetThumbnailsBorderColor(0x00FF00);
  p = f.Paint();
  EXPECT_TRUE(SameColor(PixelOf(*p, left - 2, 50), TIERGB{0, 255, 0}));
  EXPECT_TRUE(SameColor(PixelOf(*p, left - 3, 50), TIERGB{0, 255, 0}));
  // The thumbnail border is two pixels wide and drawn around each cell, whether selected or not.
  EXPECT_TRUE(SameColor(PixelOf(*p, 4 - 1, 50), TIERGB{0, 255, 0}));
  // iessACD paints the selected cell's strips in the highlight colour.
  f->SetThumbnailsBorderWidth(0);
  f->SetSelectionStyle(iessACD);
  // 140-high cells around a 100 x 100 picture leave 20-row strips, so row 9 lies inside the top
  // strip.
  f->SetThumbHeight(140);
  p = f.Paint();
  EXPECT_FALSE(SameColor(PixelOf(*p, left + 50, 4 + 5), kBlue));
  EXPECT_TRUE(SameColor(PixelOf(*p, 4 + 50, 4 + 5), kBlue));
  // In this style there is no outer selection rectangle.
  EXPECT_TRUE(SameColor(PixelOf(*p, left - 1, 50), TIERGB{255, 255, 255}));
  // VisibleSelection off: no frame.
  f->SetSelectionStyle(iessAround);
  f->SetVisibleSelection(false);
  p = f.Paint();
  EXPECT_TRUE(SameColor(PixelOf(*p, left - 1, 50), TIERGB{255, 255, 255}));
}

TEST(ThumbPaint, ImageBackgroundAndWallpaper) {
  Fixture f;
  auto pic = SolidPicture(100, 50, kRed);
  f.Add(*pic);
  f->SetImageBackground(0, 0x00FFFF);
  auto p = f.Paint();
  // The 100 x 50 picture starts at row 4 + 29 = 33, so y 8 is in the strip, which keeps the cell
  // colour until DrawImageBackground is on.
  EXPECT_TRUE(SameColor(PixelOf(*p, 50, 8), kBlue));
  f->SetDrawImageBackground(true);
  p = f.Paint();
  EXPECT_TRUE(SameColor(PixelOf(*p, 50, 8), TIERGB{0, 255, 255}));
  // A tiled wallpaper behind the cells.
  TBitmap& wall = f->WallPaper();
  wall.SetPixelFormat(pf24bit);
  wall.SetSize(2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      uint8_t* px = wall.ScanLine(y) + 3 * x;
      px[0] = px[1] = px[2] = static_cast<uint8_t>((x + y) % 2 ? 0 : 200);
    }
  f->SetWallPaperStyle(iewoTile);
  p = f.Paint();
  // The 2 x 2 tile alternates 200 and 0 by the parity of x + y: (300, 150) is even and (301, 150)
  // is odd. The cell is still painted over the wallpaper.
  EXPECT_TRUE(SameColor(PixelOf(*p, 300, 150), TIERGB{200, 200, 200}));
  EXPECT_TRUE(SameColor(PixelOf(*p, 301, 150), TIERGB{0, 0, 0}));
  EXPECT_TRUE(SameColor(PixelOf(*p, 50, 50), kRed));
}

TEST(ThumbPaint, CaptionsTakeTheirRoom) {
  Fixture f;
  f->SetStyle(iemsFlat);
  auto pic = SolidPicture(100, 100, kRed);
  f.Add(*pic);
  const auto plain = f.Paint();
  // In flat style the 100 x 100 picture fills rows 8 to 107 of the 109-row cell, so row 109 is the
  // bottom strip.
  EXPECT_TRUE(SameColor(PixelOf(*plain, 50, 4 + 105), kBlue));
  TIEMText* bottom = f->ImageBottomText(0);
  bottom->Caption = "Frame";
  bottom->Background = clWhite;
  const auto p = f.Paint();
  // The picture shrinks to the area above the text; the text is drawn below it.
  EXPECT_TRUE(SameColor(PixelOf(*p, 50, 4 + 104), kBlue) || !SameColor(PixelOf(*p, 50, 4 + 104), kRed));
  bool dark = false;
  for (int y = 4 + 85; y < 4 + 109; ++y)
    for (int x = 30; x < 80; ++x) dark |= PixelOf(*p, x, y).r < 100 && PixelOf(*p, x, y).b < 100;
  EXPECT_TRUE(dark);
  EXPECT_FALSE(SameColor(PixelOf(*p, 4, 4 + 4), kRed));  // narrower now: a strip at the left
}

TEST(ThumbPaint, OnlyVisibleCellsAskForTheirPictures) {
  GridHost h(430, 230);
  std::vector<int> asked;
  TBitmap given;
  given.SetPixelFormat(pf24bit);
  given.SetSize(10, 10);
  h->OnImageIDRequest = [&](void*, int id, TBitmap*& b) {
    asked.push_back(id);
    b = &given;
  };
  h->SetGridWidth(-1);
  h->LockUpdate();
  for (int i = 0; i < 1000; ++i) {
    h->InsertImage(i);
    h->SetImageID(i, i);
  }
  h->UnlockUpdate();
  // At 230 pixels high, rows 0 and 1 show fully and row 2 from y 212 on, so with four columns the
  // IDs 0 to 11 are requested, in order.
  h.Paint();
  // 4 columns, rows 0 and 1 wholly and row 2 partly visible.
  EXPECT_EQ(asked.size(), 12u);
  EXPECT_EQ(asked.front(), 0);
  EXPECT_EQ(asked.back(), 11);
  asked.clear();
  h.Paint();
  EXPECT_TRUE(asked.empty());  // stored now
  // Row 100, at y 10400, is now at the top, so the first request is for image 4·100 = 400.
  h->SetViewXY(0, 104 * 100);
  h.Paint();
  EXPECT_EQ(asked.front(), 400);
}

TEST(ThumbPaint, UnreadableImagesAreDrawnEmptyOrRemoved) {
  GridHost h(430, 230);
  h->SetThreadPoolSize(0);
  for (int i = 0; i < 3; ++i) {
    h->InsertImage(i);
    h->SetImageFileName(i, "/nonexistent/picture" + std::to_string(i) + ".bmp");
  }
  // With no pool, loading happens during Paint; missing files leave their records in place but
  // with no picture.
  h.Paint();
  EXPECT_EQ(h->ImageCount(), 3);
  EXPECT_FALSE(h->HasPicture(0));
  h->SetRemoveCorrupted(true);
  // Setting the same name again makes the grid try the load once more, this time with
  // RemoveCorrupted on.
  for (int i = 0; i < 3; ++i) h->SetImageFileName(i, h->ImageFileName(i));  // try again
  h.Paint();
  EXPECT_EQ(h->ImageCount(), 0);
}

TEST(ThumbPaint, DrawProgressAndDrawEvents) {
  Fixture f;
  auto pic = SolidPicture(10, 10, kRed);
  f.Add(*pic);
  f.Add(*pic);
  std::vector<int> per, before, after;
  f->OnDrawProgress = [&](void*, int p, int) { per.push_back(p); };
  f->OnBeforeImageDraw = [&](void*, int i, int, int, TCanvas&) { before.push_back(i); };
  f->OnImageDraw = [&](void*, int i, int l, int t, TCanvas&) {
    after.push_back(i);
    // Both cells lie in one row at the 104 pitch.
    EXPECT_EQ(l, 4 + i * 104);
    EXPECT_EQ(t, 4);
  };
  f.Paint();
  EXPECT_EQ(before, (std::vector<int>{0, 1}));
  EXPECT_EQ(after, (std::vector<int>{0, 1}));
  // Two cells give progress steps of 50 percent, from 0 to 100.
  EXPECT_EQ(per, (std::vector<int>{0, 50, 100}));
}
