// Selections of the image view: the record and shape rules, the operations, the mouse modes,
// moving and resizing, the magic wand, zooming to a selection, and what is drawn.
#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <climits>

#include "image/ie_mask.h"
#include "view/view_magic_wand.h"
#include "view/view_selection.h"
#include "view/view_selection_draw.h"
#include "view_fixture.h"

namespace {

constexpr int kFrame = 2;  // the sunken edge

void Mouse(VOviroZuZadi& v, QEvent::Type type, int x, int y, Qt::MouseButtons held = Qt::NoButton,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
  const QPointF local(x + kFrame, y + kFrame);
  const QPointF global = v.Widget()->mapToGlobal(local);
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) held |= Qt::LeftButton;
  if (type == QEvent::MouseButtonRelease) held &= ~Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent e(type, local, global, button, held, mods);
  QApplication::sendEvent(v.Widget(), &e);
}

// Press at a, moves through the others with the button held, release at the last.
void Drag(VOviroZuZadi& v, std::initializer_list<TPoint> path, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  const TPoint* p = path.begin();
  Mouse(v, QEvent::MouseButtonPress, p->X, p->Y, Qt::NoButton, mods);
  for (const TPoint* q = p + 1; q != path.end(); ++q) Mouse(v, QEvent::MouseMove, q->X, q->Y, Qt::LeftButton, mods);
  const TPoint last = *(path.end() - 1);
  Mouse(v, QEvent::MouseButtonRelease, last.X, last.Y, Qt::NoButton, mods);
}

void Click(VOviroZuZadi& v, int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  Mouse(v, QEvent::MouseButtonPress, x, y, Qt::NoButton, mods);
  Mouse(v, QEvent::MouseButtonRelease, x, y, Qt::NoButton, mods);
}

void DoubleClick(VOviroZuZadi& v, int x, int y) {
  Click(v, x, y);
  Mouse(v, QEvent::MouseButtonDblClick, x, y);
  Mouse(v, QEvent::MouseButtonRelease, x, y);
}

std::vector<TPoint> PointsOf(const TIESelectionRecord& r) {
  return std::vector<TPoint>(r.Points(), r.Points() + r.Count());
}

bool Same(const std::vector<TPoint>& a, const std::vector<TPoint>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].X != b[i].X || a[i].Y != b[i].Y) return false;
  return true;
}

std::vector<TPoint> RectPoints(int l, int t, int r, int b) { return {{l, t}, {r, t}, {r, b}, {l, b}}; }

// Which mask pixels are set, as a count and whether exactly the rectangle l..r-1, t..b-1 is.
bool MaskIsRect(const TIEMask& m, int l, int t, int r, int b) {
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x)
      if (m.IsPointInside(x, y) != (x >= l && x < r && y >= t && y < b)) return false;
  return true;
}

int MaskCount(const TIEMask& m) {
  int n = 0;
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x) n += m.IsPointInside(x, y) ? 1 : 0;
  return n;
}

// A view of 200 by 200 client pixels showing a 100 by 80 picture at 100 percent.
struct SelView : ViewHost {
  SelView(int w = 100, int h = 80) : ViewHost(204, 204) {
    FillPattern24(*view->GetBitmap(), w, h);
    view->Update();
  }
};

// What the window shows at client pixel (x, y).
Rgb Shown(const QImage& img, int x, int y) {
  const QRgb c = img.pixel(x + kFrame, y + kFrame);
  return Rgb{qBlue(c), qGreen(c), qRed(c)};
}

QImage Grab(VOviroZuZadi& v) { return v.Widget()->grab().toImage(); }

}  // namespace

// ---- the record and the shape rules

TEST(SelectionModel, PointsGrowInBlocksAndSeparatorsSplitPolygons) {
  TIESelectionRecord r;
  EXPECT_EQ(r.Capacity(), 0);
  for (int i = 0; i < 64; ++i) r.AddPoint(i, 2 * i);
  EXPECT_EQ(r.Capacity(), 64);
  r.AddSeparator();
  EXPECT_EQ(r.Capacity(), 128);
  EXPECT_TRUE(r.IsSeparator(64));
  EXPECT_EQ(r.Point(64).X, 0xFFFFF);
  EXPECT_EQ(r.Point(64).Y, 0xFFFFF);
  EXPECT_EQ(r.LastPolygonStart(), 65);
  r.AddPoint(200, 1);
  EXPECT_EQ(r.LastPolygonStart(), 65);
  // The separator does not count for the box.
  EXPECT_EQ(r.Box(), (TRect{0, 0, 200, 126}));
  r.Truncate(64);
  EXPECT_EQ(r.Box(), (TRect{0, 0, 63, 126}));
  r.Offset(-10, 1000, 50, 130);
  EXPECT_EQ(r.Point(0).X, 0);  // clamped at 0
  EXPECT_EQ(r.Point(63).X, 50);
  EXPECT_EQ(r.Point(5).Y, 130);
  EXPECT_FALSE(r.AsRectangle());
}

TEST(SelectionModel, RectangleRules) {
  struct Case {
    int x1, y1, x2, y2;
    bool square;
    TRect expected;
  } cases[] = {
      {50, 40, 10, 10, false, {10, 10, 51, 41}},  // ordered, exclusive right and bottom
      {-5, -7, 500, 500, false, {0, 0, 100, 80}},  // clamped into 0..W-1, 0..H-1 first
      {10, 10, 30, 12, true, {10, 10, 31, 31}},    // y2 = y1 + (x2 - x1)
      {30, 40, 20, 12, true, {20, 30, 31, 41}},    // the square follows the x direction
      {90, 5, 99, 5, false, {90, 5, 100, 6}},      // equal rows are refused by the caller only
  };
  for (const Case& c : cases) {
    const auto r = IESelectionRectangle(c.x1, c.y1, c.x2, c.y2, c.square, 100, 80);
    ASSERT_TRUE(r) << c.x1;
    EXPECT_EQ(*r, c.expected) << c.x1 << "," << c.y1;
  }
  EXPECT_FALSE(IESelectionRectangle(1, 1, 5, 5, false, 0, 80));
}

TEST(SelectionModel, EllipsePointCountAndPlacement) {
  EXPECT_EQ(IEEllipsePoints(50, 50, 2, 5, 100, 100).size(), 3u);
  EXPECT_EQ(IEEllipsePoints(50, 50, 50000000, 60000000, 100, 100).size(), 65536u);  // bounded
  const auto pts = IEEllipsePoints(50, 40, 20, 10, 100, 100);
  ASSERT_EQ(pts.size(), 15u);  // Trunc(10 * 2 pi) div 4
  EXPECT_EQ(pts[0].X, 70);
  EXPECT_EQ(pts[0].Y, 40);
  // Clamped into 0..W and 0..H.
  for (const TPoint& p : IEEllipsePoints(5, 5, 30, 30, 20, 20)) {
    EXPECT_GE(p.X, 0);
    EXPECT_LE(p.X, 20);
    EXPECT_GE(p.Y, 0);
    EXPECT_LE(p.Y, 20);
  }
}

TEST(SelectionModel, SnappingOfPolygonPoints) {
  struct Case {
    int x, y, ex, ey;
  } cases[] = {
      {105, 160, 100, 160},  // dx 5, dy 60: vertical
      {160, 95, 160, 100},   // horizontal
      {130, 120, 120, 120},  // dx 30, dy 20: diagonal, x moves
      {90, 70, 90, 90},      // dx 10, dy 30: diagonal, y moves (dx + 30 is not below dy)
      {70, 90, 90, 90},      // dx 30, dy 10: x moves
  };
  for (const Case& c : cases) {
    const TPoint p = IESnapPoint(c.x, c.y, 100, 100);
    EXPECT_EQ(p.X, c.ex) << c.x << "," << c.y;
    EXPECT_EQ(p.Y, c.ey) << c.x << "," << c.y;
  }
}

TEST(SelectionModel, GripNumbersAndResizing) {
  const TRect r{20, 20, 60, 50};
  struct Hit {
    int x, y, grip;
  } hits[] = {{20, 20, 0}, {65, 15, 1}, {55, 55, 2}, {16, 54, 3}, {21, 35, 4}, {58, 30, 5},
              {40, 22, 6}, {40, 48, 7}, {40, 35, -1}, {66, 20, -1}, {40, 53, -1}};
  for (const Hit& h : hits) EXPECT_EQ(IEGripAt(r, h.x, h.y, 5), h.grip) << h.x << "," << h.y;

  int grip = 2;
  EXPECT_EQ(IEResizeByGrip(r, grip, 80, 70, 100, 80, false, r), (TRect{20, 20, 80, 70}));
  EXPECT_EQ(grip, 2);
  grip = 0;  // past the right side: the top-left grip becomes the top-right one
  EXPECT_EQ(IEResizeByGrip(r, grip, 90, 30, 100, 80, false, r), (TRect{60, 30, 90, 50}));
  EXPECT_EQ(grip, 1);
  grip = 6;  // the top side past the bottom
  EXPECT_EQ(IEResizeByGrip(r, grip, 0, 70, 100, 80, false, r), (TRect{20, 50, 60, 70}));
  EXPECT_EQ(grip, 7);
  grip = 5;  // clamped into the bitmap
  EXPECT_EQ(IEResizeByGrip(r, grip, 500, 0, 100, 80, false, r), (TRect{20, 20, 100, 50}));
  grip = 2;  // proportions 40 : 30 kept
  const TRect k = IEResizeByGrip(r, grip, 100, 70, 200, 200, true, r);
  EXPECT_EQ(k.Width(), 80);
  EXPECT_EQ(k.Height(), 60);
}

// ---- operations

TEST(Selection, DefaultsOfTheProperties) {
  SelView h;
  VOviroZuZadi& v = *h;
  EXPECT_EQ(v.SelectionOptions(), IESO(iesoAnimated) | IESO(iesoSizeable) | IESO(iesoMoveable));
  EXPECT_EQ(v.SelectionBase(), iesbClientArea);
  EXPECT_EQ(v.GripSize(), 5);
  EXPECT_EQ(v.GripPenColor(), 0u);
  EXPECT_EQ(v.GripBrushColor(), 0xFFFFFFu);
  EXPECT_EQ(v.GripBrushStyle(), bsSolid);
  EXPECT_TRUE(v.ExtraGrips());
  EXPECT_EQ(v.SelectionColor1(), 0u);
  EXPECT_EQ(v.SelectionColor2(), 0xFFFFFFu);
  EXPECT_EQ(v.MagicWandTolerance(), 15);
  EXPECT_EQ(v.MagicWandMode(), 0);
  EXPECT_FALSE(v.MagicWandDilate());
  EXPECT_FALSE(v.ForceConstraint());
  EXPECT_FALSE(v.Selected());
  EXPECT_TRUE(v.MainSelection().animated);
  EXPECT_TRUE(v.MainSelection().sizeable);
  v.SetSelectionOptions(IESO(iesoMoveable));
  EXPECT_FALSE(v.MainSelection().animated);
  EXPECT_FALSE(v.MainSelection().sizeable);
}

TEST(Selection, SelectRectMakesTheMaskWithExclusiveEdges) {
  SelView h;
  VOviroZuZadi& v = *h;
  v.SelectRect(50, 40, 10, 10);
  EXPECT_TRUE(Same(PointsOf(v.MainSelection()), RectPoints(10, 10, 51, 41)));
  EXPECT_TRUE(v.Selected());
  EXPECT_TRUE(MaskIsRect(v.SelectionMask(), 10, 10, 51, 41));
  EXPECT_EQ(v.SelectionBox(), (TRect{10, 10, 50, 40}));
  // Clamped into the bitmap; replace drops the first rectangle.
  v.SelectRect(-20, 70, 300, 300);
  EXPECT_TRUE(Same(PointsOf(v.MainSelection()), RectPoints(0, 70, 100, 80)));
  EXPECT_TRUE(MaskIsRect(v.SelectionMask(), 0, 70, 100, 80));
  // Zero width or height: nothing changes.
  v.SelectRect(5, 5, 5, 50);
  v.SelectRect(5, 5, 50, 5);
  EXPECT_TRUE(MaskIsRect(v.SelectionMask(), 0, 70, 100, 80));
  // Add: a separator, then the second polygon; the mask keeps both.
  v.SelectRect(0, 0, 9, 9, iespAdd);
  const TIESelectionRecord& s = v.MainSelection();
  ASSERT_EQ(s.Count(), 9);
  EXPECT_TRUE(s.IsSeparator(4));
  EXPECT_EQ(MaskCount(v.SelectionMask()), 100 * 10 + 10 * 10);
  // Client coordinates follow the zoom.
  v.SetZoom(200);
  v.SelectRect(0, 0, 20, 10);
  EXPECT_TRUE(Same(PointsOf(s), RectPoints(0, 0, 11, 6)));
  v.SetSelectionBase(iesbBitmap);
  v.SelectRect(0, 0, 20, 10);
  EXPECT_TRUE(Same(PointsOf(s), RectPoints(0, 0, 21, 11)));
}

TEST(Selection, ForceConstraintMakesSquares) {
  SelView h;
  VOviroZuZadi& v = *h;
  v.SetForceConstraint(true);
  v.SelectRect(10, 10, 30, 60);
  EXPECT_TRUE(Same(PointsOf(v.MainSelection()), RectPoints(10, 10, 31, 31)));
}

TEST(Selection, PointsEndSelectAndDeselect) {
  SelView h;
  VOviroZuZadi& v = *h;
  v.SetSelectionBase(iesbBitmap);
  v.AddSelectionPoint(10, 10);
  v.AddSelectionPoint(500, 10);  // clamped to the width (exclusive edge)
  EXPECT_EQ(v.MainSelection().Point(1).X, 100);
  EXPECT_TRUE(v.SelectionMask().IsEmpty());  // two points make no mask yet
  v.AddSelectionPoint(100, 30);
  v.AddSelectionPoint(10, 30);
  EXPECT_TRUE(MaskIsRect(v.SelectionMask(), 10, 10, 100, 30));
  v.EndSelect();
  EXPECT_TRUE(v.Selected());
  v.Deselect();
  EXPECT_FALSE(v.Selected());
  EXPECT_EQ(v.MainSelection().Count(), 0);
  EXPECT_FALSE(v.MainSelection().visible);
  EXPECT_TRUE(v.SelectionMask().IsEmpty());
  // Three points on one line enclose nothing: EndSelect removes them.
  for (int x : {10, 20, 30}) v.AddSelectionPoint(x, 10);
  v.EndSelect();
  EXPECT_FALSE(v.Selected());
  EXPECT_EQ(v.MainSelection().Count(), 0);
}

TEST(Selection, ANewPictureSizeDropsTheSelection) {
  SelView h;
  VOviroZuZadi& v = *h;
  v.SelectRect(10, 10, 30, 30);
  v.GetBitmap()->SetSize(60, 60);
  v.Update();
  EXPECT_FALSE(v.Selected());
  EXPECT_EQ(v.MainSelection().Count(), 0);
  EXPECT_EQ(v.SelectionMask().Width(), 60);
}

TEST(Selection, MoveStopsAtTheBorderOrCuts) {
  struct Case {
    bool cut;
    int dx, dy;
    int expectLeft;  // left column of the moved mask, -1 none
    int expectCount;
  } cases[] = {
      {false, 5, 0, 80, 20 * 10},   // already at the right border: no move
      {true, 5, 0, 85, 15 * 10},    // five columns cut off
      {false, -200, 0, 0, 20 * 10},  // stops at the left border
      {true, 50, 0, -1, 0},          // everything leaves: the selection is gone
  };
  for (const Case& c : cases) {
    SelView h;
    VOviroZuZadi& v = *h;
    v.SetSelectionBase(iesbBitmap);
    v.SetSelectionOptions(IESO(iesoMoveable) | (c.cut ? IESO(iesoCutBorders) : 0));
    v.SelectRect(80, 30, 99, 39);
    v.MoveSelection(c.dx, c.dy);
    EXPECT_EQ(MaskCount(v.SelectionMask()), c.expectCount) << c.dx << " cut " << c.cut;
    if (c.expectLeft < 0) {
      EXPECT_FALSE(v.Selected());
      continue;
    }
    EXPECT_EQ(v.SelectionMask().X1(), c.expectLeft);
    EXPECT_EQ(v.MainSelection().Point(0).X, c.expectLeft);
    EXPECT_LE(v.MainSelection().Point(1).X, 100);
  }
}

// ---- the mouse

TEST(SelectionMouse, RectangleDragEventsAndBox) {
  SelView h;
  VOviroZuZadi& v = *h;
  v.SetMouseInteract(IEMI(miSelect));
  int changing = 0, change = 0;
  v.OnSelectionChanging = [&](void* s) {
    EXPECT_EQ(s, &v);
    ++changing;
  };
  v.OnSelectionChange = [&](void* s) {
    EXPECT_EQ(s, &v);
    EXPECT_TRUE(v.Selected());  // after the view's own work
    ++change;
  };
  Mouse(v, QEvent::MouseButtonPress, 50, 40);
  Mouse(v, QEvent::MouseMove, 30, 20, Qt::LeftButton);
  Mouse(v, QEvent::MouseMove, 10, 10, Qt::LeftButton);
  EXPECT_EQ(v.SelectionBox(), (TRect{10, 10, 51, 41}));  // the points while dragging
  EXPECT_TRUE(v.SelectionMask().IsEmpty());              // the mask comes at the release
  Mouse(v, QEvent::MouseButtonRelease, 10, 10);
  EXPECT_TRUE(Same(PointsOf(v.MainSelection()), RectPoints(10, 10, 51, 41)));
  EXPECT_EQ(v.SelectionBox(), (TRect{10, 10, 50, 40}));  // the mask's afterwards
  EXPECT_EQ(changing, 2);
  EXPECT_EQ(change, 1);
  // A drag of zero width selects nothing new; a click deselects.
  v.OnSelectionChange = nullptr;
  Drag(v, {{70, 60}, {70, 70}});
  EXPECT_TRUE(MaskIsRect(v.SelectionMask(), 0, 0, 0, 0));
  EXPECT_FALSE(v.Selected());
  v.SelectRect(10, 10, 20, 20);
  Click(v, 70, 70);
  EXPECT_FALSE(v.Selected());
}

TEST(SelectionMouse, AltMakesSquaresAndShiftAddsAPolygon) {
  SelView h;
  VOviroZuZadi& v = *h;
  v.SetMouseInteract(IEMI(miSelect));
  Drag(v, {{10, 10}, {20, 40}, {30, 60}}, Qt::AltModifier);
  EXPECT_TRUE(Same(PointsOf(v.MainSelection()), RectPoints(10, 10, 31, 31)));
  Drag(v, {{60, 50}, {70, 60}, {80, 70}}, Qt::ShiftModifier);
  std::vector<TPoint> both = RectPoints(10, 10, 31, 31);
  both.push_back({0xFFFFF, 0xFFFFF});
  for (const TPoint& p : RectPoints(60, 50, 81, 71)) both.push_back(p);
  EXPECT_TRUE(Same(PointsOf(v.MainSelection()), both));  // intermediate rectangles replaced
  EXPECT_EQ(MaskCount(v.SelectionMask()), 21 * 21 + 21 * 21);
  // Without Shift a new drag replaces everything.
  Drag(v, {{90, 5}, {95, 8}});
  EXPECT_TRUE(MaskIsRect(v.SelectionMask(), 90, 5, 96, 9));
}

TEST(SelectionMouse, EllipseAroundThePressPoint) {
  SelView h;
  VOviroZuZadi& v = *h;
  v.SetMouseInteract(IEMI(miSelectCircle));
  Drag(v, {{50, 40}, {60, 45}, {70, 50}});
  const TIESelectionRecord& s = v.MainSelection();
  ASSERT_EQ(s.Count(), 15);
  EXPECT_EQ(s.Point(0).X, 70);
  EXPECT_EQ(s.Point(0).Y, 40);
  EXPECT_TRUE(v.SelectionMask().IsPointInside(50, 40));
  EXPECT_TRUE(v.SelectionMask().IsPointInside(66, 40));
  EXPECT_FALSE(v.SelectionMask().IsPointInside(50, 52));
  EXPECT_FALSE(v.SelectionMask().IsPointInside(71, 40));
  // Constrained: a circle with the larger distance.
  Drag(v, {{20, 40}, {24, 60}}, Qt::AltModifier);
  EXPECT_EQ(s.Count(), 31);
  EXPECT_EQ(s.Point(0).X, 40);
  EXPECT_EQ(s.Box().Top, 20);
}

TEST(SelectionMouse, PolygonByClicksEndsWithADoubleClick) {
  SelView h;
  VOviroZuZadi& v = *h;
  v.SetMouseInteract(IEMI(miSelectPolygon));
  int change = 0;
  v.OnSelectionChange = [&](void*) { ++change; };
  Click(v, 10, 10);
  Click(v, 60, 10);
  Click(v, 60, 50);
  EXPECT_EQ(change, 0);
  // Drawn open while in progress: dashes along the edges, none on the closing one.
  const QImage img = Grab(v);
  EXPECT_EQ(Shown(img, 35, 10), Grey(0));  // pixel 25 of the dashes: colour 1
  EXPECT_EQ(Shown(img, 38, 10), Grey(255));
  EXPECT_EQ(Shown(img, 35, 30), PixelAt(*v.GetBitmap(), 35, 30));
  DoubleClick(v, 10, 50);
  EXPECT_EQ(change, 1);
  EXPECT_TRUE(Same(PointsOf(v.MainSelection()), RectPoints(10, 10, 60, 50)));
  EXPECT_TRUE(MaskIsRect(v.SelectionMask(), 10, 10, 60, 50));
  // The next polygon replaces it; with Alt its points snap to the first one's lines.
  Click(v, 20, 20);
  EXPECT_EQ(v.MainSelection().Count(), 1);
  Click(v, 70, 25, Qt::AltModifier);
  Click(v, 75, 60, Qt::AltModifier);
  EXPECT_EQ(v.MainSelection().Point(1).Y, 20);  // horizontal
  EXPECT_EQ(v.MainSelection().Point(2).X, 70);  // vertical
  // Changing the mode closes the polygon.
  v.SetMouseInteract(IEMI(miSelect));
  EXPECT_EQ(change, 2);
  EXPECT_TRUE(v.Selected());
  EXPECT_TRUE(v.SelectionMask().IsPointInside(60, 22));
  EXPECT_FALSE(v.SelectionMask().IsPointInside(30, 40));
}

TEST(SelectionMouse, RubberBandIsDrawnInverted) {
  SelView h(200, 200);
  VOviroZuZadi& v = *h;
  TBitmap& b = *v.GetBitmap();
  for (int y = 0; y < 200; ++y) std::fill(b.ScanLine(y), b.ScanLine(y) + 600, 255);
  v.Update();
  v.SetMouseInteract(IEMI(miSelectPolygon));
  Click(v, 120, 100);
  Mouse(v, QEvent::MouseMove, 180, 100);
  const QImage img = Grab(v);
  EXPECT_EQ(Shown(img, 150, 100), Grey(0));
  EXPECT_EQ(Shown(img, 179, 100), Grey(0));
  EXPECT_EQ(Shown(img, 150, 101), Grey(255));
  EXPECT_EQ(Shown(img, 185, 100), Grey(255));
  EXPECT_EQ(Shown(img, 119, 100), Grey(255));
}

TEST(SelectionMouse, LassoFollowsTheDragAndEndsAtTheRelease) {
  SelView h;
  VOviroZuZadi& v = *h;
  v.SetMouseInteract(IEMI(miSelectLasso));
  Drag(v, {{10, 10}, {40, 10}, {40, 30}, {10, 30}});
  EXPECT_TRUE(Same(PointsOf(v.MainSelection()), RectPoints(10, 10, 40, 30)));
  EXPECT_TRUE(MaskIsRect(v.SelectionMask(), 10, 10, 40, 30));
  // Shift adds a second lasso; a click without a drag deselects.
  Drag(v, {{60, 50}, {80, 50}, {80, 60}, {60, 60}}, Qt::ShiftModifier);
  EXPECT_EQ(MaskCount(v.SelectionMask()), 30 * 20 + 20 * 10);
  Click(v, 5, 5);
  EXPECT_FALSE(v.Selected());
}

TEST(SelectionMouse, DraggingInsideMovesTheSelection) {
  SelView h;
  VOviroZuZadi& v = *h;
  v.SetMouseInteract(IEMI(miSelect));
  v.SelectRect(20, 20, 39, 29);
  Mouse(v, QEvent::MouseMove, 30, 25);
  EXPECT_EQ(static_cast<TCustomControl&>(v).Cursor(), crMove);
  int inSel = 0;
  v.OnMouseInSel = [&](void*) { ++inSel; };
  Drag(v, {{30, 25}, {35, 27}, {40, 30}});
  EXPECT_TRUE(MaskIsRect(v.SelectionMask(), 30, 25, 50, 35));
  EXPECT_TRUE(Same(PointsOf(v.MainSelection()), RectPoints(30, 25, 50, 35)));
  EXPECT_EQ(inSel, 2);
  Mouse(v, QEvent::MouseMove, 90, 70);
  EXPECT_EQ(static_cast<TCustomControl&>(v).Cursor(), crCross3);
  // The Shift variant of the cursor survives moves outside the selection.
  QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  QApplication::sendEvent(v.Widget(), &shiftDown);
  Mouse(v, QEvent::MouseMove, 91, 71, Qt::NoButton, Qt::ShiftModifier);
  EXPECT_EQ(static_cast<TCustomControl&>(v).Cursor(), crCross3Plus);
  // Without iesoMoveable a drag inside starts a new rectangle.
  v.SetSelectionOptions(0);
  Drag(v, {{40, 30}, {45, 35}});
  EXPECT_TRUE(MaskIsRect(v.SelectionMask(), 40, 30, 46, 36));
}

TEST(SelectionMouse, ResizingByGrips) {
  SelView h;
  VOviroZuZadi& v = *h;
  v.SetMouseInteract(IEMI(miSelect));
  v.SelectRect(20, 20, 59, 49);  // points 20..60, 20..50
  std::vector<int> grips;
  v.OnMouseInResizingGrip = [&](void*, int g) { grips.push_back(g); };
  for (const TPoint& p : {TPoint{61, 51}, TPoint{20, 35}, TPoint{40, 50}, TPoint{40, 35}}) Mouse(v, QEvent::MouseMove, p.X, p.Y);
  EXPECT_EQ(grips, (std::vector<int>{2, 4, 7, -1}));
  Mouse(v, QEvent::MouseMove, 60, 20);
  EXPECT_EQ(static_cast<TCustomControl&>(v).Cursor(), crMove1);
  Drag(v, {{60, 50}, {70, 60}, {80, 70}});
  EXPECT_TRUE(MaskIsRect(v.SelectionMask(), 20, 20, 80, 70));
  // The left side dragged past the right one flips the rectangle.
  Drag(v, {{20, 40}, {90, 40}});
  EXPECT_TRUE(Same(PointsOf(v.MainSelection()), RectPoints(80, 20, 90, 70)));
  // Alt keeps the proportions of the start.
  v.SelectRect(10, 10, 49, 29);  // 40 by 20
  Drag(v, {{50, 30}, {70, 40}}, Qt::AltModifier);
  const TRect r = *v.MainSelection().AsRectangle();
  EXPECT_EQ(r.Width(), 60);
  EXPECT_EQ(r.Height(), 30);
  // Grips belong to one rectangle only.
  v.SelectRect(70, 60, 79, 69, iespAdd);
  grips.clear();
  Mouse(v, QEvent::MouseMove, 10, 10);
  EXPECT_EQ(grips, (std::vector<int>{-1}));
}

TEST(SelectionMouse, HoverEventsAndChangingEventsOfMovesAndGrips) {
  SelView h;
  VOviroZuZadi& v = *h;
  v.SetMouseInteract(IEMI(miZoom));
  v.SelectRect(20, 20, 59, 49);
  int grips = 0, inSel = 0, changing = 0, change = 0;
  v.OnMouseInResizingGrip = [&](void*, int) { ++grips; };
  v.OnMouseInSel = [&](void* s) {
    EXPECT_EQ(s, &v);
    ++inSel;
  };
  v.OnSelectionChanging = [&](void*) { ++changing; };
  v.OnSelectionChange = [&](void*) { ++change; };
  Mouse(v, QEvent::MouseMove, 20, 20);  // a grip, but not a selection mode
  Mouse(v, QEvent::MouseMove, 30, 30);
  Mouse(v, QEvent::MouseMove, 60, 30);  // outside the mask (exclusive edge)
  EXPECT_EQ(grips, 0);
  EXPECT_EQ(inSel, 2);
  v.SetMouseInteract(IEMI(miSelect));
  Drag(v, {{60, 50}, {65, 55}, {70, 60}});  // resize
  Drag(v, {{30, 30}, {31, 31}, {32, 32}});  // move
  EXPECT_EQ(changing, 4);
  EXPECT_EQ(change, 2);
  EXPECT_TRUE(MaskIsRect(v.SelectionMask(), 22, 22, 72, 62));
}

TEST(SelectionMouse, AutoScrollOutsideTheImageArea) {
  SelView h(300, 300);
  VOviroZuZadi& v = *h;
  v.SetMouseInteract(IEMI(miSelect));
  Mouse(v, QEvent::MouseButtonPress, 50, 50);
  Mouse(v, QEvent::MouseMove, 210, 100, Qt::LeftButton);  // 10 beyond the right edge
  EXPECT_EQ(v.ViewOriginX(), 10);
  EXPECT_EQ(v.ViewOriginY(), 0);
  EXPECT_EQ(v.MainSelection().Box(), (TRect{50, 50, 221, 101}));  // the press point stays put
  v.Timer().Fire();  // held there: one more step
  EXPECT_EQ(v.ViewOriginX(), 20);
  EXPECT_EQ(v.MainSelection().Box(), (TRect{50, 50, 231, 101}));
  EXPECT_EQ(v.MainSelection().phase, 0);
  Mouse(v, QEvent::MouseMove, 100, 100, Qt::LeftButton);
  v.Timer().Fire();
  EXPECT_EQ(v.ViewOriginX(), 20);
  Mouse(v, QEvent::MouseMove, -5, 100, Qt::LeftButton);  // beyond the left edge
  EXPECT_EQ(v.ViewOriginX(), 15);
  Mouse(v, QEvent::MouseButtonRelease, 100, 100);
  EXPECT_TRUE(MaskIsRect(v.SelectionMask(), 50, 50, 116, 101));
  v.Timer().Fire();
  EXPECT_EQ(v.ViewOriginX(), 15);
}

// ---- the magic wand

namespace {

// A 40 by 30 picture: grey 100 everywhere, a 10 by 8 block of (100, 100, 115) at (5, 5) with a
// 2 by 2 hole of grey 200 at (8, 8), and a separate block of the same colour at (30, 20).
void WandPicture(TBitmap& b) {
  b.SetPixelFormat(pf24bit);
  b.SetSize(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      uint8_t* p = b.ScanLine(y) + 3 * x;
      const bool block = (x >= 5 && x < 15 && y >= 5 && y < 13) || (x >= 30 && x < 34 && y >= 20 && y < 23);
      const bool hole = x >= 8 && x < 10 && y >= 8 && y < 10;
      p[0] = p[1] = p[2] = hole ? 200 : 100;
      if (block && !hole) p[2] = 115;
    }
}

}  // namespace

TEST(SelectionWand, ModesToleranceAndDilation) {
  struct Case {
    int mode;
    int tolerance;
    bool dilate;
    int count;  // selected pixels after a click on the block
  } cases[] = {
      {0, 0, false, 80},         // contour: the block with its hole filled
      {1, 0, false, 80 - 4},     // flood fill: the hole stays out
      {2, 0, false, 80 - 4 + 12},  // global: the other block too
      {1, 15, false, 40 * 30 - 4},  // 115 is within 15 of 100: all but the hole
      {1, 14, false, 80 - 4},
      {0, 0, true, 12 * 10},     // grown by one pixel, hole gone
      {1, 0, true, 12 * 10},
  };
  for (const Case& c : cases) {
    SelView h;
    VOviroZuZadi& v = *h;
    WandPicture(*v.GetBitmap());
    v.Update();
    v.SetSelectionBase(iesbBitmap);
    v.SetMagicWandMode(c.mode);
    v.SetMagicWandTolerance(c.tolerance);
    v.SetMagicWandDilate(c.dilate);
    v.MagicWand(6, 6, false);
    EXPECT_EQ(MaskCount(v.SelectionMask()), c.count) << c.mode << " " << c.tolerance << " " << c.dilate;
    EXPECT_TRUE(v.Selected());
  }
}

TEST(SelectionWand, ContourPolygonAndAdding) {
  SelView h;
  VOviroZuZadi& v = *h;
  WandPicture(*v.GetBitmap());
  v.Update();
  v.SetSelectionBase(iesbBitmap);
  v.SetMagicWandTolerance(0);
  v.MagicWand(6, 6, false);
  EXPECT_TRUE(Same(PointsOf(v.MainSelection()), RectPoints(5, 5, 15, 13)));
  v.MagicWand(31, 21, true);
  EXPECT_EQ(v.MainSelection().Count(), 9);
  EXPECT_EQ(MaskCount(v.SelectionMask()), 80 + 12);
  // Outside the bitmap, or on a 1-bit picture, nothing happens.
  v.MagicWand(40, 5, false);
  EXPECT_EQ(MaskCount(v.SelectionMask()), 80 + 12);
  v.GetBitmap()->SetPixelFormat(pf1bit);
  v.MagicWand(6, 6, false);
  EXPECT_EQ(MaskCount(v.SelectionMask()), 80 + 12);
}

TEST(SelectionWand, ContourOfShapesTracesTheirOutline) {
  // An L, a single pixel and two pixels touching only at a corner (not 4-connected).
  struct Case {
    std::vector<TPoint> pixels;
    std::vector<TPoint> contour;
  } cases[] = {
      {{{2, 1}}, RectPoints(2, 1, 3, 2)},
      {{{0, 0}, {0, 1}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {0, 2}}},
      {{{1, 1}, {2, 2}}, RectPoints(1, 1, 2, 2)},
  };
  for (const Case& c : cases) {
    TIEWandRegion r;
    r.W = 4;
    r.H = 4;
    r.cells.assign(16, 0);
    for (const TPoint& p : c.pixels) r.cells[static_cast<size_t>(p.Y) * 4 + p.X] = 1;
    EXPECT_TRUE(Same(IEWandContour(r), c.contour)) << c.pixels.size();
  }
}

TEST(SelectionWand, MouseReleaseRunsTheWandWithShiftAdding) {
  SelView h;
  VOviroZuZadi& v = *h;
  WandPicture(*v.GetBitmap());
  v.Update();
  v.SetMagicWandTolerance(0);
  v.SetMagicWandMode(1);
  v.SetMouseInteract(IEMI(miSelectMagicWand));
  int change = 0;
  v.OnSelectionChange = [&](void*) { ++change; };
  Click(v, 31, 21);
  EXPECT_EQ(MaskCount(v.SelectionMask()), 12);
  Click(v, 6, 6, Qt::ShiftModifier);
  EXPECT_EQ(MaskCount(v.SelectionMask()), 12 + 76);
  EXPECT_EQ(change, 2);
  EXPECT_EQ(ScreenCursor(), crDefault);  // the hourglass is gone again
}

// ---- zoom to a selection

TEST(SelectionZoom, ZoomToSelectionAndTheZoomRectangle) {
  SelView h(200, 200);
  VOviroZuZadi& v = *h;
  v.SetSelectionBase(iesbBitmap);
  v.SelectRect(50, 50, 99, 99);  // box 50..99
  v.ZoomToSelection();
  EXPECT_DOUBLE_EQ(v.Zoom(), 408);  // 204 / (50 / 100)
  EXPECT_EQ(v.ViewOriginX(), 206);  // Trunc(50 * 4.08) - (200 - 204) div 2
  EXPECT_EQ(v.ViewOriginY(), 206);
  EXPECT_FALSE(v.Selected());
  // A box one pixel wide does nothing.
  v.SetZoom(100);
  for (const TPoint& p : RectPoints(10, 10, 11, 20)) v.AddSelectionPoint(p.X, p.Y);
  ASSERT_EQ(MaskCount(v.SelectionMask()), 10);
  v.ZoomToSelection();
  EXPECT_TRUE(v.Selected());
  EXPECT_EQ(v.Zoom(), 100);

  SelView z(200, 200);
  z->SetMouseInteract(IEMI(miSelectZoom));
  Drag(*z, {{0, 0}, {50, 100}});  // box 0..50 by 0..100
  EXPECT_DOUBLE_EQ(z->Zoom(), 204 / (101 / 100.0));
  EXPECT_FALSE(z->Selected());
}

// ---- drawing

TEST(SelectionDraw, DashedOutlineWhileDraggingAndMaskOutlineAfter) {
  SelView h;
  VOviroZuZadi& v = *h;
  v.SetSelectionColor1(clRed);
  v.SetSelectionColor2(clLime);
  v.SetMouseInteract(IEMI(miSelect));
  Mouse(v, QEvent::MouseButtonPress, 10, 10);
  Mouse(v, QEvent::MouseMove, 50, 40, Qt::LeftButton);
  QImage img = Grab(v);
  // Along the top edge from (10, 10): three of each colour, starting at the phase (0).
  for (int n = 0; n < 12; ++n) EXPECT_EQ(Shown(img, 10 + n, 10), ColourOf(n % 6 < 3 ? clRed : clLime)) << n;
  // The dashes run on round the corner: the right edge starts at counter 41.
  EXPECT_EQ(Shown(img, 51, 10), ColourOf(41 % 6 < 3 ? clRed : clLime));
  EXPECT_EQ(Shown(img, 51, 12), ColourOf(43 % 6 < 3 ? clRed : clLime));
  EXPECT_EQ(Shown(img, 30, 30), PixelAt(*v.GetBitmap(), 30, 30));  // inside untouched
  // A tick during the drag does not animate.
  v.Timer().Fire();
  EXPECT_EQ(v.MainSelection().phase, 0);
  Mouse(v, QEvent::MouseButtonRelease, 50, 40);
  // Released: the mask's outline, (x + y + phase) and 4 choosing the colour.
  img = Grab(v);
  // (between the corner grip and the one in the middle of the side)
  for (int x = 15; x < 25; ++x) EXPECT_EQ(Shown(img, x, 10), ColourOf(((x + 10) & 4) == 0 ? clRed : clLime)) << x;
  v.Timer().Fire();
  v.Timer().Fire();
  EXPECT_EQ(v.MainSelection().phase, 2);
  img = Grab(v);
  for (int x = 15; x < 25; ++x) EXPECT_EQ(Shown(img, x, 10), ColourOf(((x + 12) & 4) == 0 ? clRed : clLime)) << x;
  for (int i = 0; i < 4; ++i) v.Timer().Fire();
  EXPECT_EQ(v.MainSelection().phase, 0);  // 5 wraps to 0
  EXPECT_TRUE(v.Timer().Enabled());
  v.Deselect();
  v.Timer().Fire();
  EXPECT_FALSE(v.Timer().Enabled());
}

TEST(SelectionDraw, SuppressedMaskOutlineFallsBackToThePolygons) {
  SelView h(300, 300);
  VOviroZuZadi& v = *h;
  v.SetSelectionColor1(clRed);
  v.SetSelectionColor2(clLime);
  v.SetSelectionOptions(IESO(iesoAnimated));  // no grips over the edge
  v.SelectRect(10, 10, 50, 40);
  v.SetViewOrigin(4, 0);  // the suppression counter becomes 2
  QImage img = Grab(v);
  // The polygon's dashes (six-pixel period) rather than the mask's (eight-pixel period).
  for (int n = 0; n < 12; ++n) EXPECT_EQ(Shown(img, 6 + n, 10), ColourOf(n % 6 < 3 ? clRed : clLime)) << n;
}

TEST(SelectionDraw, GripsAndExtraGrips) {
  SelView h;
  VOviroZuZadi& v = *h;
  v.SetGripPenColor(clBlue);
  v.SetGripBrushColor(clYellow);
  v.SelectRect(20, 20, 59, 49);  // corners at 20 and 60, 20 and 50
  QImage img = Grab(v);
  EXPECT_EQ(Shown(img, 15, 15), ColourOf(clBlue));
  EXPECT_EQ(Shown(img, 24, 24), ColourOf(clBlue));
  EXPECT_EQ(Shown(img, 17, 17), ColourOf(clYellow));
  EXPECT_EQ(Shown(img, 58, 48), ColourOf(clYellow));  // bottom-right grip
  EXPECT_EQ(Shown(img, 40, 15), ColourOf(clBlue));    // middle of the top side
  EXPECT_EQ(Shown(img, 17, 35), ColourOf(clYellow));  // middle of the left side
  v.SetExtraGrips(false);
  img = Grab(v);
  EXPECT_EQ(Shown(img, 40, 15), PixelAt(*v.GetBitmap(), 40, 15));
  // Not sizeable: no grips at all.
  v.SetSelectionOptions(IESO(iesoAnimated));
  img = Grab(v);
  EXPECT_EQ(Shown(img, 15, 15), PixelAt(*v.GetBitmap(), 15, 15));
}

TEST(SelectionDraw, FilledMaskInBothRenderers) {
  for (TResampleFilter f : {rfNone, rfHermite}) {
    SelView h;
    VOviroZuZadi& v = *h;
    v.SetZoomFilter(f);
    v.SetZoom(200);
    v.SetSelectionOptions(IESO(iesoFilled));
    const TBitmap& b = v.BackBuffer();
    v.Update();
    v.Repaint();
    const TPoint probes[] = {{12, 12}, {19, 15}, {30, 30}, {20, 12}, {12, 16}};
    std::vector<Rgb> before;
    for (const TPoint& p : probes) before.push_back(PixelAt(b, p.X, p.Y));
    v.SelectRect(10, 10, 19, 15);  // bitmap 5..9 by 5..7 at 200 percent
    v.Update();
    v.Repaint();
    for (size_t i = 0; i < 5; ++i) {
      const Rgb was = before[i], now = PixelAt(b, probes[i].X, probes[i].Y);
      const bool inside = i < 2;
      EXPECT_EQ(now, inside ? (Rgb{255 - was.b, 255 - was.g, 255 - was.r}) : was) << f << " probe " << i;
    }
    v.Deselect();
    v.Repaint();
    EXPECT_EQ(PixelAt(b, 12, 12), before[0]) << f;
  }
}

TEST(SelectionDraw, DashedLineKeepsToTheClipAndCountsEveryPixel) {
  Canvas24 c(20, 10);
  TIEPixelTarget t = c.Target();
  int counter = 2;
  IEDrawDashedLine(t, -100, 3, 1000, 3, TIEBGR{0, 0, 255}, TIEBGR{0, 255, 0}, counter);
  EXPECT_EQ(counter, (2 + 1100) % 6);
  for (int x = 0; x < 20; ++x)
    EXPECT_EQ(PixelAt(c.bmp, x, 3), (2 + 100 + x) % 6 < 3 ? (Rgb{0, 0, 255}) : (Rgb{0, 255, 0})) << x;
  EXPECT_EQ(PixelAt(c.bmp, 5, 4), Grey(0));
}
