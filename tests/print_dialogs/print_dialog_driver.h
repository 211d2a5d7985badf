// Shared pieces of the print dialog tests: a printer that writes a PDF file at 100 dpi on an
// 8 x 10 inch page, a component holding a small gradient picture, the comparison of a form's
// preview with DrawPrintPreview called directly, and a driver for the modal dialogs.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "dialogs/word_table.h"
#include "image/ie_bitmap.h"
#include "io/image_io.h"
#include "platform/bitmap.h"
#include "platform/printer.h"
#include "print/print_dialogs.h"
#include "print/print_form.h"
#include "tests/common/test_util.h"
#include "view/image_view.h"

struct PrintDialogFixture : ::testing::Test {
  static void SetUpTestSuite() {
    InitWordTable();
    IEInstallPrintDialogs();
  }
  void SetUp() override {
    dir = MakeTempDir("print_dialogs");
    ASSERT_FALSE(dir.empty());
    pdf = dir + "/page.pdf";
    printer.SetOutputFileName(pdf);
    printer.SetResolution(100);
    printer.SetPageSizeInches(8, 10);
    // 160 x 120 pixels at 40 dpi: 4 x 3 inches. Red runs across, green down, blue constant,
    // so that position, size and gamma all show in the pixels.
    io.Params().DpiX = 40;
    io.Params().DpiY = 40;
    TIEBitmap& b = *io.IEBitmap();
    b.Allocate(160, 120, ibf24RGB);
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) {
        uint8_t* p = b.ScanLine(y) + 3 * x;
        p[0] = 90, p[1] = static_cast<uint8_t>(2 * y), p[2] = static_cast<uint8_t>(x + 40);
      }
  }
  // Makes the form print from io on the test printer, as OnIOPreview would.
  void Attach(TIEPrintForm& form) {
    form.SetPrintIO(&io);
    form.SetPrinter(&printer);
  }
  // The form's preview is exactly what DrawPrintPreview draws for these settings at the
  // view's outer size.
  void ExpectPreview(TIEPrintForm& form, const TPrintLayoutSettings& s) {
    VOviroZuZadi& view = form.DovavOdView1();
    TBitmap expected;
    io.DrawPrintPreview(expected, view.Width(), view.Height(), printer, s.MarginLeft, s.MarginTop, s.MarginRight,
                        s.MarginBottom, s.VerticalPos, s.HorizontalPos, s.Size, s.SpecWidth, s.SpecHeight,
                        s.GammaCorrection);
    const TBitmap& shown = *view.GetBitmap();
    ASSERT_GT(expected.Width(), 0);
    ASSERT_EQ(shown.Width(), expected.Width());
    ASSERT_EQ(shown.Height(), expected.Height());
    ASSERT_EQ(shown.PixelFormat(), pf24bit);
    for (int y = 0; y < expected.Height(); ++y)
      ASSERT_EQ(std::memcmp(shown.ScanLine(y), expected.ScanLine(y), 3 * static_cast<size_t>(expected.Width())), 0)
          << "row " << y;
  }
  std::string dir, pdf;
  TPrinter printer;
  ZIzaraRuDO io;
};

inline void SetEditText(QWidget& form, const char* name, const QString& text) {
  auto* e = form.findChild<QLineEdit*>(name);
  ASSERT_NE(e, nullptr) << name;
  e->setText(text);
}

inline QString EditText(QWidget& form, const char* name) {
  auto* e = form.findChild<QLineEdit*>(name);
  return e != nullptr ? e->text() : QString("<missing %1>").arg(name);
}

// Runs act on the shown modal widget from inside its loop; whatever act leaves open is
// rejected, so that a failed expectation cannot hang the test.
inline void WhileModal(std::function<void(QWidget&)> act) {
  QTimer::singleShot(0, [act] {
    QWidget* w = QApplication::activeModalWidget();
    if (w == nullptr) return;
    act(*w);
    QWidget* still = QApplication::activeModalWidget();
    if (still == w) QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
  });
}
