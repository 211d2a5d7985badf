// Each sheet's controls edit the right parameters; OK writes them, Apply writes them without
// closing, Cancel writes nothing; the linked TIFF choices.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "tests/dialogs_save/save_fixture.h"

namespace {

// Selecting everything first makes the typed keys replace the old text instead of adding to it.
// keyClicks sends real key events, so the edit reacts as it would to typing.
void Type(QLineEdit* e, const char* text) {
  e->selectAll();
  QTest::keyClicks(e, text);
}

// act drives controls on the shown form; check inspects io.Params() after OK. CancelWritesNothing
// reuses the same table and expects none of these effects.
struct MapCase {
  const char* title;
  TIEFileType fileType;
  bool simplified;
  std::function<void(QWidget&)> act;
  std::function<void(const TIOParamsVals&)> check;
};

// findChild searches all descendants by object name and gives nullptr when nothing matches.
template <typename T>
T* C(QWidget& f, const char* name) {
  return f.findChild<T*>(name);
}

// One entry per sheet behaviour. The two unreadable cases expect quality 50 and rate 1.0, values
// that differ from the 20 and 0.5 the OK test sets beforehand.
const MapCase kCases[] = {
    {"jpeg quality edit", ftJPEG, false, [](QWidget& f) { Type(C<QLineEdit>(f, "Edit1"), "73"); },
     [](const TIOParamsVals& p) { EXPECT_EQ(p.JpegQuality, 73); }},
    {"jpeg quality unreadable", ftJPEG, false, [](QWidget& f) { Type(C<QLineEdit>(f, "Edit1"), "x"); },
     [](const TIOParamsVals& p) { EXPECT_EQ(p.JpegQuality, 50); }},
    {"jpeg options", ftJPEG, false,
     [](QWidget& f) {
       // ComboBox1 index 2 maps to ioJpegFLOAT and ComboBox2 index 1 to ioJpegGrayScale, as the
       // check below reads them.
       C<QSlider>(f, "TrackBar1")->setValue(12);
       C<QComboBox>(f, "ComboBox1")->setCurrentIndex(2);
       C<QSpinBox>(f, "Edit2")->setValue(7);
       C<QComboBox>(f, "ComboBox2")->setCurrentIndex(1);
       C<QCheckBox>(f, "CheckBox1")->setChecked(true);
       C<QCheckBox>(f, "CheckBox2")->setChecked(true);
     },
     [](const TIOParamsVals& p) {
       EXPECT_EQ(p.JpegQuality, 12);
       EXPECT_EQ(p.JpegDCTMethod, ioJpegFLOAT);
       EXPECT_EQ(p.JpegSmoothing, 7);
       EXPECT_EQ(p.JpegColorSpace, ioJpegGrayScale);
       EXPECT_TRUE(p.JpegOptimalHuffman);
       EXPECT_TRUE(p.JpegProgressive);
     }},
    {"jpeg simplified", ftJPEG, true, [](QWidget& f) { C<QSlider>(f, "TrackBar2")->setValue(88); },
     [](const TIOParamsVals& p) { EXPECT_EQ(p.JpegQuality, 88); }},
    {"tiff full", ftTIFF, false,
     [](QWidget& f) {
       // ComboBox3 index 8 is PackBits. Choosing CMYK on ComboBox4 by itself yields 4 samples of 8
       // bits, with no change to ComboBox5.
       C<QComboBox>(f, "ComboBox3")->setCurrentIndex(8);
       C<QSpinBox>(f, "Edit4")->setValue(3);
       C<QComboBox>(f, "ComboBox4")->setCurrentIndex(5);  // CMYK
       C<QSpinBox>(f, "Edit5")->setValue(2);
       C<QSpinBox>(f, "Edit6")->setValue(4);
       Type(C<QLineEdit>(f, "Edit7"), "doc");
       Type(C<QLineEdit>(f, "Edit8"), "desc");
       Type(C<QLineEdit>(f, "Edit9"), "page");
       C<QSpinBox>(f, "Edit10")->setValue(2);
       C<QSpinBox>(f, "Edit11")->setValue(9);
     },
     [](const TIOParamsVals& p) {
       EXPECT_EQ(p.TiffCompression, ioTiffPackBits);
       EXPECT_EQ(p.TiffPageIndex, 3);
       EXPECT_EQ(p.TiffPhotometric, ioTiffCMYK);
       EXPECT_EQ(p.BitsPerSample, 8);
       EXPECT_EQ(p.SamplesPerPixel, 4);
       EXPECT_EQ(p.TiffXPosition, 2);
       EXPECT_EQ(p.TiffYPosition, 4);
       EXPECT_EQ(p.TiffDocumentName, "doc");
       EXPECT_EQ(p.TiffImageDescription, "desc");
       EXPECT_EQ(p.TiffPageName, "page");
       EXPECT_EQ(p.TiffPageNumber, 2);
       EXPECT_EQ(p.TiffPageCount, 9);
     }},
    {"tiff B/W switches to black-is-zero", ftTIFF, false,
     [](QWidget& f) { C<QComboBox>(f, "ComboBox5")->setCurrentIndex(0); },
     [](const TIOParamsVals& p) {
       // Picking B/W (ComboBox5 index 0) changes the photometric as well: black-is-zero, with 1
       // bit and 1 sample.
       EXPECT_EQ(p.TiffPhotometric, ioTiffBlackIsZero);
       EXPECT_EQ(p.BitsPerSample, 1);
       EXPECT_EQ(p.SamplesPerPixel, 1);
     }},
    {"tiff 16 colours switch to palette", ftTIFF, false,
     [](QWidget& f) { C<QComboBox>(f, "ComboBox5")->setCurrentIndex(1); },
     [](const TIOParamsVals& p) {
       // Picking 16 colours switches the photometric to palette at 4 bits.
       EXPECT_EQ(p.TiffPhotometric, ioTiffPalette);
       EXPECT_EQ(p.BitsPerSample, 4);
     }},
    {"tiff grey photometric with 16M switches to 256", ftTIFF, false,
     [](QWidget& f) { C<QComboBox>(f, "ComboBox4")->setCurrentIndex(0); },
     [](const TIOParamsVals& p) {
       // ComboBox4 index 0 is white-is-zero. With the default 16M colours, this grey photometric
       // drops the depth to 8 bits and 1 sample.
       EXPECT_EQ(p.TiffPhotometric, ioTiffWhiteIsZero);
       EXPECT_EQ(p.BitsPerSample, 8);
       EXPECT_EQ(p.SamplesPerPixel, 1);
     }},
    {"tiff simplified packbits 16", ftTIFF, true,
     [](QWidget& f) {
       // On the simplified sheet, ComboBox6 index 6 is PackBits and ComboBox7 index 1 gives 4 bits
       // over 1 sample.
       C<QComboBox>(f, "ComboBox6")->setCurrentIndex(6);
       C<QComboBox>(f, "ComboBox7")->setCurrentIndex(1);
     },
     [](const TIOParamsVals& p) {
       EXPECT_EQ(p.TiffCompression, ioTiffPackBits);
       EXPECT_EQ(p.BitsPerSample, 4);
       EXPECT_EQ(p.SamplesPerPixel, 1);
     }},
    {"tiff simplified G4 then 256", ftTIFF, true,
     [](QWidget& f) {
       // Index 4 of the simplified compression combo is G4 fax.
       auto* comp = C<QComboBox>(f, "ComboBox6");
       comp->setCurrentIndex(4);
       // A fax compression makes the picture bilevel at once.
       EXPECT_EQ(C<QComboBox>(f, "ComboBox7")->currentText(), "2");
       // Choosing 256 colours after a fax compression moves the compression combo back to
       // "Uncompressed", so 8 bits and 1 sample are written without G4.
       C<QComboBox>(f, "ComboBox7")->setCurrentIndex(2);
       EXPECT_EQ(comp->currentText(), "Uncompressed");
     },
     [](const TIOParamsVals& p) {
       EXPECT_EQ(p.TiffCompression, ioTiffUncompressed);
       EXPECT_EQ(p.BitsPerSample, 8);
       EXPECT_EQ(p.SamplesPerPixel, 1);
     }},
    {"tiff simplified G4 alone", ftTIFF, true, [](QWidget& f) { C<QComboBox>(f, "ComboBox6")->setCurrentIndex(4); },
     [](const TIOParamsVals& p) {
       // G4 left alone keeps the bilevel 1 bit and 1 sample it forced.
       EXPECT_EQ(p.TiffCompression, ioTiffG4Fax);
       EXPECT_EQ(p.BitsPerSample, 1);
       EXPECT_EQ(p.SamplesPerPixel, 1);
     }},
    {"gif full", ftGIF, false,
     [](QWidget& f) {
       C<QSpinBox>(f, "Edit12")->setValue(2);
       C<QComboBox>(f, "ComboBox8")->setCurrentIndex(1);  // "4"
       C<QCheckBox>(f, "CheckBox3")->setChecked(true);
       C<QCheckBox>(f, "CheckBox4")->setChecked(true);
       C<QSpinBox>(f, "Edit13")->setValue(25);
       C<QSpinBox>(f, "Edit14")->setValue(5);
       C<QSpinBox>(f, "Edit15")->setValue(6);
     },
     [](const TIOParamsVals& p) {
       // The bit depth follows the colour count: 4 colours need 2 bits, since 2^2 = 4. The
       // simplified GIF case maps index 6, 128 colours, to 7 bits.
       EXPECT_EQ(p.GifImageIndex, 2);
       EXPECT_EQ(p.BitsPerSample, 2);
       EXPECT_EQ(p.SamplesPerPixel, 1);
       EXPECT_TRUE(p.GifTransparent);
       EXPECT_TRUE(p.GifInterlaced);
       EXPECT_EQ(p.GifDelay, 25);
       EXPECT_EQ(p.GifLeft, 5);
       EXPECT_EQ(p.GifTop, 6);
     }},
    {"gif simplified 128", ftGIF, true, [](QWidget& f) { C<QComboBox>(f, "ComboBox9")->setCurrentIndex(6); },
     [](const TIOParamsVals& p) { EXPECT_EQ(p.BitsPerSample, 7); }},
    {"bmp 65536 rle", ftBMP, false,
     [](QWidget& f) {
       // ComboBox10 index 1 writes BmpCompression 1. ComboBox11 index 3 writes 5 bits per sample
       // over 3 samples.
       C<QComboBox>(f, "ComboBox10")->setCurrentIndex(1);
       C<QComboBox>(f, "ComboBox11")->setCurrentIndex(3);
     },
     [](const TIOParamsVals& p) {
       EXPECT_EQ(p.BmpCompression, 1);
       EXPECT_EQ(p.BitsPerSample, 5);
       EXPECT_EQ(p.SamplesPerPixel, 3);
     }},
    {"pcx uncompressed 16", ftPCX, false,
     [](QWidget& f) {
       // Index 0 of ComboBox12 is uncompressed, and index 1 of ComboBox13 gives 4 bits.
       C<QComboBox>(f, "ComboBox12")->setCurrentIndex(0);
       C<QComboBox>(f, "ComboBox13")->setCurrentIndex(1);
     },
     [](const TIOParamsVals& p) {
       EXPECT_EQ(p.PcxCompression, ioPcxUncompressed);
       EXPECT_EQ(p.BitsPerSample, 4);
     }},
    {"png", ftPNG, false,
     [](QWidget& f) {
       // ComboBox14 index 1 gives 8 bits over 1 sample, ComboBox15 index 2 gives the Paeth filter,
       // and ComboBox16 index 9 is stored directly as compression 9.
       C<QComboBox>(f, "ComboBox14")->setCurrentIndex(1);
       C<QComboBox>(f, "ComboBox15")->setCurrentIndex(2);
       C<QCheckBox>(f, "CheckBox5")->setChecked(true);
       C<QComboBox>(f, "ComboBox16")->setCurrentIndex(9);
     },
     [](const TIOParamsVals& p) {
       EXPECT_EQ(p.BitsPerSample, 8);
       EXPECT_EQ(p.SamplesPerPixel, 1);
       EXPECT_EQ(p.PngFilter, ioPngFilterPaeth);
       EXPECT_TRUE(p.PngInterlaced);
       EXPECT_EQ(p.PngCompression, 9);
     }},
    {"tga", ftTGA, false,
     [](QWidget& f) {
       // ComboBox17 index 0 gives 1 bit; unchecking CheckBox6 clears TgaCompressed.
       C<QComboBox>(f, "ComboBox17")->setCurrentIndex(0);
       C<QCheckBox>(f, "CheckBox6")->setChecked(false);
       Type(C<QLineEdit>(f, "Edit16"), "job");
       Type(C<QLineEdit>(f, "Edit17"), "id");
     },
     [](const TIOParamsVals& p) {
       EXPECT_EQ(p.BitsPerSample, 1);
       EXPECT_FALSE(p.TgaCompressed);
       EXPECT_EQ(p.TgaJobName, "job");
       EXPECT_EQ(p.TgaImageID, "id");
     }},
    {"jpeg2000", ftJ2K, false,
     [](QWidget& f) {
       // The rate is typed in thousandths: 250 becomes 0.25. ComboBox18 index 0 is grey scale,
       // written as 8 bits over 1 sample.
       Type(C<QLineEdit>(f, "Edit18"), "250");
       C<QComboBox>(f, "ComboBox18")->setCurrentIndex(0);
     },
     [](const TIOParamsVals& p) {
       EXPECT_DOUBLE_EQ(p.J2kRate, 0.25);
       EXPECT_EQ(p.J2kColorSpace, ioJ2kGrayScale);
       EXPECT_EQ(p.BitsPerSample, 8);
       EXPECT_EQ(p.SamplesPerPixel, 1);
     }},
    {"jpeg2000 rate unreadable", ftJ2K, false, [](QWidget& f) { Type(C<QLineEdit>(f, "Edit18"), "?"); },
     [](const TIOParamsVals& p) { EXPECT_DOUBLE_EQ(p.J2kRate, 1.0); }},
};

// Each case starts from defaults, with quality 20 and rate 0.5 set on top, then shows its sheet,
// drives the controls and clicks OK. The dialog must accept and write what check expects.
TEST_F(SaveForm, OkWritesWhatTheControlsChose) {
  for (const MapCase& c : kCases) {
    SCOPED_TRACE(c.title);
    io.Params().ResetDefaults();
    io.Params().J2kRate = 0.5;  // so that unreadable numbers visibly fall back
    io.Params().JpegQuality = 20;
    io.Params().FileType = c.fileType;
    Show(2, c.simplified);
    c.act(*form);
    Child<QPushButton>(*form, "Button1")->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    c.check(io.Params());
  }
}

// After act, and even after a preview, Cancel must leave each listed field equal to the one in a
// TIOParamsVals built fresh with the same FileType.
TEST_F(SaveForm, CancelWritesNothing) {
  for (const MapCase& c : kCases) {
    SCOPED_TRACE(c.title);
    io.Params().ResetDefaults();
    io.Params().FileType = c.fileType;
    Show(2, c.simplified);
    c.act(*form);
    Child<QPushButton>(*form, "Button3")->click();  // even after a preview
    Child<QPushButton>(*form, "Button2")->click();
    EXPECT_EQ(form->result(), QDialog::Rejected);
    // The comparison assumes ResetDefaults gives the same values as constructing with nullptr.
    TIOParamsVals fresh(nullptr);
    fresh.FileType = c.fileType;
    EXPECT_EQ(io.Params().JpegQuality, fresh.JpegQuality);
    EXPECT_EQ(io.Params().TiffCompression, fresh.TiffCompression);
    EXPECT_EQ(io.Params().TiffPhotometric, fresh.TiffPhotometric);
    EXPECT_EQ(io.Params().BitsPerSample, fresh.BitsPerSample);
    EXPECT_EQ(io.Params().SamplesPerPixel, fresh.SamplesPerPixel);
    EXPECT_EQ(io.Params().GifImageIndex, fresh.GifImageIndex);
    EXPECT_EQ(io.Params().TgaJobName, fresh.TgaJobName);
    EXPECT_EQ(io.Params().J2kRate, fresh.J2kRate);
    EXPECT_EQ(io.Params().PngCompression, fresh.PngCompression);
  }
}

// The JPEG slider moves to 90, then the BMP sheet becomes active before OK. Only the BMP choice
// reaches the parameters; JpegQuality stays at 50.
TEST_F(SaveForm, OnlyTheActiveSheetIsWritten) {
  io.Params().FileType = ftUnknown;
  Show(4 | 32, false);  // JPEG and BMP
  Child<QSlider>(*form, "TrackBar1")->setValue(90);
  auto* pages = Child<QTabWidget>(*form, "PageControl1");
  pages->setCurrentWidget(Child<QWidget>(*form, "TabSheetBMP1"));
  Child<QComboBox>(*form, "ComboBox10")->setCurrentIndex(1);
  Child<QPushButton>(*form, "Button1")->click();
  EXPECT_EQ(io.Params().BmpCompression, 1);
  EXPECT_EQ(io.Params().JpegQuality, 50);  // left on another sheet without Apply
}

// With SetApplyButton(true), Apply is visible but disabled until a control changes. Until the
// click, the parameters keep RLE. The click writes the change, disables Apply again and leaves the
// form open.
TEST_F(SaveForm, ApplyStoresAndDisablesItself) {
  io.Params().FileType = ftPCX;
  form = std::make_unique<TfIOPreviews>();
  form->SetParams(&io.Params());
  form->SetSource(image);
  form->SetFormats(PreviewFormatSet(2, ftPCX));
  form->SetApplyButton(true);
  form->show();
  QApplication::processEvents();
  auto* apply = Child<QPushButton>(*form, "Button4");
  EXPECT_TRUE(apply->isVisible());
  EXPECT_FALSE(apply->isEnabled());
  Child<QComboBox>(*form, "ComboBox12")->setCurrentIndex(0);
  EXPECT_TRUE(apply->isEnabled());
  EXPECT_EQ(io.Params().PcxCompression, ioPcxRLE);
  apply->click();
  EXPECT_EQ(io.Params().PcxCompression, ioPcxUncompressed);
  EXPECT_FALSE(apply->isEnabled());
  EXPECT_TRUE(form->isVisible());
}

// The controls load their state from the parameters: each combo shows the text for the stored
// compression, photometric and bilevel depth.
TEST_F(SaveForm, ControlsShowTheParameters) {
  io.Params().FileType = ftTIFF;
  io.Params().TiffCompression = ioTiffG3Fax2D;
  io.Params().TiffPhotometric = ioTiffBlackIsZero;
  io.Params().BitsPerSample = 1;
  io.Params().SamplesPerPixel = 1;
  io.Params().TiffPageName = "p1";
  Show(2, false);
  EXPECT_EQ(Child<QComboBox>(*form, "ComboBox3")->currentText(), "G3FAX2D");
  EXPECT_EQ(Child<QComboBox>(*form, "ComboBox4")->currentText(), "BLACKISZERO/Gray");
  EXPECT_EQ(Child<QComboBox>(*form, "ComboBox5")->currentText(), "B/W");
  EXPECT_EQ(Child<QLineEdit>(*form, "Edit9")->text(), "p1");
  // RGB with B/W colours shows 16M.
  io.Params().TiffPhotometric = ioTiffRGB;
  // Show rebuilds the form from the changed parameters. With RGB photometric the colours combo
  // shows 16M even though bits and samples are still 1.
  Show(2, false);
  EXPECT_EQ(Child<QComboBox>(*form, "ComboBox5")->currentText(), "16M");
}

}  // namespace
