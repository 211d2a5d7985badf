// The result pane shows what saving with the chosen parameters gives, and the size labels
// show the source's and the written stream's size.
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QComboBox>
#include <QToolButton>
#include <set>

#include "dialogs/save_previews_pages.h"
#include "image/nul_stream.h"
#include "platform/stream.h"
#include "tests/dialogs_save/save_fixture.h"
#include "view/image_view.h"

namespace {

// Encodes image with params into a memory stream and decodes it again, as a caller would.
struct RoundTrip {
  // size is the number of bytes the writer put into the stream; decoded is a bitmap of the test's
  // own that the reader fills.
  int64_t size = 0;
  std::unique_ptr<TIEBitmap> decoded = std::make_unique<TIEBitmap>();
};

// The writer is attached to a copy rather than to image, and it writes with exactly the parameters
// given. The stream is rewound to its start before the reader loads from it, because after writing
// its position is at the end. Aborting is checked after each step so that an encoder or decoder
// failure shows up here rather than as a pixel mismatch.
RoundTrip EncodeDecode(TIEBitmap& image, const TIOParamsVals& params, TIEFileType type) {
  RoundTrip r;
  TIEBitmap copy;
  copy.Assign(&image);
  ZIzaraRuDO writer;
  writer.SetAttachedIEBitmap(&copy);
  writer.Params().Assign(params);
  TMemoryStream stream;
  writer.SaveToStreamFormat(stream, type);
  EXPECT_FALSE(writer.Aborting());
  r.size = stream.Size();
  stream.Seek(0, soBeginning);
  ZIzaraRuDO reader;
  reader.SetAttachedIEBitmap(r.decoded.get());
  reader.LoadFromStreamFormat(stream, type);
  EXPECT_FALSE(reader.Aborting());
  return r;
}

// The bitmap the form's result pane displays, reached through its image IO.
TIEBitmap& ResultImage(TfIOPreviews& f) { return *f.Result().ImageIO().IEBitmap(); }

// Packs each pixel's three bytes into one 24-bit value, first byte lowest, reading 3 bytes per
// pixel from each scan line. For example, bytes 255, 255, 255 give 0xFFFFFF, and bytes 0, 0, 0
// give 0.
std::set<uint32_t> Colors(TIEBitmap& b) {
  std::set<uint32_t> s;
  for (int y = 0; y < b.Height(); ++y) {
    const uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x) s.insert(row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16);
  }
  return s;
}

// At quality 30, the pane must equal an independent decode of the same JPEG stream, and Label10
// must show that stream's size. Label8 shows the source's size.
TEST_F(SaveForm, JpegResultIsTheDecodedStream) {
  io.Params().FileType = ftJPEG;
  io.Params().JpegQuality = 30;
  Show(2, false);
  RoundTrip ref = EncodeDecode(image, io.Params(), ftJPEG);
  ASSERT_GT(ref.size, 0);
  EXPECT_TRUE(SamePixels(ResultImage(*form), *ref.decoded));
  EXPECT_EQ(Child<QLabel>(*form, "Label10")->text(), BytesText(ref.size));
  EXPECT_EQ(Child<QLabel>(*form, "Label8")->text(), "3600 bytes");
  // Lossy: the result is not the source.
  EXPECT_FALSE(SamePixels(ResultImage(*form), image));
}

// Checking SpeedButton1 disables the Preview button, and each slider move then re-encodes at once.
// Each quality (5, 60, 95) is compared with a reference round trip made at that quality.
TEST_F(SaveForm, LockedQualityRecomputesAtEachStep) {
  io.Params().FileType = ftJPEG;
  Show(2, false);
  Child<QToolButton>(*form, "SpeedButton1")->setChecked(true);
  EXPECT_FALSE(Child<QPushButton>(*form, "Button3")->isEnabled());
  for (int q : {5, 60, 95}) {
    Child<QSlider>(*form, "TrackBar1")->setValue(q);
    // p starts as a copy of io.Params(), so the reference differs from the form's parameters only
    // in JpegQuality.
    TIOParamsVals p(nullptr);
    p.Assign(io.Params());
    p.JpegQuality = q;
    RoundTrip ref = EncodeDecode(image, p, ftJPEG);
    EXPECT_EQ(Child<QLabel>(*form, "Label10")->text(), BytesText(ref.size)) << q;
    EXPECT_TRUE(SamePixels(ResultImage(*form), *ref.decoded)) << q;
  }
}

// Without the lock, a slider move leaves Label10 as it was; only clicking Button3 recomputes it,
// here at quality 98.
TEST_F(SaveForm, UnlockedChangesWaitForPreview) {
  io.Params().FileType = ftJPEG;
  Show(2, false);
  const QString before = Child<QLabel>(*form, "Label10")->text();
  Child<QSlider>(*form, "TrackBar1")->setValue(98);
  EXPECT_EQ(Child<QLabel>(*form, "Label10")->text(), before);
  Child<QPushButton>(*form, "Button3")->click();
  TIOParamsVals p(nullptr);
  p.Assign(io.Params());
  p.JpegQuality = 98;
  EXPECT_EQ(Child<QLabel>(*form, "Label10")->text(), BytesText(EncodeDecode(image, p, ftJPEG).size));
}

// Same check for JPEG 2000 at rate 0.1; its sheet shows the written size in Label87.
TEST_F(SaveForm, Jpeg2000ResultIsTheDecodedStream) {
  io.Params().FileType = ftJ2K;
  io.Params().J2kRate = 0.1;
  Show(2, false);
  RoundTrip ref = EncodeDecode(image, io.Params(), ftJ2K);
  ASSERT_GT(ref.size, 0);
  EXPECT_TRUE(SamePixels(ResultImage(*form), *ref.decoded));
  EXPECT_EQ(Child<QLabel>(*form, "Label87")->text(), BytesText(ref.size));
}

struct MeasuredCase {
  TIEFileType type;
  const char* compLabel;
  int bits, samples;
  // maxColors is the number of colours the written file may hold; the result pane must then keep
  // that palette.
  size_t maxColors;  // 0: the source's own colours
};

// Each lossless type writes the source with the given bits and samples. The sheet's label must
// show that byte count, and the result keeps the source width. With maxColors 0 the result equals
// the source. Otherwise it has between 2 and maxColors colours, and ColorMapCount equals
// maxColors. PCX at 1 bit must give exactly black 0 and white 0xFFFFFF.
TEST_F(SaveForm, LosslessFormatsShowSizeAndReducedColours) {
  const MeasuredCase cases[] = {
      {ftBMP, "Label59", 8, 3, 0},  {ftBMP, "Label59", 4, 1, 16}, {ftPCX, "Label65", 1, 1, 2},
      {ftPNG, "Label73", 8, 1, 256}, {ftTGA, "Label81", 8, 3, 0},  {ftTIFF, "Label30", 8, 3, 0},
  };
  for (const MeasuredCase& c : cases) {
    // Type times 100 plus bits tells apart the two BMP cases, at 8 and at 4 bits.
    SCOPED_TRACE(int(c.type) * 100 + c.bits);
    // ResetDefaults runs first so that one case's bits, samples or type do not carry into the
    // next.
    io.Params().ResetDefaults();
    io.Params().FileType = c.type;
    io.Params().BitsPerSample = c.bits;
    io.Params().SamplesPerPixel = c.samples;
    Show(2, false);
    TIEBitmap copy;
    copy.Assign(&image);
    ZIzaraRuDO writer;
    writer.SetAttachedIEBitmap(&copy);
    writer.Params().Assign(io.Params());
    TMemoryStream stream;
    writer.SaveToStreamFormat(stream, c.type);
    ASSERT_FALSE(writer.Aborting());
    EXPECT_EQ(Child<QLabel>(*form, c.compLabel)->text(), BytesText(stream.Size()));
    TIEBitmap& shown = ResultImage(*form);
    ASSERT_EQ(shown.Width(), kW);
    if (c.maxColors == 0) {
      EXPECT_TRUE(SamePixels(shown, image));
    } else {
      const std::set<uint32_t> colors = Colors(shown);
      EXPECT_LE(colors.size(), c.maxColors);
      EXPECT_GT(colors.size(), 1u);
      if (c.maxColors == 2) {
        EXPECT_EQ(colors, (std::set<uint32_t>{0, 0xFFFFFF}));
      }
      EXPECT_EQ(form->Result().ImageIO().Params().ColorMapCount, static_cast<int>(c.maxColors));
    }
  }
}

// The form is built by hand instead of through Show so that its source is the 40 by 30 one-bit
// bitmap rather than the fixture image. Thirty rows of 8 bytes each give the 240 bytes that
// Label57 must show.
TEST_F(SaveForm, OriginalSizeOfABilevelSource) {
  TIEBitmap bw;
  bw.Allocate(40, 30, ibf1Bit);
  bw.Fill(0);
  io.Params().FileType = ftBMP;
  form = std::make_unique<TfIOPreviews>();
  form->SetParams(&io.Params());
  form->SetSource(bw);
  form->SetFormats(PreviewFormatSet(2, ftBMP));
  form->show();
  // Pending events run before the label is read.
  QApplication::processEvents();
  // (40 + 31) div 32 * 4 = 8 bytes a row.
  EXPECT_EQ(Child<QLabel>(*form, "Label57")->text(), "240 bytes");
}

}  // namespace
