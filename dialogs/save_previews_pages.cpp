// Building the sheets of the save-parameters form, their captions and showing the working
// values in them.
#include "dialogs/save_previews_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include "dialogs/save_previews_colors.h"
#include "dialogs/word_table.h"
#include "io/io_params.h"

namespace {

// Every control is created as a child of parent, so Qt's parent-child ownership deletes it with
// the sheet.
template <typename W>
W* Make(QWidget* parent, const char* name, int x, int y, int w, int h) {
  auto* c = new W(parent);
  c->setObjectName(name);
  c->setGeometry(x, y, w, h);
  return c;
}

// Items keep their listed order, so a position equals the number that FillSheet passes to
// SetIndex.
QComboBox* Combo(QWidget* parent, const char* name, int x, int y, int w, std::initializer_list<const char*> items) {
  auto* c = Make<QComboBox>(parent, name, x, y, w, 21);
  for (const char* t : items) c->addItem(t);
  return c;
}

// Each item carries the data from ColorChoiceData(bits, samples), which is what SelectColors looks
// up in place of the text.
QComboBox* ColorCombo(QWidget* parent, const char* name, int x, int y, const TColorChoices& choices) {
  auto* c = Make<QComboBox>(parent, name, x, y, 97, 21);
  for (const TColorChoice& ch : choices) c->addItem(ch.Text, ColorChoiceData(ch.Bits, ch.Samples));
  return c;
}

// The range is inclusive at both ends, and values set outside it are clamped by QSpinBox.
QSpinBox* Spin(QWidget* parent, const char* name, int x, int y, int w, int lo, int hi) {
  auto* c = Make<QSpinBox>(parent, name, x, y, w, 21);
  c->setRange(lo, hi);
  return c;
}

// A horizontal slider from 0 to hi: 100 for JPEG quality and 1000 for the JPEG 2000 rate scaled by
// 1000.
QSlider* Track(QWidget* parent, const char* name, int x, int y, int w, int hi) {
  auto* c = Make<QSlider>(parent, name, x, y, w, 25);
  c->setOrientation(Qt::Horizontal);
  c->setRange(0, hi);
  return c;
}

// autoFillBackground is what makes the Window colour set by SetPanelColor actually get painted.
QFrame* ColorPanel(QWidget* parent, const char* name, int x, int y) {
  auto* p = Make<QFrame>(parent, name, x, y, 41, 19);
  p->setFrameShape(QFrame::Box);
  p->setAutoFillBackground(true);
  return p;
}

// The sheet has no parent until addTab takes it. Tabs are numbered in the order they are added,
// and Activate uses the sheet id as the tab index, so sheets must be added in TPreviewSheet order.
QWidget* AddSheet(QTabWidget& pages, TPreviewSheets& s, TPreviewSheet id, const char* name, const char* caption) {
  auto* sheet = new QWidget;
  sheet->setObjectName(name);
  pages.addTab(sheet, caption);
  s.Sheet[id] = sheet;
  return sheet;
}

// Size labels at the right of a sheet; designer names from first on.
void SizeLabels(TPreviewSheets& s, TPreviewSheet id, int first, int x, int y) {
  // The four labels are named from first on; for example, first 7 gives Label7 to Label10. Values
  // sit 120 px to the right of their captions, and the compressed row is 16 px below the original
  // one.
  QWidget* p = s.Sheet[id];
  const auto name = [first](int i) { return QString("Label%1").arg(first + i).toLatin1(); };
  TSizeLabels& l = s.Sizes[id];
  l.OrigCaption = Make<QLabel>(p, name(0).constData(), x, y, 120, 13);
  l.OrigValue = Make<QLabel>(p, name(1).constData(), x + 120, y, 100, 13);
  l.CompCaption = Make<QLabel>(p, name(2).constData(), x, y + 16, 120, 13);
  l.CompValue = Make<QLabel>(p, name(3).constData(), x + 120, y + 16, 100, 13);
}

// Quality appears twice, as text in Edit1 and as TrackBar1 from 0 to 100; the simplified JPEG2
// sheet repeats only that pair.
void BuildJpeg(QTabWidget& pages, TPreviewSheets& s) {
  QWidget* p = AddSheet(pages, s, psJPEG1, "TabSheetJPEG1", "JPEG");
  s.Label3 = Make<QLabel>(p, "Label3", 8, 8, 90, 13);
  s.Edit1 = Make<QLineEdit>(p, "Edit1", 100, 4, 33, 21);
  s.TrackBar1 = Track(p, "TrackBar1", 136, 2, 150, 100);
  s.GroupBox1 = Make<QGroupBox>(p, "GroupBox1", 4, 30, 280, 155);
  QWidget* g = s.GroupBox1;
  s.Label4 = Make<QLabel>(g, "Label4", 8, 20, 110, 13);
  s.ComboBox1 = Combo(g, "ComboBox1", 120, 16, 90, {"ISLOW", "IFAST", "FLOAT"});
  s.Label5 = Make<QLabel>(g, "Label5", 8, 46, 110, 13);
  s.Edit2 = Spin(g, "Edit2", 120, 42, 50, 0, 100);
  s.Label6 = Make<QLabel>(g, "Label6", 8, 72, 110, 13);
  s.ComboBox2 = Combo(g, "ComboBox2", 120, 68, 90, {"RGB", "GrayScale", "YCbCr", "CMYK", "YCbCrK"});
  s.CheckBox1 = Make<QCheckBox>(g, "CheckBox1", 8, 98, 200, 17);
  s.CheckBox2 = Make<QCheckBox>(g, "CheckBox2", 8, 120, 200, 17);
  SizeLabels(s, psJPEG1, 7, 290, 120);

  p = AddSheet(pages, s, psJPEG2, "TabSheetJPEG2", "JPEG");
  s.Label11 = Make<QLabel>(p, "Label11", 8, 8, 90, 13);
  s.Edit3 = Make<QLineEdit>(p, "Edit3", 100, 4, 33, 21);
  s.TrackBar2 = Track(p, "TrackBar2", 136, 2, 150, 100);
  SizeLabels(s, psJPEG2, 12, 8, 40);
}

// The full TIFF combo lists nine compressions with PACKBITS at position 8, while the simplified
// one below lists seven with PackBits at 6; FillSheet accounts for the difference.
void BuildTiff(QTabWidget& pages, TPreviewSheets& s) {
  QWidget* p = AddSheet(pages, s, psTIFF1, "TabSheetTIFF1", "TIFF");
  s.Label16 = Make<QLabel>(p, "Label16", 8, 8, 80, 13);
  s.ComboBox3 = Combo(p, "ComboBox3", 90, 4, 110,
                      {"UNCOMPRESSED", "CCITT1D", "G3FAX1D", "G3FAX2D", "G4FAX", "LZW", "OLDJPEG", "JPEG", "PACKBITS"});
  s.Label17 = Make<QLabel>(p, "Label17", 8, 34, 80, 13);
  s.Edit4 = Spin(p, "Edit4", 90, 30, 60, 0, 1000);
  s.Label18 = Make<QLabel>(p, "Label18", 8, 60, 80, 13);
  s.ComboBox4 = Combo(p, "ComboBox4", 90, 56, 110,
                      {"WHITEISZERO/Gray", "BLACKISZERO/Gray", "RGB", "RGBPALETTE", "TRANSPMASK", "CMYK", "YCBCR",
                       "CIELAB"});
  s.Label19 = Make<QLabel>(p, "Label19", 8, 86, 80, 13);
  s.ComboBox5 = ColorCombo(p, "ComboBox5", 90, 82, kTiffColors);
  s.GroupBox2 = Make<QGroupBox>(p, "GroupBox2", 206, 0, 200, 150);
  QWidget* g = s.GroupBox2;
  s.Label20 = Make<QLabel>(g, "Label20", 6, 16, 120, 13);
  s.Edit5 = Spin(g, "Edit5", 130, 14, 60, 0, 1000000);
  s.Label21 = Make<QLabel>(g, "Label21", 6, 36, 120, 13);
  s.Edit6 = Spin(g, "Edit6", 130, 34, 60, 0, 1000000);
  s.Label22 = Make<QLabel>(g, "Label22", 6, 58, 60, 13);
  s.Edit7 = Make<QLineEdit>(g, "Edit7", 70, 56, 120, 19);
  s.Label23 = Make<QLabel>(g, "Label23", 6, 80, 60, 13);
  s.Edit8 = Make<QLineEdit>(g, "Edit8", 70, 78, 120, 19);
  s.Label24 = Make<QLabel>(g, "Label24", 6, 102, 60, 13);
  s.Edit9 = Make<QLineEdit>(g, "Edit9", 70, 100, 120, 19);
  s.Label25 = Make<QLabel>(g, "Label25", 6, 126, 70, 13);
  s.Edit10 = Spin(g, "Edit10", 78, 122, 45, 0, 65535);
  s.Label26 = Make<QLabel>(g, "Label26", 126, 126, 16, 13);
  s.Edit11 = Spin(g, "Edit11", 144, 122, 45, 0, 65535);
  SizeLabels(s, psTIFF1, 27, 8, 150);

  p = AddSheet(pages, s, psTIFF2, "TabSheetTIFF2", "TIFF");
  s.Label31 = Make<QLabel>(p, "Label31", 8, 8, 80, 13);
  s.ComboBox6 = Combo(p, "ComboBox6", 90, 4, 110,
                      {"Uncompressed", "CCITT1D", "G3Fax1D", "G3Fax2D", "G4Fax", "LZW", "PackBits"});
  s.Label32 = Make<QLabel>(p, "Label32", 8, 34, 80, 13);
  s.ComboBox7 = ColorCombo(p, "ComboBox7", 90, 30, kTiffSimpleColors);
  SizeLabels(s, psTIFF2, 33, 8, 61);
}

// Label42's fixed "1/100 s" text is set here, and SetSheetCaptions never overwrites it.
void BuildGif(QTabWidget& pages, TPreviewSheets& s) {
  QWidget* p = AddSheet(pages, s, psGIF1, "TabSheetGIF1", "GIF");
  s.Label37 = Make<QLabel>(p, "Label37", 8, 8, 80, 13);
  s.Edit12 = Spin(p, "Edit12", 90, 4, 60, 0, 1000);
  s.Label38 = Make<QLabel>(p, "Label38", 8, 34, 80, 13);
  s.ComboBox8 = ColorCombo(p, "ComboBox8", 90, 30, kGifColors);
  s.CheckBox3 = Make<QCheckBox>(p, "CheckBox3", 8, 58, 110, 17);
  s.Label39 = Make<QLabel>(p, "Label39", 8, 82, 110, 13);
  s.Panel3 = ColorPanel(p, "Panel3", 120, 80);
  s.CheckBox4 = Make<QCheckBox>(p, "CheckBox4", 8, 104, 110, 17);
  s.Label40 = Make<QLabel>(p, "Label40", 8, 128, 110, 13);
  s.Panel4 = ColorPanel(p, "Panel4", 120, 126);
  s.GroupBox3 = Make<QGroupBox>(p, "GroupBox3", 206, 0, 200, 96);
  QWidget* g = s.GroupBox3;
  s.Label41 = Make<QLabel>(g, "Label41", 6, 18, 90, 13);
  s.Edit13 = Spin(g, "Edit13", 100, 14, 50, 0, 65535);
  s.Label42 = Make<QLabel>(g, "Label42", 154, 18, 40, 13);
  s.Label42->setText("1/100 s");
  s.Label43 = Make<QLabel>(g, "Label43", 6, 44, 90, 13);
  s.Edit14 = Spin(g, "Edit14", 100, 40, 50, 0, 65535);
  s.Label44 = Make<QLabel>(g, "Label44", 6, 70, 90, 13);
  s.Edit15 = Spin(g, "Edit15", 100, 66, 50, 0, 65535);
  SizeLabels(s, psGIF1, 45, 8, 150);

  p = AddSheet(pages, s, psGIF2, "TabSheetGIF2", "GIF");
  s.Label49 = Make<QLabel>(p, "Label49", 8, 8, 80, 13);
  s.ComboBox9 = ColorCombo(p, "ComboBox9", 90, 4, kGifColors);
  SizeLabels(s, psGIF2, 50, 8, 61);
}

// BMP, PCX, PNG, TGA and JPEG 2000 each have a single sheet, used in both layouts;
// SetSheetsSimplified trims these sheets instead of swapping them.
void BuildOthers(QTabWidget& pages, TPreviewSheets& s) {
  QWidget* p = AddSheet(pages, s, psBMP1, "TabSheetBMP1", "BMP");
  s.Label54 = Make<QLabel>(p, "Label54", 8, 8, 80, 13);
  s.ComboBox10 = Combo(p, "ComboBox10", 90, 4, 110, {"UNCOMPRESSED", "RLE"});
  s.Label55 = Make<QLabel>(p, "Label55", 8, 34, 80, 13);
  s.ComboBox11 = ColorCombo(p, "ComboBox11", 90, 30, kBmpColors);
  SizeLabels(s, psBMP1, 56, 8, 150);

  p = AddSheet(pages, s, psPCX1, "TabSheetPCX1", "PCX");
  s.Label60 = Make<QLabel>(p, "Label60", 8, 8, 80, 13);
  s.ComboBox12 = Combo(p, "ComboBox12", 90, 4, 110, {"UNCOMPRESSED", "RLE"});
  s.Label61 = Make<QLabel>(p, "Label61", 8, 34, 80, 13);
  s.ComboBox13 = ColorCombo(p, "ComboBox13", 90, 30, kPcxColors);
  SizeLabels(s, psPCX1, 62, 8, 150);

  p = AddSheet(pages, s, psPNG1, "TabSheetPNG1", "PNG");
  s.Label66 = Make<QLabel>(p, "Label66", 8, 8, 80, 13);
  s.ComboBox14 = ColorCombo(p, "ComboBox14", 90, 4, kPngColors);
  s.Label67 = Make<QLabel>(p, "Label67", 8, 34, 80, 13);
  s.Panel5 = ColorPanel(p, "Panel5", 90, 32);
  s.GroupBox4 = Make<QGroupBox>(p, "GroupBox4", 206, 0, 200, 96);
  QWidget* g = s.GroupBox4;
  s.Label68 = Make<QLabel>(g, "Label68", 6, 18, 80, 13);
  s.ComboBox15 = Combo(g, "ComboBox15", 90, 14, 90, {"None", "Sub", "Paeth"});
  s.CheckBox5 = Make<QCheckBox>(g, "CheckBox5", 6, 42, 150, 17);
  s.Label69 = Make<QLabel>(g, "Label69", 6, 70, 80, 13);
  s.ComboBox16 = Combo(g, "ComboBox16", 90, 66, 90, {"None", "1", "2", "3", "4", "5", "6", "7", "8", "Max"});
  SizeLabels(s, psPNG1, 70, 8, 150);

  p = AddSheet(pages, s, psTGA1, "TabSheetTGA1", "TGA");
  s.Label74 = Make<QLabel>(p, "Label74", 8, 8, 80, 13);
  s.ComboBox17 = ColorCombo(p, "ComboBox17", 90, 4, kTgaColors);
  s.Label75 = Make<QLabel>(p, "Label75", 8, 34, 80, 13);
  s.Panel6 = ColorPanel(p, "Panel6", 90, 32);
  s.CheckBox6 = Make<QCheckBox>(p, "CheckBox6", 206, 6, 150, 17);
  s.Label76 = Make<QLabel>(p, "Label76", 206, 34, 70, 13);
  s.Edit16 = Make<QLineEdit>(p, "Edit16", 280, 30, 120, 19);
  s.Label77 = Make<QLabel>(p, "Label77", 206, 58, 70, 13);
  s.Edit17 = Make<QLineEdit>(p, "Edit17", 280, 54, 120, 19);
  SizeLabels(s, psTGA1, 78, 8, 150);

  p = AddSheet(pages, s, psJ20001, "TabSheetJ20001", "JPEG2000");
  s.Label82 = Make<QLabel>(p, "Label82", 8, 8, 60, 13);
  s.Edit18 = Make<QLineEdit>(p, "Edit18", 70, 4, 40, 21);
  // The range 0 to 1000 holds the JPEG 2000 rate multiplied by 1000, as converted in FillSheet.
  s.TrackBar3 = Track(p, "TrackBar3", 114, 2, 170, 1000);
  s.Label83 = Make<QLabel>(p, "Label83", 8, 36, 60, 13);
  s.ComboBox18 = ColorCombo(p, "ComboBox18", 90, 32, kJ2kColors);
  SizeLabels(s, psJ20001, 84, 8, 150);
}

QString W(int id, TMsgLanguage lang) { return QString::fromStdString(GetWord(id, lang)); }
// Wc appends a colon for field captions, and Group pads a title with spaces for group boxes.
QString Wc(int id, TMsgLanguage lang) { return W(id, lang) + ":"; }
QString Group(int id, TMsgLanguage lang) { return " " + W(id, lang) + " "; }

void SetPanelColor(QFrame* panel, const TIERGB& c) {
  QPalette pal = panel->palette();
  pal.setColor(QPalette::Window, QColor(c.r, c.g, c.b));
  panel->setPalette(pal);
}

// When no item carries data, fallback is selected instead.
void SelectByData(QComboBox* c, int data, int fallback) {
  const int i = c->findData(data);
  c->setCurrentIndex(i >= 0 ? i : fallback);
}

// A bits and samples pair that is not listed falls back to the last item; an empty combo gives -1,
// which leaves no item selected.
void SelectColors(QComboBox* c, const TIOParamsVals& w) {
  SelectByData(c, ColorChoiceData(w.BitsPerSample, w.SamplesPerPixel), c->count() - 1);
}

// An index out of range selects the first item, so a bad parameter value still shows something.
void SetIndex(QComboBox* c, int i) { c->setCurrentIndex(i >= 0 && i < c->count() ? i : 0); }

}  // namespace

// The call order fixes the tab order and must stay in TPreviewSheet order.
void BuildPreviewSheets(QTabWidget& pages, TPreviewSheets& s) {
  BuildJpeg(pages, s);
  BuildTiff(pages, s);
  BuildGif(pages, s);
  BuildOthers(pages, s);
}

// Every sheet's size labels are dereferenced, so this must run after BuildPreviewSheets. Several
// controls share a word id, for example the colour captions of every format.
void SetSheetCaptions(TPreviewSheets& s, TMsgLanguage l) {
  for (TSizeLabels& z : s.Sizes) {
    z.OrigCaption->setText(Wc(43, l));
    z.CompCaption->setText(Wc(44, l));
  }
  for (QLabel* q : {s.Label3, s.Label11}) q->setText(Wc(38, l));
  s.Label4->setText(Wc(39, l));
  s.Label5->setText(Wc(40, l));
  for (QLabel* q : {s.Label6, s.Label18, s.Label83}) q->setText(Wc(49, l));
  s.CheckBox1->setText(W(42, l));
  s.CheckBox2->setText(W(46, l));
  for (QGroupBox* g : {s.GroupBox1, s.GroupBox3, s.GroupBox4}) g->setTitle(Group(45, l));
  s.GroupBox2->setTitle(Group(50, l));
  for (QLabel* q : {s.Label16, s.Label31, s.Label54, s.Label60, s.Label69}) q->setText(Wc(47, l));
  s.CheckBox6->setText(Wc(47, l));
  for (QLabel* q : {s.Label17, s.Label37}) q->setText(Wc(48, l));
  for (QLabel* q : {s.Label19, s.Label32, s.Label38, s.Label49, s.Label55, s.Label61, s.Label66, s.Label74})
    q->setText(Wc(58, l));
  s.Label20->setText(Wc(56, l));
  s.Label21->setText(Wc(57, l));
  for (QLabel* q : {s.Label22, s.Label76}) q->setText(Wc(51, l));
  for (QLabel* q : {s.Label23, s.Label77}) q->setText(Wc(52, l));
  s.Label24->setText(Wc(53, l));
  s.Label25->setText(Wc(54, l));
  s.Label26->setText(W(55, l));
  s.CheckBox3->setText(Wc(59, l));
  s.Label39->setText(Wc(60, l));
  for (QCheckBox* c : {s.CheckBox4, s.CheckBox5}) c->setText(Wc(61, l));
  for (QLabel* q : {s.Label40, s.Label67, s.Label75}) q->setText(Wc(62, l));
  s.Label43->setText(Wc(63, l));
  s.Label44->setText(Wc(64, l));
  s.Label41->setText(Wc(65, l));
  s.Label68->setText(Wc(66, l));
  s.Label82->setText(Wc(123, l));
}

// The hidden controls keep their values, so CopySheetParams still copies them from the working
// record. The size labels move to y 61 when simplified and to y 150 in the full layout, 16 px
// apart.
void SetSheetsSimplified(TPreviewSheets& s, bool simplified) {
  const bool full = !simplified;
  for (QWidget* w : std::initializer_list<QWidget*>{s.Label67, s.Panel5, s.GroupBox4, s.Label75, s.Panel6, s.Label76,
                                                    s.Edit16, s.Label77, s.Edit17, s.Label83, s.ComboBox18})
    w->setVisible(full);
  const int top = simplified ? 61 : 150;
  for (TPreviewSheet id : {psBMP1, psPCX1, psPNG1, psTGA1, psJ20001}) {
    TSizeLabels& z = s.Sizes[id];
    for (QLabel* q : {z.OrigCaption, z.OrigValue}) q->move(q->x(), top);
    for (QLabel* q : {z.CompCaption, z.CompValue}) q->move(q->x(), top + 16);
  }
}

void FillSheet(TPreviewSheets& s, TPreviewSheet sheet, const TIOParamsVals& w) {
  // findChildren searches recursively by default, so controls inside group boxes are blocked too.
  // The blockers restore signals when the vector is destroyed at the end of the function.
  QList<QWidget*> all = s.Sheet[sheet]->findChildren<QWidget*>();
  std::vector<std::unique_ptr<QSignalBlocker>> blocks;
  for (QWidget* c : all) blocks.push_back(std::make_unique<QSignalBlocker>(c));
  switch (sheet) {
    case psJPEG1:
      // Both the text and the slider are set explicitly, because blocked signals keep them from
      // updating each other.
      s.Edit1->setText(QString::number(w.JpegQuality));
      s.TrackBar1->setValue(w.JpegQuality);
      // Parameter numbers are used directly as combo positions; values out of range show position
      // 0.
      SetIndex(s.ComboBox1, w.JpegDCTMethod);
      s.Edit2->setValue(w.JpegSmoothing);
      SetIndex(s.ComboBox2, w.JpegColorSpace);
      s.CheckBox1->setChecked(w.JpegOptimalHuffman);
      s.CheckBox2->setChecked(w.JpegProgressive);
      break;
    case psJPEG2:
      s.Edit3->setText(QString::number(w.JpegQuality));
      s.TrackBar2->setValue(w.JpegQuality);
      break;
    case psTIFF1: {
      SetIndex(s.ComboBox3, w.TiffCompression);
      s.Edit4->setValue(w.TiffPageIndex);
      SetIndex(s.ComboBox4, w.TiffPhotometric);
      SelectColors(s.ComboBox5, w);
      // The colour choice is corrected to fit the photometric. CMYK and above force "16M", as does
      // RGB or palette with "B/W" selected. Grayscale shows "B/W" at 1 bit per sample and "256"
      // otherwise.
      const int p = w.TiffPhotometric;
      const int bw = s.ComboBox5->findText("B/W");
      if (p >= ioTiffCMYK) {
        s.ComboBox5->setCurrentIndex(s.ComboBox5->findText("16M"));
      } else if ((p == ioTiffRGB || p == ioTiffPalette) && s.ComboBox5->currentIndex() == bw) {
        s.ComboBox5->setCurrentIndex(s.ComboBox5->findText("16M"));
      } else if (p == ioTiffWhiteIsZero || p == ioTiffBlackIsZero) {
        s.ComboBox5->setCurrentIndex(w.BitsPerSample == 1 ? bw : s.ComboBox5->findText("256"));
      }
      s.Edit5->setValue(w.TiffXPosition);
      s.Edit6->setValue(w.TiffYPosition);
      s.Edit7->setText(QString::fromStdString(w.TiffDocumentName));
      s.Edit8->setText(QString::fromStdString(w.TiffImageDescription));
      s.Edit9->setText(QString::fromStdString(w.TiffPageName));
      s.Edit10->setValue(w.TiffPageNumber);
      s.Edit11->setValue(w.TiffPageCount);
      break;
    }
    case psTIFF2:
      // The seven-item combo maps PackBits to position 6 and keeps values up to ioTiffLZW as
      // positions; any other compression shows position 0.
      SetIndex(s.ComboBox6, w.TiffCompression == ioTiffPackBits ? 6 : (w.TiffCompression <= ioTiffLZW ? w.TiffCompression : 0));
      SelectColors(s.ComboBox7, w);
      break;
    case psGIF1:
      s.Edit12->setValue(w.GifImageIndex);
      SelectColors(s.ComboBox8, w);
      s.CheckBox3->setChecked(w.GifTransparent);
      SetPanelColor(s.Panel3, w.GifTransparentColor);
      s.CheckBox4->setChecked(w.GifInterlaced);
      SetPanelColor(s.Panel4, w.GifBackground);
      s.Edit13->setValue(w.GifDelay);
      s.Edit14->setValue(w.GifLeft);
      s.Edit15->setValue(w.GifTop);
      break;
    case psGIF2:
      SelectColors(s.ComboBox9, w);
      break;
    case psBMP1:
      SetIndex(s.ComboBox10, w.BmpCompression);
      SelectColors(s.ComboBox11, w);
      break;
    case psPCX1:
      SetIndex(s.ComboBox12, w.PcxCompression);
      SelectColors(s.ComboBox13, w);
      break;
    case psPNG1:
      SelectColors(s.ComboBox14, w);
      SetPanelColor(s.Panel5, w.PngBackground);
      SetIndex(s.ComboBox15, w.PngFilter);
      s.CheckBox5->setChecked(w.PngInterlaced);
      SetIndex(s.ComboBox16, w.PngCompression);
      break;
    case psTGA1:
      SelectColors(s.ComboBox17, w);
      SetPanelColor(s.Panel6, w.TgaKeyColor);
      s.CheckBox6->setChecked(w.TgaCompressed);
      s.Edit16->setText(QString::fromStdString(w.TgaJobName));
      s.Edit17->setText(QString::fromStdString(w.TgaImageID));
      break;
    case psJ20001: {
      // The rate is scaled by 1000 and rounded; for example, 0.25 gives 250.5, which the cast
      // truncates to 250, for both the text and the slider.
      const int pos = static_cast<int>(w.J2kRate * 1000.0 + 0.5);
      s.Edit18->setText(QString::number(pos));
      s.TrackBar3->setValue(pos);
      SetIndex(s.ComboBox18, w.J2kColorSpace);
      break;
    }
    case psSheetCount:
      break;
  }
}

// Both variants of a format copy the same full field set, so applying the simplified sheet also
// writes fields it hides. Every format except JPEG also copies BitsPerSample and SamplesPerPixel.
void CopySheetParams(TPreviewSheet sheet, const TIOParamsVals& f, TIOParamsVals& t) {
  const auto colors = [&] {
    t.BitsPerSample = f.BitsPerSample;
    t.SamplesPerPixel = f.SamplesPerPixel;
  };
  switch (sheet) {
    case psJPEG1:
    case psJPEG2:
      t.JpegQuality = f.JpegQuality;
      t.JpegColorSpace = f.JpegColorSpace;
      t.JpegDCTMethod = f.JpegDCTMethod;
      t.JpegOptimalHuffman = f.JpegOptimalHuffman;
      t.JpegSmoothing = f.JpegSmoothing;
      t.JpegProgressive = f.JpegProgressive;
      break;
    case psTIFF1:
    case psTIFF2:
      t.TiffCompression = f.TiffCompression;
      t.TiffPageIndex = f.TiffPageIndex;
      t.TiffPhotometric = f.TiffPhotometric;
      t.TiffXPosition = f.TiffXPosition;
      t.TiffYPosition = f.TiffYPosition;
      t.TiffDocumentName = f.TiffDocumentName;
      t.TiffImageDescription = f.TiffImageDescription;
      t.TiffPageName = f.TiffPageName;
      t.TiffPageNumber = f.TiffPageNumber;
      t.TiffPageCount = f.TiffPageCount;
      colors();
      break;
    case psGIF1:
    case psGIF2:
      t.GifImageIndex = f.GifImageIndex;
      t.GifLeft = f.GifLeft;
      t.GifTop = f.GifTop;
      t.GifDelay = f.GifDelay;
      t.GifTransparent = f.GifTransparent;
      t.GifTransparentColor = f.GifTransparentColor;
      t.GifInterlaced = f.GifInterlaced;
      t.GifBackground = f.GifBackground;
      colors();
      break;
    case psBMP1:
      t.BmpCompression = f.BmpCompression;
      colors();
      break;
    case psPCX1:
      t.PcxCompression = f.PcxCompression;
      colors();
      break;
    case psPNG1:
      t.PngBackground = f.PngBackground;
      t.PngInterlaced = f.PngInterlaced;
      t.PngFilter = f.PngFilter;
      t.PngCompression = f.PngCompression;
      colors();
      break;
    case psTGA1:
      t.TgaKeyColor = f.TgaKeyColor;
      t.TgaCompressed = f.TgaCompressed;
      t.TgaJobName = f.TgaJobName;
      t.TgaImageID = f.TgaImageID;
      colors();
      break;
    case psJ20001:
      t.J2kColorSpace = f.J2kColorSpace;
      t.J2kRate = f.J2kRate;
      colors();
      break;
    case psSheetCount:
      break;
  }
}

// The plain number is printed with no grouping or units scaling.
QString BytesText(long long n) { return QString::number(n) + " bytes"; }
