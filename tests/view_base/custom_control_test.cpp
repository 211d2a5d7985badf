// The windowed custom control of the port layer: frames from the creation parameters,
// painting through the back buffer, Ctl3D inheritance, lifetime against Qt parents.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/custom_control.h"

namespace {

// Records each call to the overridable hooks and lets each test choose the creation parameters.
// Paint fills the client area red and marks its first pixel blue, so a grab shows where the client
// area begins inside the frame.
class TProbeControl : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  // CreateParams copies this block wholesale. Its Style, ExStyle and WindowClassStyle must
  // therefore be set before the handle exists, or before RecreateWnd, to take effect.
  TCreateParams params;  // what CreateParams answers
  TColor fill = clRed;
  int paints = 0;
  int resizes = 0;
  int ctl3dChanges = 0;
  TRect lastClip;
  bool outsideDrawWasIgnored = false;

  using TCustomControl::PaintClipRect;

 protected:
  // Overwrites the whole parameter block, including anything the base class would have filled in.
  void CreateParams(TCreateParams& p) override { p = params; }
  void Paint() override {
    ++paints;
    // Kept so the resize test can tell a full repaint, whose clip starts at client x 0, from a
    // partial one.
    lastClip = PaintClipRect();
    Canvas().Brush().Color = fill;
    Canvas().Brush().Style = bsSolid;
    Canvas().FillRect(ClientRect());
    // Drawn after the fill, so only the client's top-left pixel is blue and the rest of the client
    // is red.
    Canvas().SetPixel(0, 0, clBlue);
  }
  void Resize() override { ++resizes; }
  void Ctl3DChanged() override { ++ctl3dChanges; }
};

// Renders the whole widget, frame included. Converting to RGB32 lets pixel() be compared directly
// with qRgb values.
QImage Grab(TCustomControl& c) { return c.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// System colours are resolved through ColorToRGB before the channels are packed. Without this they
// could not be compared with grabbed pixels.
QRgb Rgb(TColor c) {
  const TColor v = ColorToRGB(c);
  return qRgb(GetRValue(v), GetGValue(v), GetBValue(v));
}

}  // namespace

// frame is the frame width per side. For example, a client edge (2) on a 100x80 control leaves a
// 96x76 client area.
TEST(CustomControl, CreationParametersChooseTheFrame) {
  struct Case {
    uint32_t style, exstyle;
    int frame;
  };
  const Case cases[] = {{0, 0, 0}, {WS_BORDER, 0, 1}, {0, WS_EX_CLIENTEDGE, 2}};
  for (const Case& c : cases) {
    TProbeControl ctl;
    ctl.params.Style = c.style;
    ctl.params.ExStyle = c.exstyle;
    ctl.SetBounds(0, 0, 100, 80);
    EXPECT_EQ(ctl.Width(), 100);
    EXPECT_EQ(ctl.Height(), 80);
    EXPECT_EQ(ctl.ClientWidth(), 100 - 2 * c.frame) << c.frame;
    EXPECT_EQ(ctl.ClientHeight(), 80 - 2 * c.frame) << c.frame;

    const QImage img = Grab(ctl);
    ASSERT_EQ(img.width(), 100);
    // The client area starts inside the frame: its first pixel is the one Paint set.
    EXPECT_EQ(img.pixel(c.frame, c.frame), Rgb(clBlue)) << c.frame;
    // The pixel diagonally next to the blue marker is the fill. This shows the client area begins
    // exactly at (frame, frame).
    EXPECT_EQ(img.pixel(c.frame + 1, c.frame + 1), Rgb(clRed)) << c.frame;
    // The client's bottom-right pixel, for example (97,77) with a 2-pixel frame, is still painted.
    EXPECT_EQ(img.pixel(99 - c.frame, 79 - c.frame), Rgb(clRed)) << c.frame;
    // Samples each frame row at x 50 and each frame column at y 40; none may show the fill, so
    // Paint never reaches the frame. With no frame the loop does not run.
    for (int i = 0; i < c.frame; ++i) {
      EXPECT_NE(img.pixel(50, i), Rgb(clRed)) << c.frame << " " << i;
      EXPECT_NE(img.pixel(99 - i, 40), Rgb(clRed)) << c.frame << " " << i;
    }
  }
}

TEST(CustomControl, RecreationReappliesParametersOnlyOnceCreated) {
  TProbeControl ctl;
  ctl.SetBounds(0, 0, 50, 40);
  // Without a handle, recreation is a no-op and is not counted.
  ctl.RecreateWnd();  // nothing created yet
  EXPECT_EQ(ctl.RecreateCount(), 0);
  EXPECT_FALSE(ctl.HandleAllocated());

  // Asking for the client size allocates the handle, as the next check shows.
  EXPECT_EQ(ctl.ClientWidth(), 50);
  EXPECT_TRUE(ctl.HandleAllocated());
  ctl.params.ExStyle = WS_EX_CLIENTEDGE;
  EXPECT_EQ(ctl.ClientWidth(), 50);  // parameters apply at recreation only
  ctl.RecreateWnd();
  EXPECT_EQ(ctl.RecreateCount(), 1);
  // The client edge read at recreation takes 2 pixels a side: 50 - 4 = 46.
  EXPECT_EQ(ctl.ClientWidth(), 46);
}

// Creation waits for the event loop. A virtual call made from the base constructor would reach
// only the base CreateParams, so deferring lets TProbeControl's WS_BORDER apply: 60 - 2 = 58.
TEST(CustomControl, CreationIsDeferredUntilConstructionIsOver) {
  QWidget host;
  host.resize(200, 200);
  host.show();
  TProbeControl ctl(&host);
  ctl.params.Style = WS_BORDER;
  ctl.SetBounds(10, 10, 60, 60);
  EXPECT_FALSE(ctl.HandleAllocated());
  QApplication::processEvents();
  EXPECT_TRUE(ctl.HandleAllocated());
  EXPECT_TRUE(ctl.Widget()->isVisible());
  EXPECT_EQ(ctl.ClientWidth(), 58);  // the derived parameters were used
}

// Drawing with no paint surface is dropped, and the grab triggers exactly one Paint.
TEST(CustomControl, CanvasDrawsOnlyDuringPaint) {
  TProbeControl ctl;
  ctl.SetBounds(0, 0, 20, 20);
  ctl.Canvas().Brush().Color = clLime;
  ctl.Canvas().FillRect(Rect(0, 0, 20, 20));  // no surface outside Paint: ignored
  EXPECT_EQ(ctl.paints, 0);
  const QImage img = Grab(ctl);
  EXPECT_EQ(ctl.paints, 1);
  EXPECT_EQ(img.pixel(10, 10), Rgb(clRed));
  // Outside Paint the canvas again has no surface, and reading a pixel answers clBlack.
  EXPECT_EQ(ctl.Canvas().Pixel(10, 10), clBlack);  // outside Paint again
}

// Runs once with CS_HREDRAW|CS_VREDRAW and once without. With WS_BORDER, widening to 150 gives a
// 148-pixel client area, so the clip's right edge is 148 either way.
TEST(CustomControl, ResizeRepaintsEverythingOnlyWithRedrawClassStyles) {
  for (const bool redraw : {true, false}) {
    QWidget host;
    host.resize(300, 300);
    TProbeControl ctl(&host);
    ctl.params.Style = WS_BORDER;
    ctl.params.WindowClassStyle = redraw ? (CS_HREDRAW | CS_VREDRAW) : 0;
    ctl.SetBounds(0, 0, 100, 100);
    // The host is shown after SetBounds, so creation and the first paint happen in the
    // processEvents below.
    host.show();
    QApplication::processEvents();
    ASSERT_GT(ctl.paints, 0);
    const int before = ctl.paints;
    const int resizes = ctl.resizes;
    ctl.SetBounds(0, 0, 150, 100);
    QApplication::processEvents();
    EXPECT_GT(ctl.resizes, resizes);
    ASSERT_GT(ctl.paints, before) << redraw;
    if (redraw) {
      EXPECT_EQ(ctl.lastClip.Left, 0);
      EXPECT_EQ(ctl.lastClip.Right, 148);
    } else {
      // Only the uncovered strip plus where the right frame edge was.
      EXPECT_GE(ctl.lastClip.Left, 97);
      // The old client area was 98 wide. Without the redraw styles, only the strip from about
      // there to the new edge is repainted, so the check allows a Left from 97 up.
      EXPECT_EQ(ctl.lastClip.Right, 148);
    }
  }
}

// A control created under another starts out inheriting Ctl3D, which defaults to true.
TEST(CustomControl, Ctl3DComesFromTheParentUntilSetExplicitly) {
  TProbeControl parent;
  TProbeControl inherits(&parent);
  TProbeControl own(&parent);
  EXPECT_EQ(inherits.Parent(), &parent);
  EXPECT_TRUE(inherits.ParentCtl3D());
  EXPECT_TRUE(inherits.Ctl3D());

  // Setting the value the control already has keeps the inheritance and fires no Ctl3DChanged.
  own.SetCtl3D(true);  // unchanged value: still inherits
  EXPECT_TRUE(own.ParentCtl3D());
  // A different value stops the inheritance and fires Ctl3DChanged exactly once.
  own.SetCtl3D(false);
  EXPECT_FALSE(own.ParentCtl3D());
  EXPECT_EQ(own.ctl3dChanges, 1);

  // Each parent change reaches only the inheriting child, one Ctl3DChanged per change, while own
  // keeps its false.
  parent.SetCtl3D(false);
  EXPECT_FALSE(inherits.Ctl3D());
  EXPECT_EQ(inherits.ctl3dChanges, 1);
  parent.SetCtl3D(true);
  EXPECT_TRUE(inherits.Ctl3D());
  EXPECT_EQ(inherits.ctl3dChanges, 2);
  EXPECT_FALSE(own.Ctl3D());
  EXPECT_EQ(own.ctl3dChanges, 1);

  // Turning inheritance back on adopts the parent's current true, which differs from own's false,
  // so one more change fires.
  own.SetParentCtl3D(true);
  EXPECT_TRUE(own.Ctl3D());
  EXPECT_EQ(own.ctl3dChanges, 2);

  // A control reparented later picks up the parent's false at SetParent, and its widget is
  // reparented too.
  parent.SetCtl3D(false);
  TProbeControl later;
  later.SetParent(&parent);
  EXPECT_FALSE(later.Ctl3D());
  EXPECT_EQ(later.Widget()->parentWidget(), parent.Widget());
}

// Deleting the parent's widget deletes the child's widget with it. The child keeps its bounds and
// tolerates Invalidate and Repaint with no widget.
TEST(CustomControl, SurvivesItsParentGoingFirst) {
  auto host = std::make_unique<QWidget>();
  auto parent = std::make_unique<TProbeControl>(host.get());
  TProbeControl child(parent.get());
  child.SetBounds(1, 2, 30, 40);
  EXPECT_EQ(parent->ParentWidget(), host.get());
  parent.reset();  // takes the child's widget along
  EXPECT_EQ(child.Parent(), nullptr);
  EXPECT_EQ(child.Widget(), nullptr);
  EXPECT_EQ(child.Width(), 30);
  child.Invalidate();
  child.Repaint();
  // With no widget and zero parameters, the client width is the stored width.
  EXPECT_EQ(child.ClientWidth(), 30);

  // Destroying a plain Qt host likewise clears both the widget and the parent widget of a control
  // under it.
  TProbeControl orphan(host.get());
  host.reset();
  EXPECT_EQ(orphan.Widget(), nullptr);
  EXPECT_EQ(orphan.ParentWidget(), nullptr);
}

TEST(CustomControl, VisibilityFollowsTheProperty) {
  QWidget host;
  host.resize(100, 100);
  host.show();
  TProbeControl ctl(&host);
  EXPECT_TRUE(ctl.Visible());
  EXPECT_TRUE(ctl.Widget()->isVisible());
  ctl.SetVisible(false);
  EXPECT_FALSE(ctl.Visible());
  EXPECT_FALSE(ctl.Widget()->isVisible());
  ctl.SetVisible(true);
  EXPECT_TRUE(ctl.Widget()->isVisible());
}

TEST(CustomControl, MouseInControlTracksEnterAndLeave) {
  TProbeControl ctl;
  ctl.SetBounds(0, 0, 10, 10);
  EXPECT_FALSE(ctl.MouseInControl());
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  // Sent straight to the widget, so no real pointer movement is needed.
  QApplication::sendEvent(ctl.Widget(), &enter);
  EXPECT_TRUE(ctl.MouseInControl());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(ctl.Widget(), &leave);
  EXPECT_FALSE(ctl.MouseInControl());
}

namespace {

// Copies rectangles of a 24-bit bitmap one to one onto its client area.
class TCopyControl : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  // The source of every copy; Paint reads it on each repaint.
  TBitmap picture;
  // dest is in client coordinates and src in bitmap coordinates. Both have the same size, so each
  // copy is one to one.
  struct Copy {
    TRect dest, src;
    TCopyMode mode;
  };
  std::vector<Copy> copies;

 protected:
  // The black fill first makes any pixel no copy reached read (0,0,0). The copy mode is reset at
  // the end so the canvas is left in source-copy mode.
  void Paint() override {
    Canvas().Brush().Color = clBlack;
    Canvas().Brush().Style = bsSolid;
    Canvas().FillRect(ClientRect());
    for (const Copy& c : copies) {
      Canvas().SetCopyMode(c.mode);
      Canvas().CopyRect(c.dest, picture, c.src);
    }
    Canvas().SetCopyMode(cmSrcCopy);
  }
};

// Each pixel's colour is derived from its coordinates, masked to 0..255, so a grabbed pixel
// identifies its source. For example, (20,10) gives (140,110,30).
QRgb PatternAt(int x, int y) { return qRgb((x * 7) & 255, (y * 11) & 255, (x + y) & 255); }

}  // namespace

TEST(CustomControl, OneToOneCopiesOfBitmapsLandPixelExact) {
  TCopyControl ctl;
  ctl.SetBounds(0, 0, 60, 50);  // no frame: client = widget
  ctl.picture.SetPixelFormat(pf24bit);
  ctl.picture.SetSize(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      // In this 24-bit bitmap each row holds 3 bytes per pixel in blue, green, red order.
      uint8_t* p = ctl.picture.ScanLine(y) + 3 * x;
      const QRgb c = PatternAt(x, y);
      p[0] = static_cast<uint8_t>(qBlue(c));
      p[1] = static_cast<uint8_t>(qGreen(c));
      p[2] = static_cast<uint8_t>(qRed(c));
    }
  // Inside; hanging off the top-left of the client; hanging off the bitmap's bottom-right; and
  // one through the painter (an inverting copy over black shows the source too).
  ctl.copies = {{TRect{5, 5, 15, 12}, TRect{20, 10, 30, 17}, cmSrcCopy},
                {TRect{-3, -2, 4, 3}, TRect{0, 0, 7, 5}, cmSrcCopy},
                {TRect{50, 40, 60, 50}, TRect{35, 25, 45, 35}, cmSrcCopy},
                {TRect{20, 30, 25, 35}, TRect{1, 1, 6, 6}, cmSrcInvert}};
  ctl.Widget()->show();
  const QImage img = Grab(ctl);
  // Right and bottom are exclusive. Dest (5..14, 5..11) maps to src (20..29, 10..16), and x 15
  // stays black.
  EXPECT_EQ(img.pixel(5, 5), PatternAt(20, 10));
  EXPECT_EQ(img.pixel(14, 11), PatternAt(29, 16));
  EXPECT_EQ(img.pixel(15, 11), qRgb(0, 0, 0));
  // Dest starts at (-3,-2), so client (0,0) takes src (3,2). Its last pixel (3,2) takes src (6,4).
  EXPECT_EQ(img.pixel(0, 0), PatternAt(3, 2));
  EXPECT_EQ(img.pixel(3, 2), PatternAt(6, 4));
  EXPECT_EQ(img.pixel(4, 2), qRgb(0, 0, 0));
  // The bitmap is 40x30, so the 10x10 source starting at (35,25) has only 5x5 real pixels. (54,44)
  // takes (39,29), and the pixels past it stay black.
  EXPECT_EQ(img.pixel(50, 40), PatternAt(35, 25));
  EXPECT_EQ(img.pixel(54, 44), PatternAt(39, 29));
  EXPECT_EQ(img.pixel(55, 44), qRgb(0, 0, 0));  // past the bitmap's right edge
  EXPECT_EQ(img.pixel(54, 45), qRgb(0, 0, 0));  // past its bottom
  // An inverting copy over black yields the source itself, so (20,30) shows src (1,1).
  EXPECT_EQ(img.pixel(20, 30), PatternAt(1, 1));
  EXPECT_EQ(img.pixel(24, 34), PatternAt(5, 5));
}
