// The view's frame: sunken edge, flat border or none, and when the window is recreated.
#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include "tests/view_base/test_view.h"

namespace {

QImage Grab(TIEView& v) { return v.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

QRgb Rgb(TColor c) {
  const TColor v = ColorToRGB(c);
  return qRgb(GetRValue(v), GetGValue(v), GetBValue(v));
}

// Width of the ring around the picture that is not the background colour, measured on
// all four sides (answers -1 when the sides disagree).
int BorderWidth(const QImage& img, QRgb background) {
  auto count = [&](auto pixelAt) {
    int n = 0;
    while (n < 10 && pixelAt(n) != background) ++n;
    return n;
  };
  const int w = img.width(), h = img.height();
  const int left = count([&](int i) { return img.pixel(i, h / 2); });
  const int right = count([&](int i) { return img.pixel(w - 1 - i, h / 2); });
  const int top = count([&](int i) { return img.pixel(w / 2, i); });
  const int bottom = count([&](int i) { return img.pixel(w / 2, h - 1 - i); });
  return left == right && top == bottom && left == top ? left : -1;
}

}  // namespace

TEST(ViewBorder, BorderStyleChangeRecreatesSameValueDoesNot) {
  TTestView v;
  v.SetBounds(0, 0, 60, 40);
  ASSERT_NE(v.Widget(), nullptr);
  EXPECT_EQ(v.RecreateCount(), 0);
  v.SetBorderStyle(bsSingle);
  EXPECT_EQ(v.RecreateCount(), 0);
  v.SetBorderStyle(bsNone);
  EXPECT_EQ(v.BorderStyle(), bsNone);
  EXPECT_EQ(v.RecreateCount(), 1);
  v.SetBorderStyle(bsNone);
  EXPECT_EQ(v.RecreateCount(), 1);
  v.SetBorderStyle(bsSingle);
  EXPECT_EQ(v.RecreateCount(), 2);
}

TEST(ViewBorder, Ctl3DChangeRecreatesSameValueDoesNot) {
  TTestView v;
  v.SetBounds(0, 0, 60, 40);
  ASSERT_NE(v.Widget(), nullptr);
  v.SetCtl3D(true);
  EXPECT_EQ(v.RecreateCount(), 0);
  v.SetCtl3D(false);
  EXPECT_EQ(v.RecreateCount(), 1);
  EXPECT_FALSE(v.ParentCtl3D());
  v.SetCtl3D(false);
  EXPECT_EQ(v.RecreateCount(), 1);
}

TEST(ViewBorder, FrameFollowsBorderStyleAndCtl3D) {
  TTestView v;
  v.SetBackground(clRed);
  v.SetBounds(0, 0, 100, 80);

  // Sunken edge: two pixels a side.
  EXPECT_EQ(v.ClientWidth(), 96);
  EXPECT_EQ(v.ClientHeight(), 76);
  QImage img = Grab(v);
  EXPECT_EQ(BorderWidth(img, Rgb(clRed)), 2);
  // A sunken edge is darker at the top-left than at the bottom-right.
  EXPECT_NE(img.pixel(50, 0), img.pixel(50, 79));

  // Without Ctl3D: one flat pixel in the window frame colour.
  v.SetCtl3D(false);
  EXPECT_EQ(v.ClientWidth(), 98);
  EXPECT_EQ(v.ClientHeight(), 78);
  img = Grab(v);
  EXPECT_EQ(BorderWidth(img, Rgb(clRed)), 1);
  const QRgb frame = v.Widget()->palette().color(QPalette::WindowText).rgb();
  EXPECT_EQ(img.pixel(0, 0), frame);
  EXPECT_EQ(img.pixel(99, 79), frame);
  EXPECT_EQ(img.pixel(50, 0), img.pixel(50, 79));

  // No border at all.
  v.SetBorderStyle(bsNone);
  EXPECT_EQ(v.ClientWidth(), 100);
  EXPECT_EQ(v.ClientHeight(), 80);
  img = Grab(v);
  EXPECT_EQ(BorderWidth(img, Rgb(clRed)), 0);

  // Ctl3D back on does not bring a border to a bsNone view.
  v.SetCtl3D(true);
  EXPECT_EQ(v.ClientWidth(), 100);
  v.SetBorderStyle(bsSingle);
  EXPECT_EQ(v.ClientWidth(), 96);
}

TEST(ViewBorder, InheritedCtl3DChangeAlsoReframes) {
  TTestView parent;
  parent.SetBounds(0, 0, 200, 200);
  TTestView child;
  child.SetParent(&parent);
  child.SetBounds(10, 10, 50, 50);
  EXPECT_TRUE(child.ParentCtl3D());
  EXPECT_EQ(child.ClientWidth(), 46);
  const int before = child.RecreateCount();
  parent.SetCtl3D(false);
  EXPECT_FALSE(child.Ctl3D());
  EXPECT_EQ(child.RecreateCount(), before + 1);
  EXPECT_EQ(child.ClientWidth(), 48);
}
