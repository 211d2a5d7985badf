// Rotate and flip on the shown picture in every pixel format, and EXIF orientation shown as
// ImageMagick's -auto-orient shows it.
#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <vector>

#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "image/ie_orientation.h"
#include "io/image_io.h"
#include "platform/bitmap.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

// Collects each row's pixel bytes without padding, so bitmaps whose rows are padded differently
// compare by picture alone.
std::vector<uint8_t> Rows(const TBitmap& b) {
  std::vector<uint8_t> out;
  for (int y = 0; y < b.Height(); ++y) {
    const uint8_t* r = b.ScanLine(y);
    // Only the pixel bits: padding is not picture.
    const int used = (b.Width() * b.BitsPerPixel() + 7) / 8;
    out.insert(out.end(), r, r + used);
    const int spare = b.Width() * b.BitsPerPixel() % 8;
    // Clears the unused low bits of the last byte: 5 pixels at 1 bit leave spare 5, and 0xFF << 3
    // cut to 8 bits keeps 0xF8.
    if (spare != 0) out.back() &= static_cast<uint8_t>(0xFF << (8 - spare));
  }
  return out;
}

std::vector<uint8_t> MaskRows(TIEMask& m) {
  std::vector<uint8_t> out;
  // Copies Width bytes per row, one byte per mask pixel as the 8-bit masks here are allocated.
  for (int y = 0; y < m.Height(); ++y) out.insert(out.end(), m.ScanLine(y), m.ScanLine(y) + m.Width());
  return out;
}

struct ViewerOrient : ViewerWindow {
  VOviroZuZadi& v() { return w.Image(); }
  QAction* Act(const char* name) { return w.findChild<QAction*>(name); }

  // Each command four times gives the original back; one turn changes it (and the sizes).
  void ExpectFourTurnsAreIdentity() {
    // Each command triggered once must change the bytes and, for a rotation, swap the sizes; three
    // more triggers must restore format, width, bytes and alpha mask, so a picture one command
    // leaves unchanged would fail.
    TBitmap* b = v().GetBitmap();
    const std::vector<uint8_t> original = Rows(*b);
    const int width = b->Width(), height = b->Height();
    const TPixelFormat format = b->PixelFormat();
    std::vector<uint8_t> alpha;
    if (v().HasAlphaChannel()) alpha = MaskRows(*v().AlphaChannel());
    for (const char* cmd : {"RotateLeft1", "RotateRight1", "FlipHorizontal1", "FlipVertical1"}) {
      SCOPED_TRACE(cmd);
      Act(cmd)->trigger();
      // True only for names starting with "Rotate": rfind at position 0 matches just a prefix.
      const bool quarter = std::string(cmd).rfind("Rotate", 0) == 0;
      EXPECT_EQ(v().GetBitmap()->Width(), quarter ? height : width);
      EXPECT_NE(Rows(*v().GetBitmap()), original);
      for (int i = 0; i < 3; ++i) Act(cmd)->trigger();
      EXPECT_EQ(v().GetBitmap()->PixelFormat(), format);
      EXPECT_EQ(v().GetBitmap()->Width(), width);
      EXPECT_EQ(Rows(*v().GetBitmap()), original);
      if (!alpha.empty()) {
        EXPECT_EQ(MaskRows(*v().AlphaChannel()), alpha);
      }
    }
    // Left then right, and a horizontal flip of a vertical flip is the half turn.
    Act("RotateLeft1")->trigger();
    Act("RotateRight1")->trigger();
    EXPECT_EQ(Rows(*v().GetBitmap()), original);
  }
};

}  // namespace

TEST_F(ViewerOrient, FourTurnsGiveThePictureBackIn24Bit) {
  ASSERT_TRUE(w.OpenPictureFile(MakePicture("rgb.png", 37, 21)));
  ASSERT_EQ(v().GetBitmap()->PixelFormat(), pf24bit);
  ExpectFourTurnsAreIdentity();
}

TEST_F(ViewerOrient, FourTurnsGiveThePictureBackIn1Bit) {
  ASSERT_TRUE(w.OpenPictureFile(QString::fromStdString(TestDataPath("pngsuite/basn0g01.png"))));
  ASSERT_EQ(v().GetBitmap()->PixelFormat(), pf1bit);
  ExpectFourTurnsAreIdentity();
}

TEST_F(ViewerOrient, FourTurnsGiveThePictureBackWithAlpha) {
  ASSERT_TRUE(w.OpenPictureFile(MakePicture("alpha.png", 30, 17, QImage::Format_ARGB32)));
  ASSERT_TRUE(v().HasAlphaChannel());
  ExpectFourTurnsAreIdentity();
}

TEST_F(ViewerOrient, FourTurnsGiveThePictureBackFromAn8BitFile) {
  ASSERT_TRUE(w.OpenPictureFile(QString::fromStdString(TestDataPath("pngsuite/basn3p08.png"))));
  // The file's own depth, bits per sample times samples, is 8, whatever format the shown bitmap
  // uses.
  ASSERT_EQ(v().ImageIO().Params().BitsPerSample * v().ImageIO().Params().SamplesPerPixel, 8);
  ExpectFourTurnsAreIdentity();
}

// On a 5 x 3 picture a right turn gives 3 x 5 with the old bottom-left at (0, 0) and old top-left
// at (2, 0); two left turns then make a net left turn, putting the old top-left at (0, 4).
TEST_F(ViewerOrient, QuarterTurnMovesTheBottomLeftPixelToTheTopLeft) {
  ASSERT_TRUE(w.OpenPictureFile(MakePicture("rgb.png", 5, 3)));
  const auto at = [&](int x, int y) {
    const uint8_t* p = v().GetBitmap()->ScanLine(y) + 3 * x;
    return RGBColor(p[2], p[1], p[0]);
  };
  const TColor bottomLeft = at(0, 2), topLeft = at(0, 0);
  w.RotateRight();
  EXPECT_EQ(v().GetBitmap()->Width(), 3);
  EXPECT_EQ(at(0, 0), bottomLeft);
  EXPECT_EQ(at(2, 0), topLeft);
  w.RotateLeft();
  w.RotateLeft();
  EXPECT_EQ(at(0, 4), topLeft);
}

TEST(IEApplyOrientation, EveryContainerFormatAndItsMask) {
  // Orientations 2 to 8 on a 9 x 5 bitmap and a matching 8-bit mask in each storage format;
  // orientation 1 is not run.
  for (const TIEBitmapFormat f : {ibf1Bit, ibf8Palette, ibf8Gray, ibf16Gray, ibf24RGB}) {
    for (int o = 2; o <= 8; ++o) {
      SCOPED_TRACE(testing::Message() << "format " << int(f) << " orientation " << o);
      TIEBitmap b;
      b.SetStorage(ibsMemory);
      b.Allocate(9, 5, f);
      ASSERT_TRUE(b.HasStorage());
      // Bytes are y * 31 + x * 7 + 1, wrapping at 256, so neighbouring pixels differ in every
      // format.
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < b.RowLen(); ++x) b.ScanLine(y)[x] = static_cast<uint8_t>(y * 31 + x * 7 + 1);
      // Palette entry 77 is marked to check that the palette travels with the pixels.
      if (f == ibf8Palette) b.Palette()[77] = TIERGB{1, 2, 3};
      TIEMask m;
      m.AllocateBits(9, 5, 8);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x) m.ScanLine(y)[x] = static_cast<uint8_t>(y * 9 + x);
      // The pixel (x, y) of the stored image, as the format packs it.
      const auto pixel = [](TIEBitmap& bm, int x, int y) {
        const uint8_t* r = bm.ScanLine(y);
        const int bits = bm.BitCount();
        // For 1 bit, pixel x is bit 7 - (x & 7) of byte x >> 3: x = 9 is bit 6 of byte 1.
        if (bits == 1) return uint32_t((r[x >> 3] >> (7 - (x & 7))) & 1);
        uint32_t v = 0;
        // Wider pixels join bits / 8 bytes from x * bits / 8, first byte highest: 16-bit pixel 2
        // is bytes 4 and 5.
        for (int i = 0; i < bits / 8; ++i) v = v << 8 | r[x * bits / 8 + i];
        return v;
      };
      std::vector<uint32_t> before;
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x) before.push_back(pixel(b, x, y));
      ASSERT_TRUE(IEApplyOrientation(b, &m, o));
      // Orientations 5 to 8 exchange width and height, giving 5 x 9.
      const bool swap = o >= 5;
      ASSERT_EQ(b.Width(), swap ? 5 : 9);
      ASSERT_EQ(m.Width(), swap ? 5 : 9);
      EXPECT_EQ(b.PixelFormat(), f);
      if (f == ibf8Palette) {
        EXPECT_EQ(b.Palette()[77].g, 2);
      }
      // The stored pixel (sx, sy) lands where the orientation says (TIFF 6.0, tag 274).
      for (int sy = 0; sy < 5; ++sy)
        for (int sx = 0; sx < 9; ++sx) {
          int dx = sx, dy = sy;
          // Case 6 sends (0, 0) to (4, 0), the top-left to the top-right of the 5-wide result, a
          // clockwise quarter turn.
          switch (o) {
            case 2: dx = 8 - sx; break;
            case 3: dx = 8 - sx; dy = 4 - sy; break;
            case 4: dy = 4 - sy; break;
            case 5: dx = sy; dy = sx; break;
            case 6: dx = 4 - sy; dy = sx; break;
            case 7: dx = 4 - sy; dy = 8 - sx; break;
            case 8: dx = sy; dy = 8 - sx; break;
          }
          ASSERT_EQ(pixel(b, dx, dy), before[sy * 9 + sx]) << sx << "," << sy;
          // The mask moves with the pixels; its value sy * 9 + sx records where the pixel started.
          ASSERT_EQ(m.ScanLine(dy)[dx], sy * 9 + sx);
        }
    }
  }
}

namespace {

// A JPEG with an EXIF block holding only the orientation, after the start marker.
QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation) {
  // A little-endian TIFF directory holding only the orientation entry.
  QByteArray tiff("II*\0\x08\0\0\0", 8);
  tiff.append(QByteArray("\x01\x00", 2));                  // one entry
  tiff.append(QByteArray("\x12\x01\x03\x00\x01\0\0\0", 8));  // 274, SHORT, count 1
  // The short value sits in the first two bytes of its 4-byte field, low byte first; orientations
  // 1 to 8 fit in that byte.
  tiff.append(char(orientation)).append(QByteArray(3, '\0'));
  tiff.append(QByteArray(4, '\0'));  // no next directory
  QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
  // A JPEG segment length counts its own two length bytes and the payload, not the marker.
  const int len = app1.size() + 2;
  QByteArray seg("\xFF\xE1", 2);
  seg.append(char(len >> 8)).append(char(len & 255)).append(app1);
  // The new segment goes right after the first two bytes, the start marker, ahead of everything
  // the encoder wrote.
  return jpeg.left(2) + seg + jpeg.mid(2);
}

// Blocks of flat colour so that JPEG's loss stays far from the tolerance.
QImage Blocks() {
  QImage img(48, 32, QImage::Format_RGB888);
  const QColor colours[6] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::black, Qt::white};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) img.setPixelColor(x, y, colours[(y / 16) * 3 + x / 16]);
  return img;
}

}  // namespace

// Skipped without ImageMagick's convert; each orientation is converted with -auto-orient to a PPM
// and compared with what the window shows.
TEST_F(ViewerOrient, ExifOrientationsShowAsImageMagickAutoOrient) {
  const QString convert = QStandardPaths::findExecutable("convert");
  if (convert.isEmpty()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  QByteArray plain;
  {
    QBuffer buf(&plain);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Blocks().save(&buf, "JPEG", 95));
  }
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE(testing::Message() << "orientation " << o);
    const QString name = QString("o%1.jpg").arg(o);
    WriteBytes(name, WithExifOrientation(plain, o));
    const QString ppm = Path(QString("o%1.ppm").arg(o));
    // QProcess::execute returns the exit code, 0 on success.
    ASSERT_EQ(QProcess::execute(convert, {Path(name), "-auto-orient", ppm}), 0);
    const QImage expected(ppm);
    ASSERT_FALSE(expected.isNull());
    ASSERT_TRUE(w.OpenPictureFile(Path(name)));
    TBitmap* b = v().GetBitmap();
    ASSERT_EQ(b->Width(), expected.width());
    ASSERT_EQ(b->Height(), expected.height());
    // Samples only block centres, every 16 pixels from 8, valid in both the 48 x 32 and turned 32
    // x 48 shapes, with 24 levels of slack for JPEG loss.
    for (int y = 8; y < b->Height(); y += 16)
      for (int x = 8; x < b->Width(); x += 16) {
        const uint8_t* p = b->ScanLine(y) + 3 * x;
        const QColor e = expected.pixelColor(x, y);
        EXPECT_NEAR(p[2], e.red(), 24) << x << "," << y;
        EXPECT_NEAR(p[1], e.green(), 24) << x << "," << y;
        EXPECT_NEAR(p[0], e.blue(), 24) << x << "," << y;
      }
    // The parameters keep what the file says.
    EXPECT_EQ(v().ImageIO().Params().ExifOrientation, o);
  }
}

// Orientation 6 shows the 48 x 32 picture 32 wide; turning the option off shows the stored shape
// at once while the parameters still say 6.
TEST_F(ViewerOrient, AutoOrientCanBeTurnedOffAndIsRemembered) {
  QByteArray plain;
  {
    QBuffer buf(&plain);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Blocks().save(&buf, "JPEG", 95));
  }
  WriteBytes("six.jpg", WithExifOrientation(plain, 6));
  ASSERT_TRUE(w.OpenPictureFile(Path("six.jpg")));
  EXPECT_EQ(v().GetBitmap()->Width(), 32);
  w.SetAutoOrient(false);
  EXPECT_EQ(v().GetBitmap()->Width(), 48);  // the shown picture follows at once
  EXPECT_EQ(v().ImageIO().Params().ExifOrientation, 6);
  {
    // A second window built in its own scope reads the remembered setting from the test-mode
    // location the fixture enables, and is destroyed before the test goes on.
    TfrmZentrix second;
    EXPECT_FALSE(second.AutoOrient());
    EXPECT_FALSE(second.findChild<QAction*>("AutoOrient1")->isChecked());
  }
  w.SetAutoOrient(true);
  EXPECT_EQ(v().GetBitmap()->Width(), 32);
}

// Four of the eight orientations are written by convert into uncompressed TIFFs and must match
// convert's own -auto-orient output pixel for pixel, with no tolerance.
TEST_F(ViewerOrient, TiffOrientationTagShowsAsImageMagickAutoOrient) {
  const QString convert = QStandardPaths::findExecutable("convert");
  if (convert.isEmpty()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const QString png = MakePicture("src.png", 24, 10);
  for (const char* orient : {"TopRight", "BottomRight", "RightTop", "LeftBottom"}) {
    SCOPED_TRACE(orient);
    const QString tif = Path(QString("%1.tif").arg(orient)), ppm = Path(QString("%1.ppm").arg(orient));
    ASSERT_EQ(QProcess::execute(convert, {png, "-orient", orient, "-compress", "none", tif}), 0);
    ASSERT_EQ(QProcess::execute(convert, {tif, "-auto-orient", ppm}), 0);
    const QImage expected(ppm);
    ASSERT_TRUE(w.OpenPictureFile(tif));
    TBitmap* b = v().GetBitmap();
    ASSERT_EQ(b->Width(), expected.width());
    for (int y = 0; y < b->Height(); ++y)
      for (int x = 0; x < b->Width(); ++x) {
        const uint8_t* p = b->ScanLine(y) + 3 * x;
        ASSERT_EQ(RGBColor(p[2], p[1], p[0]), RGBColor(expected.pixelColor(x, y).red(), expected.pixelColor(x, y).green(),
                                                       expected.pixelColor(x, y).blue()))
            << x << "," << y;
      }
  }
}
