// Opening, failing, browsing a folder, the title and status bar, transparency and printing.
#include <QFile>
#include <set>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

#include "app/folder_browse.h"
#include "app/load_messages.h"
#include "app/print_picture.h"
#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/image_io.h"
#include "platform/bitmap.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

// Tests on the fixture's window, with helpers that answer error boxes and build small TIFF files
// byte by byte.
struct ViewerLoad : ViewerWindow {
  VOviroZuZadi& v() { return w.Image(); }
  // Opens the file, answering the message box it may show; the box's text, empty when none.
  QString OpenAnswering(const QString& path, bool* opened = nullptr) {
    // A 10 ms timer polls for a visible box named LoadErrorBox while OpenPictureFile runs, keeps
    // its text and accepts it; if no box appears, the returned text stays empty.
    QString text;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      if (auto* box = w.findChild<QMessageBox*>("LoadErrorBox"); box != nullptr && box->isVisible()) {
        text = box->text();
        box->accept();
      }
    });
    // Started before the call so its timeouts can be delivered by any event loop running inside
    // the call, such as one of a box waiting for an answer; the timer stops when it goes out of
    // scope at return.
    answer.start(10);
    const bool ok = w.OpenPictureFile(path);
    if (opened != nullptr) *opened = ok;
    return text;
  }
  // A tiny little-endian TIFF of 4 x 4 pixels with the given sample layout.
  QByteArray Tiff(int photometric, int samples, int bits) {
    // Header: little-endian byte order, the number 42 and the first directory at offset 8.
    QByteArray b("II*\0\x08\0\0\0", 8);
    // The entry with tag 273 holds 8 + 2 + 9 * 12 + 4 = 122, the size of the header, entry count,
    // nine 12-byte entries and next-directory offset, which is where the appended samples start;
    // tag 279 holds their byte count.
    const struct {
      uint16_t tag;
      uint32_t value;
    } entries[] = {{256, 4}, {257, 4}, {258, uint32_t(bits)}, {259, 1}, {262, uint32_t(photometric)},
                   {273, 8 + 2 + 9 * 12 + 4}, {277, uint32_t(samples)}, {278, 4}, {279, uint32_t(4 * 4 * samples * bits / 8)}};
    // Both writers put the low byte first, matching the "II" order of the header.
    auto put16 = [&b](uint16_t v) { b.append(char(v & 255)).append(char(v >> 8)); };
    auto put32 = [&](uint32_t v) { put16(uint16_t(v & 0xFFFF)); put16(uint16_t(v >> 16)); };
    // The entry count, which must equal the nine entries written below.
    put16(9);
    for (const auto& e : entries) {
      put16(e.tag);
      // Type 4 for tags 273 and 279 and 3 for the rest, each with a count of 1; a type-3 value
      // sits in the low two bytes of its 4-byte field, which put32 writes first.
      put16(e.tag == 273 || e.tag == 279 ? 4 : 3);
      put32(1);
      put32(e.value);
    }
    // A next-directory offset of 0 ends the directory chain.
    put32(0);
    // Samples follow directly, all 0x55; Tiff(4, 1, 8) appends 4 * 4 * 1 * 8 / 8 = 16 bytes.
    b.append(QByteArray(4 * 4 * samples * bits / 8, '\x55'));
    return b;
  }
  std::vector<uint8_t> Pixels() {
    TBitmap* b = v().GetBitmap();
    std::vector<uint8_t> out;
    // Copies RowLen bytes per row, padding included, so two calls on an untouched bitmap compare
    // equal byte for byte.
    for (int y = 0; y < b->Height(); ++y) out.insert(out.end(), b->ScanLine(y), b->ScanLine(y) + b->RowLen());
    return out;
  }
};

}  // namespace

// Before any file the title is the bare application title; after opening it gains the file name in
// front.
TEST_F(ViewerLoad, TitleAndStatusBarDescribeTheOpenedPicture) {
  EXPECT_EQ(w.windowTitle(), kApplicationTitle);
  const QString p = MakePicture("holiday 7.png", 300, 200);
  ASSERT_TRUE(w.OpenPictureFile(p));
  EXPECT_EQ(w.windowTitle(), QString("holiday 7.png - ") + kApplicationTitle);
  EXPECT_EQ(w.CurrentFile(), QFileInfo(p).absoluteFilePath());
  const QString info = w.findChild<QLabel*>("StatusInfo")->text();
  // The dimensions are written with a multiplication sign, not the letter x.
  EXPECT_TRUE(info.contains("300 × 200")) << info.toStdString();
  EXPECT_TRUE(info.contains("24 bit")) << info.toStdString();
  EXPECT_TRUE(info.contains(QString("%1 %").arg(QString::number(v().Zoom(), 'f', 0)))) << info.toStdString();
  // The size is expected exactly as QLocale formats it with one decimal in its traditional
  // 1024-based units.
  EXPECT_TRUE(info.contains(QLocale::system().formattedDataSize(QFileInfo(p).size(), 1, QLocale::DataSizeTraditionalFormat)))
      << info.toStdString();
}

// Each failed open shows one box with the plain reason, returns false and leaves the picture,
// zoom, title and image parameters of the earlier good file in place.
TEST_F(ViewerLoad, FilesThatCannotBeReadShowTheReasonAndKeepThePreviousPicture) {
  ASSERT_TRUE(w.OpenPictureFile(MakePicture("good.png", 120, 90)));
  const std::vector<uint8_t> before = Pixels();
  const double zoom = v().Zoom();
  const QString title = w.windowTitle();
  WriteBytes("fake.png", "this is only text, not a picture\n");
  WriteBytes("layout.tif", Tiff(4, 1, 8));  // a transparency mask: a layout the reader does not take
  WriteBytes("empty.jpg", QByteArray());
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {{"fake.png", "not a PNG file"},
               {"layout.tif", "TIFF photometric interpretation and samples not supported"},
               {"empty.jpg", "not a JPEG file"},
               {"missing.png", "the file does not exist"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Starts true so the later check proves OpenPictureFile returned false.
    bool opened = true;
    // The expected text is Cannot open "<name>": <reason>. with the bare file name.
    EXPECT_EQ(OpenAnswering(Path(c.file), &opened), QString("Cannot open \"%1\": %2.").arg(c.file, c.reason));
    EXPECT_FALSE(opened);
    EXPECT_EQ(Pixels(), before);
    EXPECT_EQ(v().GetBitmap()->Width(), 120);
    EXPECT_DOUBLE_EQ(v().Zoom(), zoom);
    EXPECT_EQ(w.windowTitle(), title);
    EXPECT_EQ(v().ImageIO().Params().Width, 120);  // the parameters are the shown picture's
  }
}

// BMP data under a .png name opens without a box, so the reader goes by the bytes, not the
// extension.
TEST_F(ViewerLoad, AFileNamedWronglyOpensByItsContent) {
  QImage img(40, 30, QImage::Format_RGB888);
  img.fill(QColor(10, 200, 30));
  ASSERT_TRUE(img.save(Path("really_a_bmp.png"), "BMP"));
  bool opened = false;
  EXPECT_EQ(OpenAnswering(Path("really_a_bmp.png"), &opened), "");
  EXPECT_TRUE(opened);
  EXPECT_EQ(v().GetBitmap()->Width(), 40);
}

// The first 60 % of a sample BMP from the test data still opens: part of the picture is shown, and
// a status warning starting with "Damaged file" stays until a sound file is opened.
TEST_F(ViewerLoad, DamagedFileShowsItsPartWithAStatusWarning) {
  QFile whole(QString::fromStdString(TestDataPath("bmpsuite/g/pal8rle.bmp")));
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  // Integer arithmetic: a 1000-byte file would keep 600 bytes.
  WriteBytes("cut.bmp", bytes.left(bytes.size() * 6 / 10));
  bool opened = false;
  EXPECT_EQ(OpenAnswering(Path("cut.bmp"), &opened), "");
  EXPECT_TRUE(opened);
  EXPECT_EQ(v().GetBitmap()->Width(), 127);
  auto* warning = w.findChild<QLabel*>("StatusWarning");
  EXPECT_FALSE(warning->isHidden());
  EXPECT_TRUE(warning->text().startsWith("Damaged file")) << warning->text().toStdString();
  ASSERT_TRUE(w.OpenPictureFile(MakePicture("fine.png", 10, 10)));
  EXPECT_TRUE(warning->isHidden());
}

TEST_F(ViewerLoad, NaturalOrderAsFileManagersSort) {
  QStringList names = {"img10.png", "IMG2.png", "img1.png", "b.png", "A.png", "img2b.png"};
  // NaturalLess ignores case and compares digit runs by value, so img2b follows IMG2 and img10
  // comes last.
  std::sort(names.begin(), names.end(), NaturalLess);
  EXPECT_EQ(names, QStringList({"A.png", "b.png", "img1.png", "IMG2.png", "img2b.png", "img10.png"}));
}

// The folder's six picture files in natural order are pic1, pic2, pic3, pic4, pic5 and pic10, with
// widths 32, 31, 33, unreadable, 35 and 30.
TEST_F(ViewerLoad, NextAndPreviousWalkTheFolderSkippingUnreadableFiles) {
  MakePicture("pic10.png", 30, 20);
  MakePicture("pic2.bmp", 31, 20);
  MakePicture("pic1.png", 32, 20);
  MakePicture("pic3.jpg", 33, 20);
  WriteBytes("pic4.png", "broken");
  MakePicture("pic5.tif", 35, 20);
  WriteBytes("notes.txt", "not a picture type at all");
  ASSERT_TRUE(w.OpenPictureFile(Path("pic2.bmp")));
  // pic4.png stays in the list by its type; only the text file is left out.
  EXPECT_EQ(w.BrowseList().size(), 6);  // the text file is no picture
  // pic2.bmp is second in natural order.
  EXPECT_EQ(w.BrowseIndex(), 1);
  const auto width = [&] { return v().GetBitmap()->Width(); };
  Key(Qt::Key_PageDown);
  EXPECT_EQ(width(), 33);
  Key(Qt::Key_PageDown);  // pic4.png is broken: skipped with a word
  EXPECT_EQ(width(), 35);
  // The skipped file is named in the status bar message.
  EXPECT_TRUE(w.statusBar()->currentMessage().contains("pic4.png")) << w.statusBar()->currentMessage().toStdString();
  Key(Qt::Key_PageDown);
  EXPECT_EQ(width(), 30);  // pic10 after pic5
  Key(Qt::Key_PageDown);  // the end: nothing changes
  EXPECT_EQ(width(), 30);
  EXPECT_TRUE(w.statusBar()->currentMessage().contains("No next picture"));
  // Going back shows pic5, pic3 (pic4 skipped again), pic2 and pic1, ending at index 0.
  for (int expected : {35, 33, 31, 32}) {
    Key(Qt::Key_PageUp);
    EXPECT_EQ(width(), expected);
  }
  EXPECT_EQ(w.BrowseIndex(), 0);  // and browsing never stopped at a message box
}

TEST_F(ViewerLoad, BrowseListGivenByTheCaller) {
  const QString a = MakePicture("a.png", 11, 10), b = MakePicture("b.png", 12, 10), c = MakePicture("c.png", 13, 10);
  // The given list holds c then a, with index 0 for c.
  w.SetBrowseList({c, a}, 0);
  ASSERT_TRUE(w.OpenPictureFile(c));
  EXPECT_EQ(w.BrowseList().size(), 2);  // a file of the list keeps the list
  w.NextPicture();
  EXPECT_EQ(v().GetBitmap()->Width(), 11);
  EXPECT_EQ(w.BrowseIndex(), 1);
  // b is not in the list, so the list becomes its folder, a, b and c, with b at index 1.
  ASSERT_TRUE(w.OpenPictureFile(b));  // a file outside it brings its folder
  EXPECT_EQ(w.BrowseList().size(), 3);
  EXPECT_EQ(w.BrowseIndex(), 1);
  w.SetBrowseList({a}, 0);  // so does a list of the one file (a single name on the command line)
  ASSERT_TRUE(w.OpenPictureFile(a));
  EXPECT_EQ(w.BrowseList().size(), 3);
  EXPECT_EQ(w.BrowseIndex(), 0);
}

TEST_F(ViewerLoad, TransparentPixelsShowTheChessboard) {
  // The ARGB picture from MakePicture has alpha 0 in its left half and 255 in its right.
  ASSERT_TRUE(w.OpenPictureFile(MakePicture("half.png", 200, 100, QImage::Format_ARGB32)));
  ASSERT_TRUE(v().HasAlphaChannel());
  QApplication::processEvents();
  v().Repaint();
  const TBitmap& back = v().BackBuffer();
  // Left half transparent: the chessboard's two greys, not the black stored under it.
  const int y0 = v().ImageTop() + 2, y1 = v().ImageTop() + v().DestHeight() - 3;
  const int xl = v().ImageLeft() + 2, xr = v().ImageLeft() + v().DestWidth() / 2 - 3;
  std::set<TColor> seen;
  for (int y = y0; y < y1; y += 3)
    for (int x = xl; x < xr; x += 3) {
      // The back buffer is read as 3 bytes per pixel in blue, green, red order.
      const uint8_t* p = back.ScanLine(y) + 3 * x;
      seen.insert(RGBColor(p[2], p[1], p[0]));
      // Each sample must be light: its three bytes sum to more than 300.
      EXPECT_GT(int(p[0]) + p[1] + p[2], 3 * 100) << x << "," << y;
    }
  // At least two different colours show a pattern rather than one flat fill.
  EXPECT_GE(seen.size(), 2u);
}

TEST_F(ViewerLoad, TransparentPixelsPrintOverWhitePaper) {
  ASSERT_TRUE(w.OpenPictureFile(MakePicture("half.png", 64, 32, QImage::Format_ARGB32)));
  // Static so the capture-less runner can fill them.
  static std::vector<uint8_t> printedLeft, printedRight;
  // The current runner is kept and put back after the click, so later tests get the usual one.
  const TIEPrintDialogRunner saved = IEPrintDialogRunner();
  // The replacement copies pixel 3 (transparent half) and pixel 60 (opaque half) of row 5 from the
  // bitmap handed over for printing, then returns false.
  IESetPrintDialogRunner([](ZIzaraRuDO& io, int) {
    TIEBitmap* b = io.IEBitmap();
    const uint8_t* row = b->ScanLine(5);
    printedLeft.assign(row + 3 * 3, row + 3 * 4);
    printedRight.assign(row + 3 * 60, row + 3 * 61);
    return false;
  });
  w.SpeedButton1Click();
  IESetPrintDialogRunner(saved);
  // The transparent pixel prints white; the opaque one at x = 60, y = 5 keeps red 420 & 255 = 164,
  // green 25 and blue 65.
  EXPECT_EQ(printedLeft, std::vector<uint8_t>({255, 255, 255}));
  // Opaque pixels print as they are: (60 * 7, 5 * 5, 65) in BGR order.
  EXPECT_EQ(printedRight, std::vector<uint8_t>({65, 25, (60 * 7) & 255}));
  // The shown picture and its alpha stay as they were.
  EXPECT_TRUE(v().HasAlphaChannel());
  // Mask byte 3 of row 5 lies in the transparent half and is still 0.
  EXPECT_EQ(v().AlphaChannel()->ScanLine(5)[3], 0);
}

// Black pixels under alpha 0, 128 and 255 become 255, 127 and 0: each channel moves toward white
// by 255 - alpha, for 128 that is 255 * 127 / 255 = 127.
TEST(ComposeOverWhite, BlendsByAlphaAndRefusesAMaskOfAnotherSize) {
  TBitmap pic;
  pic.SetPixelFormat(pf24bit);
  pic.SetSize(3, 1);
  uint8_t* r = pic.ScanLine(0);
  for (int i = 0; i < 9; ++i) r[i] = 0;
  TIEMask a;
  a.AllocateBits(3, 1, 8);
  a.ScanLine(0)[0] = 0;
  a.ScanLine(0)[1] = 128;
  a.ScanLine(0)[2] = 255;
  TBitmap out;
  ASSERT_TRUE(ComposeOverWhite(pic, a, out));
  EXPECT_EQ(out.ScanLine(0)[0], 255);
  EXPECT_EQ(out.ScanLine(0)[3], 127);
  EXPECT_EQ(out.ScanLine(0)[6], 0);
  // A 2 x 1 mask does not match the 3 x 1 picture, and the call returns false.
  TIEMask wrong;
  wrong.AllocateBits(2, 1, 8);
  EXPECT_FALSE(ComposeOverWhite(pic, wrong, out));
}

// The reason is built from the message and two file types, such as an empty message on BMP giving
// "damaged BMP file"; a message with no rule passes through unchanged.
TEST(PlainLoadReason, NamesTheFormatInPlainWords) {
  EXPECT_EQ(PlainLoadReason("PNG header is not readable", ftPNG, ftUnknown), "not a PNG file");
  EXPECT_EQ(PlainLoadReason("unsupported sample layout", ftTIFF, ftTIFF), "unsupported TIFF sample layout");
  EXPECT_EQ(PlainLoadReason("anything", ftICO, ftCUR), "anything");
  EXPECT_EQ(PlainLoadReason("TIFF: LogLuv pages are not supported", ftTIFF, ftTIFF),
            "TIFF LogLuv pages are not supported");
  EXPECT_EQ(PlainLoadReason("Not enough data", ftBMP, ftBMP), "not enough data");
  EXPECT_EQ(PlainLoadReason("", ftICO, ftUnknown), "not an icon file");
  EXPECT_EQ(PlainLoadReason("", ftBMP, ftBMP), "damaged BMP file");
  EXPECT_EQ(PlainLoadReason("unknown file extension", ftUnknown, ftUnknown), "unknown file extension");
}
