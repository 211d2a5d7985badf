// The grid's list, layout, selection, keys and playback.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "tests/view_thumbs/thumb_fixtures.h"
#include "view/multi_image_io.h"
#include "view/processing_component.h"

namespace {

// Appends n solid images coloured TestGifColor(1) to TestGifColor(n), so image i shows colour i +
// 1.
void AddImages(ROzozuZiVAror& g, int n, int w = 40, int h = 30) {
  for (int i = 0; i < n; ++i) {
    g.InsertImage(g.ImageCount());
    auto b = SolidPicture(w, h, TestGifColor(i + 1));
    g.SetImage(g.ImageCount() - 1, b.get());
  }
}

}  // namespace

TEST(ThumbGrid, ConstructorSettingsAndPublishedDefaults) {
  ROzozuZiVAror g;
  // A grid made without GridHost keeps its constructor values. The other tests rely on these, such
  // as 100 x 100 cells with 4-pixel borders giving a pitch of 104.
  EXPECT_EQ(g.Width(), 180);
  EXPECT_EQ(g.Height(), 90);
  EXPECT_EQ(g.SelectedImage(), -1);
  EXPECT_TRUE(g.PlayLoop());
  EXPECT_TRUE(g.FitAll());
  EXPECT_TRUE(g.KeepCopies());
  EXPECT_EQ(g.ThumbFilter(), rfFastLinear);
  EXPECT_EQ(g.ScrollBars(), ssNone);
  EXPECT_EQ(g.StoreType(), ietNormal);
  EXPECT_EQ(g.ThumbWidth(), 100);
  EXPECT_EQ(g.ThumbHeight(), 100);
  EXPECT_EQ(g.HorizBorder(), 4);
  EXPECT_EQ(g.VertBorder(), 4);
  EXPECT_EQ(g.BottomGap(), 0);
  EXPECT_EQ(g.UpperGap(), 0);
  EXPECT_TRUE(g.VisibleSelection());
  EXPECT_EQ(g.MouseInteract(), IEMM(mmiSelect));
  EXPECT_EQ(g.KeyInteract(), 1u << mkiMoveSelected);
  EXPECT_EQ(g.DisplayMode(), mdGrid);
  EXPECT_EQ(g.GridWidth(), 0);
  EXPECT_EQ(g.SelectionWidth(), 3);
  EXPECT_EQ(g.SelectionColor(), 255);
  EXPECT_FALSE(g.RemoveCorrupted());
  EXPECT_FALSE(g.DrawImageBackground());
  EXPECT_EQ(g.ImageCacheSize(), 10);
  EXPECT_EQ(g.TransitionEffect(), iettNone);
  EXPECT_EQ(g.TransitionDuration(), 1000);
  EXPECT_EQ(g.Style(), iemsACD);
  EXPECT_EQ(g.SelectionStyle(), iessAround);
  EXPECT_EQ(g.ThumbnailsBackground(), clBtnFace);
  EXPECT_FALSE(g.EnableMultiSelect());
  EXPECT_EQ(g.MultiSelectionOptions(), 0);
  EXPECT_EQ(g.ThumbnailsBorderWidth(), 0);
  EXPECT_EQ(g.ThumbnailsBorderColor(), clBtnFace);
  EXPECT_EQ(g.WallPaperStyle(), iewoNormal);
  EXPECT_EQ(g.ThreadPoolSize(), 5);
  EXPECT_EQ(g.Background(), clBtnFace);
  EXPECT_EQ(g.BorderStyle(), bsSingle);
  EXPECT_EQ(g.GetBitmap(), nullptr);
  EXPECT_FALSE(g.HasAlphaChannel());
  EXPECT_EQ(g.AlphaChannel(), nullptr);
}

TEST(ThumbGrid, NewImageRecordsStartEmpty) {
  GridHost h(300, 200);
  h->SetBackground(clWhite);
  h->InsertImage(0);
  // A fresh record has no ID (-1) and no delay, and takes its background and caption colours from
  // the grid background.
  EXPECT_EQ(h->ImageID(0), -1);
  EXPECT_EQ(h->ImageDelayTime(0), 0);
  EXPECT_EQ(h->ImageBackground(0), clWhite);
  ASSERT_NE(h->ImageTopText(0), nullptr);
  EXPECT_EQ(h->ImageInfoText(0)->Position, 1);
  EXPECT_EQ(h->ImageBottomText(0)->Background, clWhite);
  EXPECT_FALSE(h->HasPicture(0));
  // Appending past the end.
  h->InsertImage(99);
  // Index 99 lies beyond the single record, so the image lands at the end and the count becomes 2.
  EXPECT_EQ(h->ImageCount(), 2);
}

TEST(ThumbGrid, OneRowLayoutNeedsOnlyHorizontalScrolling) {
  GridHost h(300, 150);
  h->SetScrollBars(ssBoth);
  AddImages(*h.grid, 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(h->ImageRow(i), 0);
    EXPECT_EQ(h->ImageCol(i), i);
    // Grid width 0 puts all cells in one row; each cell is 100 wide plus a 4-pixel border, so
    // image i starts at 4 + 104·i.
    EXPECT_EQ(h->ImageX(i), 4 + i * 104);
    EXPECT_EQ(h->ImageY(i), 4);
  }
  // Six cells end at 4 + 6·104 = 628, wider than the 300-pixel client. The height 4 + 100 + 4 =
  // 108 fits within 150, so only the horizontal bar appears.
  EXPECT_EQ(h->ContentWidth(), 4 + 5 * 104 + 104);
  EXPECT_EQ(h->ContentHeight(), 108);
  EXPECT_TRUE(h->ScrollBarVisible(sbHorizontal));
  EXPECT_FALSE(h->ScrollBarVisible(sbVertical));
}

TEST(ThumbGrid, GridWidthChoosesTheColumns) {
  GridHost h(430, 300);
  AddImages(*h.grid, 10);
  // (430 - 4) div 104 = 4 columns.
  h->SetGridWidth(-1);
  EXPECT_EQ(h->Columns(), 4);
  EXPECT_EQ(h->ImageRow(5), 1);
  EXPECT_EQ(h->ImageCol(5), 1);
  EXPECT_EQ(h->ImageY(5), 4 + 104);
  // With a fixed width of 3, image 5 falls in row 1, column 2, and image 9 starts row 3.
  h->SetGridWidth(3);
  EXPECT_EQ(h->ImageRow(5), 1);
  EXPECT_EQ(h->ImageCol(5), 2);
  EXPECT_EQ(h->ImageRow(9), 3);
  // One at a time: every cell at the origin, no borders.
  h->SetDisplayMode(mdSingle);
  EXPECT_EQ(h->ImageX(9), 0);
  EXPECT_EQ(h->ImageY(9), 0);
}

TEST(ThumbGrid, ScrollBarsUseTheFactorAndClampTheOrigin) {
  GridHost h(300, 150);
  h->SetScrollBars(ssHorizontal);
  AddImages(*h.grid, 20);
  // Twenty cells give 4 + 20·104 = 2084 pixels of content; the origin can go no further right than
  // the content width minus the client width.
  const int max = h->ContentWidth() - h->ClientWidth();
  h->SetViewXY(100000, 50);
  EXPECT_EQ(h->ViewX(), max);
  EXPECT_EQ(h->ViewY(), 0);
  // The bar works in 65536 units and f is the number of pixels per unit. With a 300-pixel client,
  // max is 1784, f is 2083/65536 and the page is 9438 units. Since max / f is 56128, the position
  // is clamped to 65536 - 9438 = 56098.
  const double f = (h->ClientWidth() + max - 1) / 65536.0;
  // The bar keeps its thumb inside the range: position at most 65536 - page.
  const int page = static_cast<int>(h->ClientWidth() / f);
  EXPECT_EQ(h->ScrollPage(sbHorizontal), page);
  EXPECT_EQ(h->ScrollPos(sbHorizontal), std::min(static_cast<int>(max / f), 65536 - page));
  h->SetViewXY(-5, 0);
  EXPECT_EQ(h->ViewX(), 0);
  // Deleting images shrinks the content; the origin comes back inside and OnViewChange fires.
  h->SetViewXY(max, 0);
  int changes = 0;
  // Only notifications with code 0 are counted.
  h->OnViewChange = [&](void*, int c) { changes += c == 0; };
  // Two cells remain, 212 pixels of content in a 300-pixel client, so the origin has to return to
  // 0.
  for (int i = 0; i < 18; ++i) h->DeleteImage(h->ImageCount() - 1);
  EXPECT_EQ(h->ViewX(), std::max(0, h->ContentWidth() - h->ClientWidth()));
  EXPECT_GE(changes, 1);
}

TEST(ThumbGrid, DeletingKeepsTheSelectionOnItsImage) {
  GridHost h(300, 150);
  AddImages(*h.grid, 5);
  h->SelectImage(3);
  h->DeleteImage(1);
  EXPECT_EQ(h->SelectedImage(), 2);  // the same image, one lower
  h->DeleteImage(2);                 // the selected one: its successor takes the index
  EXPECT_EQ(h->SelectedImage(), 2);
  EXPECT_EQ(h->ImageCount(), 3);
  h->DeleteImage(2);  // the selected last image: the new last is selected
  EXPECT_EQ(h->SelectedImage(), 1);
  h->DeleteImage(0);
  h->DeleteImage(0);
  EXPECT_EQ(h->SelectedImage(), -1);
  h->DeleteImage(0);  // nothing there
  EXPECT_EQ(h->ImageCount(), 0);
}

TEST(ThumbGrid, SeekKeysMoveTheSelection) {
  GridHost h(430, 250);
  AddImages(*h.grid, 30);
  h->SetGridWidth(4);
  // page = 4 * (250 - 4) div 104 = 8
  struct Case {
    TIESeek kind;
    int from, to;
  } cases[] = {{iskLeft, 5, 4},      {iskRight, 5, 6},     {iskUp, 5, 1},       {iskUp, 2, 0},
               {iskDown, 5, 9},      {iskDown, 28, 29},    {iskFirst, 17, 0},   {iskLast, 3, 29},
               {iskPageDown, 5, 13}, {iskPageDown, 25, 29}, {iskPageUp, 13, 5}, {iskPageUp, 3, 0},
               {iskLeft, 0, 0},      {iskRight, 29, 29}};
  // Each case sets its own starting selection, so the cases are independent. Up and Down move by
  // the four columns, Page moves by 8, and both stop at the first or last image.
  for (const Case& c : cases) {
    h->SelectImage(c.from);
    h->Seek(c.kind);
    EXPECT_EQ(h->SelectedImage(), c.to) << "kind " << int(c.kind) << " from " << c.from;
  }
  // The selected cell is scrolled into view.
  h->SelectImage(0);
  h->Seek(iskLast);
  // Image 29 sits in row 7 at y = 4 + 7·104 = 732, far below the 250-pixel client, so Seek must
  // have scrolled for its whole cell to be in view.
  const int y = h->ImageY(29) - h->ViewY();
  EXPECT_GE(y, 0);
  EXPECT_LE(y + 100, h->ClientHeight());
  h->Seek(iskFirst);
  EXPECT_EQ(h->ViewY(), 0);
  // In one row Up and Down step by one.
  h->SetGridWidth(0);
  h->SelectImage(5);
  h->Seek(iskUp);
  EXPECT_EQ(h->SelectedImage(), 4);
  h->Seek(iskDown);
  EXPECT_EQ(h->SelectedImage(), 5);
}

TEST(ThumbGrid, KeysAndClicksSelect) {
  GridHost h(430, 250);
  AddImages(*h.grid, 8);
  std::vector<int> selected;
  h->OnImageSelect = [&](void*, int idx) { selected.push_back(idx); };
  QWidget* w = h->Widget();
  // x = 262 lies inside the third cell, which spans 212 to 311.
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(4 + 104 * 2 + 50, 50));
  EXPECT_EQ(h->SelectedImage(), 2);
  QTest::keyClick(w, Qt::Key_Right);
  EXPECT_EQ(h->SelectedImage(), 3);
  QTest::keyClick(w, Qt::Key_Home);
  EXPECT_EQ(h->SelectedImage(), 0);
  EXPECT_EQ(selected, (std::vector<int>{2, 3, 0}));
  // A click in the border between cells selects nothing.
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(104 + 2, 50));
  EXPECT_EQ(h->SelectedImage(), 0);
  // Cell 0 covers x 4 to 103 and cell 1 starts at 108, so x 106 is in the border and maps to no
  // image.
  EXPECT_EQ(h->ImageAtPos(104 + 2, 50), -1);
  EXPECT_EQ(h->ImageAtPos(4 + 104 + 10, 50), 1);
}

TEST(ThumbGrid, MultiSelectionWithShiftAndCtrl) {
  GridHost h(430, 250);
  AddImages(*h.grid, 12);
  h->SetGridWidth(4);
  h->SetEnableMultiSelect(true);
  QWidget* w = h->Widget();
  // Returns the centre of a cell in the four-column layout; index 6 gives (4 + 2·104 + 50, 4 + 104
  // + 50) = (262, 158).
  auto at = [](int index) { return QPoint(4 + (index % 4) * 104 + 50, 4 + (index / 4) * 104 + 50); };
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at(1));
  // Shift extends from the clicked anchor in list order, so selecting 1 to 6 runs across both
  // rows.
  QTest::mouseClick(w, Qt::LeftButton, Qt::ShiftModifier, at(6));
  std::vector<int> sel = h->MultiSelectedImages();
  std::sort(sel.begin(), sel.end());
  EXPECT_EQ(sel, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  // Ctrl toggles a single cell, taking 3 out of the selection.
  QTest::mouseClick(w, Qt::LeftButton, Qt::ControlModifier, at(3));
  EXPECT_FALSE(h->IsSelected(3));
  // A rectangle of cells with iemoRegion.
  h->SetMultiSelectionOptions(1u << iemoRegion);
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at(1));
  // In region mode, cells 1 (row 0, column 1) and 6 (row 1, column 2) bound a rectangle of columns
  // 1 and 2 in rows 0 and 1.
  QTest::mouseClick(w, Qt::LeftButton, Qt::ShiftModifier, at(6));
  sel = h->MultiSelectedImages();
  std::sort(sel.begin(), sel.end());
  EXPECT_EQ(sel, (std::vector<int>{1, 2, 5, 6}));
}

TEST(ThumbGrid, PlaybackStepsOnTheTimerAndRestores) {
  GridHost h(300, 150);
  AddImages(*h.grid, 3);
  h->SetImageDelayTime(0, 0);
  h->SetImageDelayTime(1, 70);
  h->SetImageDelayTime(2, 5);
  h->SelectImage(1);
  // Starting playback switches to single display, hides the selection and begins at frame 0;
  // stopping it restores the grid mode and the earlier selection.
  h->SetPlaying(true);
  EXPECT_TRUE(h->Playing());
  EXPECT_EQ(h->DisplayMode(), mdSingle);
  EXPECT_EQ(h->SelectedImage(), -1);
  EXPECT_EQ(h->PlayFrame(), 0);
  EXPECT_EQ(h->PlayTimer().Interval(), 10);  // a zero delay still waits the minimum
  h->PlayTimer().Fire();
  EXPECT_EQ(h->PlayFrame(), 1);
  // The interval follows the delay of the frame now shown: 70 for frame 1, then 10 for frame 2,
  // whose delay of 5 is raised to the minimum.
  EXPECT_EQ(h->PlayTimer().Interval(), 70);
  h->PlayTimer().Fire();
  EXPECT_EQ(h->PlayTimer().Interval(), 10);
  h->PlayTimer().Fire();  // looping
  // A fire on the last frame wraps to frame 0 while PlayLoop is on.
  EXPECT_EQ(h->PlayFrame(), 0);
  EXPECT_TRUE(h->Playing());
  // The painted cell is the current frame.
  auto painted = h.Paint();
  // Frame 0 was added with TestGifColor(1), and in single mode its cell sits at the origin.
  EXPECT_TRUE(SameColor(PixelOf(*painted, 50, 50), TestGifColor(1)));
  h->SetPlaying(false);
  EXPECT_EQ(h->DisplayMode(), mdGrid);
  EXPECT_EQ(h->SelectedImage(), 1);
  // Without looping, playback ends after the last frame.
  h->SetPlayLoop(false);
  h->SetPlaying(true);
  // Three fires step from frame 0 to 1, from 1 to 2, and then past the last frame, which ends
  // playback.
  for (int i = 0; i < 3; ++i) h->PlayTimer().Fire();
  EXPECT_FALSE(h->Playing());
  // Inserting stops playback.
  h->SetPlaying(true);
  h->InsertImage(0);
  EXPECT_FALSE(h->Playing());
}

TEST(ThumbGrid, PlaybackRunsOnTheRealTimer) {
  GridHost h(300, 150);
  AddImages(*h.grid, 4);
  h->SetPlaying(true);
  // Four frames of 10 ms each: the loop comes round many times over.
  int seen = 0;
  // Each image has delay 0 and so a 10 ms interval. qWait processes events, which lets the real
  // timer fire. The 1000-wait cap makes a stalled timer fail the test rather than hang it.
  for (int i = 0; i < 1000 && seen < 6; ++i) {
    const int before = h->PlayFrame();
    QTest::qWait(10);
    if (h->PlayFrame() != before) ++seen;
  }
  EXPECT_GE(seen, 6);
  h->SetPlaying(false);
}

TEST(ThumbGrid, ClearEmptiesEverything) {
  GridHost h(300, 150);
  AddImages(*h.grid, 4);
  h->SelectImage(2);
  h->Clear();
  EXPECT_EQ(h->ImageCount(), 0);
  EXPECT_EQ(h->SelectedImage(), -1);
  EXPECT_EQ(h->GetBitmap(), nullptr);
  AddImages(*h.grid, 1);
  EXPECT_TRUE(h->HasPicture(0));
}

TEST(ThumbGrid, GetBitmapFollowsTheSelectionAndTellsSubscribers) {
  GridHost h(300, 150);
  AddImages(*h.grid, 3, 20, 10);
  int notices = 0;
  // The callback receives the pointer passed as the second argument, here the counter.
  h->Subscribe([](void* d, TIEView*, bool) { ++*static_cast<int*>(d); }, &notices);
  h->SelectImage(2);
  EXPECT_GE(notices, 1);
  TBitmap* b = h->GetBitmap();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Width(), 20);
  // Image 2 was added with TestGifColor(3).
  EXPECT_TRUE(SameColor(PixelOf(*b, 5, 5), TestGifColor(3)));
  h->Deselect();
  EXPECT_EQ(h->GetBitmap(), nullptr);
}

TEST(ThumbGrid, MultiImageIOKeepsOneParametersRecordPerImage) {
  GridHost h(300, 150);
  AddImages(*h.grid, 2);
  DUvezoZuMIO& mio = h->MIO();
  EXPECT_EQ(mio.ParamsCount(), 2);
  mio.Params(1)->Width = 77;
  h->InsertImage(1);  // a copy of the record at its index
  ASSERT_EQ(mio.ParamsCount(), 3);
  EXPECT_EQ(mio.Params(1)->Width, 77);
  // The record moved from index 1 to index 2 has its TIFF and GIF indices renumbered to its new
  // position.
  EXPECT_EQ(mio.Params(2)->TiffPageIndex, 2);
  EXPECT_EQ(mio.Params(2)->GifImageIndex, 2);
  h->InsertImage(3);  // appended: a copy of the last
  // At that point the last record is the one moved to index 2, whose Width is 77, so the appended
  // copy has it too.
  EXPECT_EQ(mio.Params(3)->Width, 77);
  h->DeleteImage(0);
  EXPECT_EQ(mio.ParamsCount(), 3);
  // Deleting the first record renumbers the rest from 0, and indices outside the list give null.
  EXPECT_EQ(mio.Params(0)->TiffPageIndex, 0);
  EXPECT_EQ(mio.Params(3), nullptr);
  EXPECT_EQ(mio.Params(-1), nullptr);
  // Any other view is refused.
  DUvezoZuMIO other;
  other.SetAttachedMView(nullptr);
  EXPECT_EQ(other.AttachedMView(), nullptr);
}

TEST(ThumbGrid, AComponentOutlivingTheGridLetsGo) {
  DUvezoZuMIO mio;
  std::unique_ptr<DUvezoZuProc> proc;
  {
    GridHost h(200, 120);
    mio.SetAttachedMView(h.grid.get());
    EXPECT_EQ(mio.AttachedMView(), h.grid.get());
    EXPECT_EQ(h->Proc().AttachedView(), h.grid.get());
    proc = std::make_unique<DUvezoZuProc>(h.grid.get());
  }
  // Destroying the grid cleared the view pointers that both components held.
  EXPECT_EQ(mio.AttachedMView(), nullptr);
  EXPECT_EQ(proc->AttachedView(), nullptr);
  mio.LoadFromFile("x.gif");  // nothing happens without a view
  EXPECT_FALSE(mio.Aborting());
}

TEST(ThumbGrid, WheelAndDragScroll) {
  GridHost h(430, 230);
  h->SetGridWidth(-1);
  AddImages(*h.grid, 40);
  auto wheel = [&](int delta) {
    QWheelEvent ev(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(h->Widget(), &ev);
  };
  wheel(-120);  // toward the user: down one cell and its border
  // Forty images in four columns make ten rows; one notch of 120 moves the origin by one pitch of
  // 104.
  EXPECT_EQ(h->ViewY(), 104);
  wheel(-120);
  EXPECT_EQ(h->ViewY(), 208);
  wheel(120);
  EXPECT_EQ(h->ViewY(), 104);
  // With mmiScroll the content follows a drag.
  h->SetMouseInteract(IEMM(mmiScroll));
  QWidget* w = h->Widget();
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
  QTest::mouseMove(w, QPoint(200, 110));
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(200, 110));
  // Dragging the pointer 40 pixels up moves the origin down by 40, from 104 to 144.
  EXPECT_EQ(h->ViewY(), 144);
}
