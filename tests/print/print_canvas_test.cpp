// The port layer's part in printing: device capabilities of canvases, the clip rectangle, the
// nearest-pixel stretch, and the printer object with PDF output.
#include <gtest/gtest.h>

#include <QFile>
#include <cstring>
#include <vector>

#include "platform/printer.h"
#include "platform/system_info.h"
#include "tests/common/test_util.h"
#include "tests/print/print_fixture.h"

namespace {

TBitmap& Sized(TBitmap& b, TPixelFormat f, int w, int h, uint8_t fill) {
  b.SetPixelFormat(f);
  b.SetSize(w, h);
  std::memset(b.Bits(), fill, b.ByteSize());
  return b;
}

TEST(PrintCanvas, BitmapCanvasAnswersScreenResolutionAndItsSize) {
  TBitmap b;
  Sized(b, pf24bit, 37, 21, 0);
  EXPECT_EQ(b.Canvas().DeviceDpiX(), DefaultDpiX);
  EXPECT_EQ(b.Canvas().DeviceDpiY(), DefaultDpiY);
  EXPECT_EQ(b.Canvas().DeviceWidth(), 37);
  EXPECT_EQ(b.Canvas().DeviceHeight(), 21);
  b.SetSize(5, 8);
  EXPECT_EQ(b.Canvas().DeviceWidth(), 5);
  EXPECT_EQ(b.Canvas().DeviceHeight(), 8);
}

// Source columns chosen for each destination column when one row is stretched.
std::vector<int> StretchedColumns(int srcW, int dstW, TPixelFormat format) {
  TBitmap src, dst;
  Sized(src, format, srcW, 1, 0);
  if (format == pf1bit) {
    src.SetMonochrome(true);
    // Odd columns white.
    for (int i = 0; i < srcW; ++i)
      if (i % 2) src.ScanLine(0)[i >> 3] |= static_cast<uint8_t>(0x80 >> (i & 7));
  } else {
    for (int i = 0; i < srcW; ++i) src.ScanLine(0)[3 * i + 2] = static_cast<uint8_t>(10 * i);
  }
  Sized(dst, pf24bit, dstW, 1, 77);
  dst.Canvas().StretchDraw(TRect{0, 0, dstW, 1}, src);
  std::vector<int> cols;
  for (int d = 0; d < dstW; ++d) {
    const uint8_t* p = dst.ScanLine(0) + 3 * d;
    cols.push_back(format == pf1bit ? (p[0] == 255 ? 1 : 0) : p[2] / 10);
  }
  return cols;
}

TEST(PrintCanvas, StretchTakesTheSourcePixelUnderEachCentre) {
  // d -> Trunc((2d + 1) x source / (2 x destination)).
  EXPECT_EQ(StretchedColumns(3, 7, pf24bit), (std::vector<int>{0, 0, 1, 1, 1, 2, 2}));
  EXPECT_EQ(StretchedColumns(7, 3, pf24bit), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(StretchedColumns(5, 5, pf24bit), (std::vector<int>{0, 1, 2, 3, 4}));
  // 1-bit: 4 -> 10 picks 0 0 1 1 1 2 2 3 3 3, odd columns white.
  EXPECT_EQ(StretchedColumns(4, 10, pf1bit), (std::vector<int>{0, 0, 1, 1, 1, 0, 0, 1, 1, 1}));
}

TEST(PrintCanvas, PartlyVisibleStretchMatchesTheWholeOne) {
  TIEBitmap coords;
  FillCoordinates(coords, 20, 10);
  TBitmap src;
  Sized(src, pf24bit, 20, 10, 0);
  for (int y = 0; y < 10; ++y) std::memcpy(src.ScanLine(y), coords.ScanLine(y), 60);
  // The same stretch onto a large bitmap and, 20 pixels up and left, onto a small one that
  // shows only part of it.
  TBitmap big, small;
  Sized(big, pf24bit, 100, 70, 255);
  Sized(small, pf24bit, 30, 20, 255);
  big.Canvas().StretchDraw(TRect{7, 13, 77, 53}, src);
  small.Canvas().StretchDraw(TRect{-13, -7, 57, 33}, src);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x)
      ASSERT_EQ(0, std::memcmp(small.ScanLine(y) + 3 * x, big.ScanLine(y + 20) + 3 * (x + 20), 3)) << x << "," << y;
  // A huge destination is cheap: only what the bitmap shows is made. Its pixel (0, 0) is the
  // destination's middle: source (Trunc(20.000000001 / 2), Trunc(10.0000000005 / 2)).
  small.Canvas().StretchDraw(TRect{-1000000000, -1000000000, 1000000000, 1000000000}, src);
  EXPECT_EQ(DecodeX(small.ScanLine(0)), 10);
  EXPECT_EQ(DecodeY(small.ScanLine(0)), 5);
}

TEST(PrintCanvas, ClipRectangleLimitsDrawingUntilRemoved) {
  TBitmap b;
  Sized(b, pf24bit, 20, 20, 0);
  TCanvas& c = b.Canvas();
  EXPECT_FALSE(c.Clipped());
  c.SetClipRect(TRect{5, 6, 9, 10});
  c.Brush().Color = clWhite;
  c.FillRect(TRect{0, 0, 20, 20});
  TBitmap src;
  Sized(src, pf24bit, 2, 2, 200);
  c.StretchDraw(TRect{0, 12, 20, 20}, src);  // outside the clip: nothing
  c.Draw(8, 8, src);                          // one pixel of it inside
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 5 && x < 9 && y >= 6 && y < 10;
      const int want = !inside ? 0 : (x >= 8 && y >= 8 ? 200 : 255);
      ASSERT_EQ(b.ScanLine(y)[3 * x], want) << x << "," << y;
    }
  c.RemoveClip();
  c.FillRect(TRect{0, 0, 20, 20});
  EXPECT_EQ(b.ScanLine(0)[0], 255);
  EXPECT_EQ(b.ScanLine(19)[57], 255);
}

TEST(PrintCanvas, StretchKeepsTheCopyMode) {
  TBitmap b, src;
  Sized(b, pf24bit, 8, 8, 0xF0);
  Sized(src, pf24bit, 2, 2, 0x0F);
  b.Canvas().SetCopyMode(cmSrcInvert);
  b.Canvas().StretchDraw(TRect{0, 0, 4, 4}, src);
  EXPECT_EQ(b.ScanLine(3)[9], 0xFF);  // 0xF0 xor 0x0F
  EXPECT_EQ(b.ScanLine(4)[0], 0xF0);
}

TEST(Printer, PdfOutputHasTheAskedResolutionAndPage) {
  const std::string dir = MakeTempDir("printer");
  const std::string file = dir + "/job.pdf";
  TPrinter p;
  p.SetOutputFileName(file);
  p.SetResolution(150);
  p.SetPageSizeInches(4, 6);
  EXPECT_TRUE(p.PrintsToFile());
  EXPECT_EQ(p.PrinterName(), "");
  EXPECT_EQ(p.OutputFileName(), file);
  EXPECT_EQ(p.DpiX(), 150);
  EXPECT_EQ(p.DpiY(), 150);
  EXPECT_EQ(p.PageWidth(), 600);
  EXPECT_EQ(p.PageHeight(), 900);
  TCanvas& c = p.Canvas();
  EXPECT_EQ(c.DeviceDpiX(), 150);
  EXPECT_EQ(c.DeviceWidth(), 600);
  EXPECT_EQ(c.DeviceHeight(), 900);
  c.FillRect(TRect{0, 0, 10, 10});  // outside a job: nothing happens
  EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));

  ASSERT_TRUE(p.BeginDoc("first"));
  EXPECT_TRUE(p.Printing());
  EXPECT_EQ(p.Title(), "first");
  EXPECT_FALSE(p.BeginDoc("second"));  // one job at a time
  p.SetResolution(300);                // settings wait for the job to end
  EXPECT_EQ(p.DpiX(), 150);
  c.FillRect(TRect{0, 0, 100, 100});
  p.EndDoc();
  EXPECT_FALSE(p.Printing());
  QFile f(QString::fromStdString(file));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.read(5) == "%PDF-");
  f.close();

  // An aborted job leaves no file behind.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(file)));
  ASSERT_TRUE(p.BeginDoc("aborted"));
  c.FillRect(TRect{0, 0, 100, 100});
  p.Abort();
  EXPECT_TRUE(p.Aborted());
  EXPECT_FALSE(p.Printing());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
}

TEST(Printer, UnknownPrinterNamesAreIgnored) {
  TPrinter p;
  p.SetOutputFileName(MakeTempDir("printer") + "/x.pdf");
  p.SetPrinterName("zentrix-no-such-printer");
  EXPECT_TRUE(p.PrintsToFile());
  const std::vector<std::string> names = TPrinter::PrinterNames();
  const std::string def = TPrinter::DefaultPrinterName();
  EXPECT_TRUE(def.empty() || std::find(names.begin(), names.end(), def) != names.end());
}

// Points the documents folder somewhere else for one test (the XDG user-dirs file).
class DocumentsFolder {
 public:
  explicit DocumentsFolder(const std::string& docs) : base_(MakeTempDir("xdg")) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    had_ = old != nullptr;
    if (had_) old_ = old;
    QFile f(QString::fromStdString(base_ + "/user-dirs.dirs"));
    if (f.open(QIODevice::WriteOnly)) f.write(("XDG_DOCUMENTS_DIR=\"" + docs + "\"\n").c_str());
    setenv("XDG_CONFIG_HOME", base_.c_str(), 1);
  }
  ~DocumentsFolder() {
    if (had_) setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
  }

 private:
  std::string base_, old_;
  bool had_ = false;
};

TEST(Printer, WithoutPrinterOrFileTheJobGoesToTheDocumentsFolder) {
  if (!TPrinter::DefaultPrinterName().empty()) GTEST_SKIP() << "a printer is installed";
  const std::string docs = MakeTempDir("docs");
  const DocumentsFolder folder(docs);
  TPrinter p;
  EXPECT_TRUE(p.PrintsToFile());
  EXPECT_EQ(p.OutputFileName(), "");
  ASSERT_TRUE(p.BeginDoc("Holiday: 3/4 *"));
  p.EndDoc();
  // The title's unsafe characters are left out of the file name.
  EXPECT_EQ(p.OutputFileName(), docs + "/Holiday 34.pdf");
  EXPECT_TRUE(QFile::exists(QString::fromStdString(docs + "/Holiday 34.pdf")));
}

}  // namespace
