// Painting through the view's back buffer: backgrounds, exact copies and replication, alpha,
// the pixel grid, the delayed zoom filter, the general renderer and palette changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <cstring>

#include "image/ie_mask.h"
#include "view_fixture.h"

namespace {

// Renders and paints the whole window now.
const TBitmap& Painted(VOviroZuZadi& v) {
  // Update re-lays out and renders, and Repaint paints the window at once. The result refers to
  // the view's own buffer, so a caller holding it sees later paints;
  // HundredPercentIsExactAndTwoHundredReplicates reads b again after the second paint.
  v.Update();
  v.Repaint();
  return v.BackBuffer();
}

// The source rectangle of the view's bitmap resampled to the destination size.
void ExpectedFiltered(VOviroZuZadi& v, TResampleFilter f, TBitmap& out) {
  // Copies the visible source rectangle (SourceX, SourceY, SourceWidth by SourceHeight) of the
  // 24-bit bitmap, 3 bytes a pixel, into its own bitmap. It then resamples that to DestWidth by
  // DestHeight with filter f, which gives what a filtered paint puts in the image area.
  TBitmap part;
  part.SetPixelFormat(pf24bit);
  part.SetSize(v.SourceWidth(), v.SourceHeight());
  for (int y = 0; y < v.SourceHeight(); ++y)
    std::memcpy(part.ScanLine(y), v.GetBitmap()->ScanLine(v.SourceY() + y) + 3 * v.SourceX(),
                static_cast<size_t>(v.SourceWidth()) * 3);
  out.SetPixelFormat(pf24bit);
  out.SetSize(v.DestWidth(), v.DestHeight());
  ResampleColor(part, out, f);
}

// Whether the image area of the buffer equals the nearest (or the given filtered) picture.
bool ImageAreaEquals(VOviroZuZadi& v, const TBitmap* filtered) {
  // Compares from the buffer's (0, 0), within both the destination size and the buffer, so the
  // image must start at the top-left; ReferencePixel gets L = T = 0 to match. Without a filtered
  // picture it checks against the nearest 14-bit mapping, pixel by pixel. It returns false at the
  // first difference.
  const TBitmap& b = v.BackBuffer();
  for (int y = 0; y < std::min(v.DestHeight(), b.Height()); ++y)
    for (int x = 0; x < std::min(v.DestWidth(), b.Width()); ++x) {
      const Rgb expected = filtered != nullptr
                               ? PixelAt(*filtered, x, y)
                               : ReferencePixel(*v.GetBitmap(), 0, 0, v.DestWidth(), v.DestHeight(), v.SourceX(),
                                                v.SourceY(), v.SourceWidth(), v.SourceHeight(), x, y);
      if (!(PixelAt(b, x, y) == expected)) return false;
    }
  return true;
}

}  // namespace

// The 44 by 24 host gives a 40 by 20 buffer. Squares are 16 pixels wide. (16, 0) and (0, 16) fall
// in squares of the white background, while (39, 0), in the third square along the row, matches
// the first square's colour.
TEST(ViewPaint, ChessboardThroughTheView) {
  ViewHost h(44, 24);
  VOviroZuZadi& v = *h;
  v.SetBackground(clWhite);
  v.SetBackgroundStyle(iebsChessboard);
  const TBitmap& b = Painted(v);
  ASSERT_EQ(b.Width(), 40);
  ASSERT_EQ(b.Height(), 20);
  const Rgb first = ColourOf(static_cast<TColor>(0xFF000000u));
  EXPECT_EQ(PixelAt(b, 0, 0), first);
  EXPECT_EQ(PixelAt(b, 16, 0), Grey(255));
  EXPECT_EQ(PixelAt(b, 0, 16), Grey(255));
  EXPECT_EQ(PixelAt(b, 39, 0), first);
}

// At 100 % each of the 40 rows equals the bitmap row byte for byte (60 pixels times 3 bytes =
// 180). Column 60 and row 40 lie past the image and show the blue background. At 200 % each bitmap
// pixel fills 2 by 2, so buffer (x, y) equals bitmap (x / 2, y / 2) over the 100 by 80 client.
TEST(ViewPaint, HundredPercentIsExactAndTwoHundredReplicates) {
  ViewHost h(104, 84);
  VOviroZuZadi& v = *h;
  v.SetBackground(clBlue);
  FillPattern24(*v.GetBitmap(), 60, 40);
  const TBitmap& b = Painted(v);
  for (int y = 0; y < 40; ++y) ASSERT_EQ(std::memcmp(b.ScanLine(y), v.GetBitmap()->ScanLine(y), 180), 0) << y;
  EXPECT_EQ(PixelAt(b, 60, 0), ColourOf(clBlue));
  EXPECT_EQ(PixelAt(b, 0, 40), ColourOf(clBlue));
  v.SetZoom(200);
  Painted(v);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(PixelAt(b, x, y), PixelAt(*v.GetBitmap(), x / 2, y / 2)) << x << "," << y;
}

// A 300 % zoom with origin (17, 11) starts the view partway into a source pixel and into a byte of
// packed bits. ReferencePixel shows set bits as white and clear bits as black.
TEST(ViewPaint, OneBitPicture) {
  ViewHost h(104, 84);
  VOviroZuZadi& v = *h;
  FillPattern1(*v.GetBitmap(), 100, 80);
  v.SetZoom(300);
  v.SetViewOrigin(17, 11);
  Painted(v);
  EXPECT_TRUE(ImageAreaEquals(v, nullptr));
}

// Every 7th pixel is sampled. With alpha 0 and the channel enabled, only the lime background
// shows; disabled, the image shows whatever the alpha.
TEST(ViewPaint, AlphaZeroShowsTheBackgroundOnlyWhenEnabled) {
  ViewHost h(84, 84);
  VOviroZuZadi& v = *h;
  v.SetBackground(clLime);
  FillPattern24(*v.GetBitmap(), 80, 80);
  v.Update();
  v.AlphaChannel()->Fill(0);
  v.SetEnableAlphaChannel(true);
  const TBitmap& b = Painted(v);
  for (int y = 0; y < 80; y += 7)
    for (int x = 0; x < 80; x += 7) ASSERT_EQ(PixelAt(b, x, y), ColourOf(clLime)) << x << "," << y;
  v.SetEnableAlphaChannel(false);
  Painted(v);
  for (int y = 0; y < 80; y += 7)
    for (int x = 0; x < 80; x += 7) ASSERT_EQ(PixelAt(b, x, y), PixelAt(*v.GetBitmap(), x, y)) << x << "," << y;
  // Half transparent over the lime background.
  v.AlphaChannel()->Fill(128);
  v.SetEnableAlphaChannel(true);
  Painted(v);
  const Rgb s = PixelAt(*v.GetBitmap(), 5, 5), bg = ColourOf(clLime);
  // The background plus the share 128/256 of the difference, rounded down. With background 0 and
  // image 255 this gives 127; with background 255 and image 0, 255 - 128 = 127.
  const auto blend = [](int d, int x) { return d + static_cast<int>(std::floor((x - d) * 128 / 256.0)); };
  EXPECT_EQ(PixelAt(b, 5, 5), (Rgb{blend(bg.b, s.b), blend(bg.g, s.g), blend(bg.r, s.r)}));
}

TEST(ViewPaint, PixelGridFromFourHundredPercent) {
  ViewHost h(104, 104);
  VOviroZuZadi& v = *h;
  FillPattern24(*v.GetBitmap(), 50, 50);
  // Both zooms are checked: 400 draws the grid, while 399 leaves the buffer byte-identical to the
  // plain paint.
  for (double zoom : {400.0, 399.0}) {
    v.SetZoom(zoom);
    v.SetShowPixelGrid(false);
    TBitmap plain;
    // Copied because grid refers to the same buffer and is about to be repainted.
    plain.Assign(Painted(v));
    v.SetShowPixelGrid(true);
    const TBitmap& grid = Painted(v);
    const bool same = std::memcmp(plain.Bits(), grid.ScanLine(0), plain.ByteSize()) == 0;
    EXPECT_EQ(same, zoom < 400) << zoom;
    if (zoom == 400) {
      // Lines every four pixels invert what is under them; crossings are inverted twice.
      const Rgb p = PixelAt(plain, 1, 4), q = PixelAt(grid, 1, 4);
      EXPECT_EQ(q, (Rgb{255 - p.b, 255 - p.g, 255 - p.r}));
      EXPECT_EQ(PixelAt(grid, 4, 1), (Rgb{255 - PixelAt(plain, 4, 1).b, 255 - PixelAt(plain, 4, 1).g,
                                         255 - PixelAt(plain, 4, 1).r}));
      EXPECT_EQ(PixelAt(grid, 2, 2), PixelAt(plain, 2, 2));
      EXPECT_EQ(PixelAt(grid, 4, 4), PixelAt(plain, 4, 4));
    }
  }
}

// At 50 % with Hermite and the delay on, the scroll's paint is nearest-only, with the counter at 1
// and the timer running. One timer tick takes the counter to 0 and asks for a paint, which Repaint
// turns into the Hermite result. Two more ticks find nothing to do and stop the timer.
TEST(ViewPaint, DelayedFilterAfterScrolling) {
  ViewHost h(104, 104);
  VOviroZuZadi& v = *h;
  FillPattern24(*v.GetBitmap(), 300, 300);
  v.SetZoom(50);
  v.SetZoomFilter(rfHermite);
  Painted(v);
  int paints = 0;
  v.OnPaint = [&](void*) { ++paints; };
  v.SetViewOrigin(10, 12);  // paints now
  EXPECT_EQ(paints, 1);
  EXPECT_TRUE(ImageAreaEquals(v, nullptr)) << "first paint after a scroll is plain";
  EXPECT_EQ(v.DelayCounter(), 1);
  EXPECT_TRUE(v.Timer().Enabled());
  v.Timer().Fire();  // the countdown reaches 0 and asks for a filtered paint
  EXPECT_EQ(v.DelayCounter(), 0);
  v.Repaint();
  TBitmap filtered;
  ExpectedFiltered(v, rfHermite, filtered);
  EXPECT_TRUE(ImageAreaEquals(v, &filtered)) << "filtered afterwards";
  EXPECT_FALSE(ImageAreaEquals(v, nullptr));
  v.Timer().Fire();
  v.Timer().Fire();
  EXPECT_FALSE(v.Timer().Enabled());
  // Without the delay the filter applies at once.
  v.SetDelayZoomFilter(false);
  // With the delay off, this scroll alone gives the filtered picture.
  v.SetViewOrigin(20, 20);
  ExpectedFiltered(v, rfHermite, filtered);
  EXPECT_TRUE(ImageAreaEquals(v, &filtered));
  // At 100 % no filter is ever applied.
  v.SetDelayZoomFilter(true);
  // At 100 %, timer ticks and a full paint still leave the nearest picture and a counter of 0.
  v.SetZoom(100);
  v.Timer().Fire();
  v.Timer().Fire();
  Painted(v);
  EXPECT_EQ(v.DelayCounter(), 0);
  EXPECT_TRUE(ImageAreaEquals(v, nullptr));
}

// The expectation is the box share of white, not the rfTriangle filter that was set. At x = 0 the
// box is columns 0 to 1 and rows 0 to 1, 4 pixels; 3 white ones give 255 * 3 / 4 = 191. Inner
// boxes hold 9 pixels.
TEST(ViewPaint, OneBitBelowHundredIsReducedToGrey) {
  ViewHost h(104, 104);
  VOviroZuZadi& v = *h;
  FillPattern1(*v.GetBitmap(), 200, 200);
  v.SetDelayZoomFilter(false);
  v.SetZoomFilter(rfTriangle);
  v.SetZoom(50);
  const TBitmap& b = Painted(v);
  ASSERT_EQ(v.SourceX(), 0);
  // Each target pixel is the share of white in its box: at 50 % the source columns and rows
  // Trunc(2x - 1) .. Trunc(2x + 1) (from 0).
  for (int y = 0; y < 100; y += 3)
    for (int x = 0; x < 100; x += 3) {
      int white = 0, count = 0;
      for (int sy = std::max(0, 2 * y - 1); sy <= std::min(199, 2 * y + 1); ++sy)
        for (int sx = std::max(0, 2 * x - 1); sx <= std::min(199, 2 * x + 1); ++sx, ++count)
          white += v.GetBitmap()->PixelRGB(sx, sy) == 0xFFFFFF;
      const Rgb p = PixelAt(b, x, y);
      EXPECT_EQ(p, Grey(255 * white / count)) << x << "," << y;
    }
}

TEST(ViewPaint, CropShadowAroundAFittedImage) {
  ViewHost h(124, 84);  // client 120 by 80
  VOviroZuZadi& v = *h;
  FillPattern24(*v.GetBitmap(), 200, 100);
  v.SetBackgroundStyle(iebsCropShadow);
  v.SetAutoFit(true);
  v.SetCenter(true);
  const TBitmap& b = Painted(v);
  // Zoom is min(114 / 2, 74 / 1) = 57, so the image is 114 by 57.
  EXPECT_NEAR(v.Zoom(), std::min(114 / 2.0, 74 / 1.0), 1e-9);  // outer size less two margins of 5
  const int right = v.ImageLeft() + v.DestWidth(), bottom = v.ImageTop() + v.DestHeight();
  EXPECT_EQ(PixelAt(b, right, v.ImageTop() + 6), Grey(94));
  EXPECT_EQ(PixelAt(b, right + 1, v.ImageTop() + 6), Grey(111));
  EXPECT_EQ(PixelAt(b, v.ImageLeft() + 6, bottom), Grey(94));
  // The shadow starts some rows below the image top: beside the top row the button-face background
  // shows.
  EXPECT_EQ(PixelAt(b, right, v.ImageTop()), ColourOf(clBtnFace));
  EXPECT_EQ(PixelAt(b, v.ImageLeft(), v.ImageTop()), PixelAt(*v.GetBitmap(), 0, 0));
}

// While locked, the scroll leaves the buffer byte for byte unchanged; the next paint after
// unlocking shows bitmap (50, 50) at buffer (0, 0) at 100 %. The second half draws a 75 %
// Bell-filtered view into a 100 by 100 bitmap, the client size, and expects the same bytes.
TEST(ViewPaint, LockedViewsDoNotRenderAndPaintToMatchesTheBuffer) {
  ViewHost h(104, 104);
  VOviroZuZadi& v = *h;
  FillPattern24(*v.GetBitmap(), 300, 300);
  Painted(v);
  TBitmap before;
  before.Assign(v.BackBuffer());
  v.LockUpdate();
  v.SetViewOrigin(50, 50);
  EXPECT_EQ(std::memcmp(before.Bits(), v.BackBuffer().ScanLine(0), before.ByteSize()), 0);
  EXPECT_EQ(v.UnlockUpdate(), 0);
  Painted(v);
  EXPECT_EQ(PixelAt(v.BackBuffer(), 0, 0), PixelAt(*v.GetBitmap(), 50, 50));
  // The general renderer into a foreign canvas draws what the buffer holds.
  v.SetZoom(75);
  v.SetZoomFilter(rfBell);
  v.SetDelayZoomFilter(false);
  Painted(v);
  TBitmap out;
  out.SetPixelFormat(pf24bit);
  out.SetSize(100, 100);
  v.PaintTo(out.Canvas());
  EXPECT_EQ(std::memcmp(out.Bits(), v.BackBuffer().ScanLine(0), out.ByteSize()), 0);
}

// (90, 70) lies past the 20 by 20 image in the 100 by 80 client, so it shows the clBtnFace
// background. The new button colour is RGB (12, 34, 56), stored in the buffer in blue, green, red
// order as (56, 34, 12).
TEST(ViewPaint, PaletteChangeRendersSystemColoursAnew) {
  ViewHost h(104, 84);
  VOviroZuZadi& v = *h;
  v.SetBackground(clBtnFace);
  FillPattern24(*v.GetBitmap(), 20, 20);
  Painted(v);
  const QPalette old = QApplication::palette();
  QPalette changed = old;
  changed.setColor(QPalette::Button, QColor(12, 34, 56));
  QApplication::setPalette(changed);
  QApplication::processEvents();
  v.Repaint();  // no Update: the palette change alone must make the buffer stale
  const Rgb now = PixelAt(v.BackBuffer(), 90, 70);
  QApplication::setPalette(old);
  EXPECT_EQ(now, (Rgb{56, 34, 12}));
}
