// Printing a page end to end: a job on the printer object sent into a PDF file, rendered back
// with pdftoppm at the printer's resolution, the picture found where the layout put it.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <cstring>
#include <string>

#include "platform/printer.h"
#include "tests/common/test_util.h"
#include "tests/print/print_fixture.h"

namespace {

bool Near(QRgb c, int r, int g, int b) {
  return std::abs(qRed(c) - r) <= 40 && std::abs(qGreen(c) - g) <= 40 && std::abs(qBlue(c) - b) <= 40;
}

struct PdfCase {
  std::string name;
  TIEBitmapFormat format;
  int left[3], right[3];  // red, green, blue of the picture's two halves
};

// A picture of 200 x 100 pixels at 100 dpi (2 x 1 inches) in two halves.
void FillHalves(TIEBitmap& b, const PdfCase& c) {
  b.Allocate(200, 100, c.format);
  for (int y = 0; y < 100; ++y) {
    uint8_t* row = b.ScanLine(y);
    if (c.format == ibf1Bit) {
      std::memset(row, 0, static_cast<size_t>(b.RowLen()));
      for (int x = 0; x < 200; ++x)
        if ((x < 100 ? c.left : c.right)[0] == 255) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      continue;
    }
    for (int x = 0; x < 200; ++x) {
      const int* rgb = x < 100 ? c.left : c.right;
      row[3 * x] = static_cast<uint8_t>(rgb[2]);
      row[3 * x + 1] = static_cast<uint8_t>(rgb[1]);
      row[3 * x + 2] = static_cast<uint8_t>(rgb[0]);
    }
  }
}

TEST(PrintPdf, PageIsPrintedWhereTheLayoutPutsIt) {
  const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
  if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  const PdfCase cases[] = {
      {"24-bit blue and red", ibf24RGB, {0, 0, 220}, {220, 0, 0}},
      {"1-bit black and white", ibf1Bit, {0, 0, 0}, {255, 255, 255}},
  };
  for (const PdfCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = MakeTempDir("printpdf");
    ASSERT_FALSE(dir.empty());
    TPrinter printer;
    printer.SetOutputFileName(dir + "/page.pdf");
    printer.SetResolution(100);
    printer.SetPageSizeInches(8, 10);
    auto io = ComponentWithPicture(100, 100);
    FillHalves(*io->IEBitmap(), c);
    // Right and bottom inside 1-inch margins: x = 1 + 6 - 2 = 5, y = 1 + 8 - 1 = 8 inches.
    ASSERT_TRUE(io->PrintImagePage(printer, "Zentrix test page", 1, 1, 1, 1, pvBottom, phRight, psmNormal, 0, 0, 1));
    EXPECT_FALSE(printer.Printing());

    QProcess render;
    render.start(pdftoppm, {"-r", "100", "-png", "-singlefile", QString::fromStdString(dir + "/page.pdf"),
                            QString::fromStdString(dir + "/page")});
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const QImage page(QString::fromStdString(dir + "/page.png"));
    ASSERT_FALSE(page.isNull());
    ASSERT_EQ(page.width(), 800);
    ASSERT_EQ(page.height(), 1000);

    // The picture covers (500, 800) to (700, 900); white around it. Edges get a pixel of slack
    // for the renderer.
    for (int y = 802; y < 898; y += 5) {
      for (int x = 502; x < 598; x += 5)
        ASSERT_TRUE(Near(page.pixel(x, y), c.left[0], c.left[1], c.left[2])) << x << "," << y;
      for (int x = 602; x < 698; x += 5)
        ASSERT_TRUE(Near(page.pixel(x, y), c.right[0], c.right[1], c.right[2])) << x << "," << y;
      ASSERT_TRUE(Near(page.pixel(497, y), 255, 255, 255)) << y;
      ASSERT_TRUE(Near(page.pixel(702, y), 255, 255, 255)) << y;
    }
    for (int x = 502; x < 698; x += 5) {
      ASSERT_TRUE(Near(page.pixel(x, 797), 255, 255, 255)) << x;
      ASSERT_TRUE(Near(page.pixel(x, 902), 255, 255, 255)) << x;
    }
    // Nothing else on the page.
    int ink = 0;
    for (int y = 0; y < 1000; y += 4)
      for (int x = 0; x < 800; x += 4)
        if (!(x >= 496 && x < 704 && y >= 796 && y < 904) && !Near(page.pixel(x, y), 255, 255, 255)) ++ink;
    EXPECT_EQ(ink, 0);
  }
}

}  // namespace
