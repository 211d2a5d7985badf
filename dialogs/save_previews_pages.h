// The tab sheets of the save-parameters form: their controls (designer names as object names),
// the colour choices and how the controls show and edit a working parameters record.
#pragma once
#include <QString>

#include "io/msg_language.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class QTabWidget;
class QWidget;
class TIOParamsVals;

// One sheet per format variant, in the order they are added to the page control.
enum TPreviewSheet : int {
  psJPEG1, psJPEG2, psTIFF1, psTIFF2, psGIF1, psGIF2, psBMP1, psPCX1, psPNG1, psTGA1, psJ20001, psSheetCount
};

// The original- and compressed-size labels of one sheet (captions and values).
struct TSizeLabels {
  QLabel *OrigCaption = nullptr, *OrigValue = nullptr, *CompCaption = nullptr, *CompValue = nullptr;
};

struct TPreviewSheets {
  QWidget* Sheet[psSheetCount] = {};
  TSizeLabels Sizes[psSheetCount];

  // JPEG, full and simplified.
  QLabel *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr, *Label6 = nullptr, *Label11 = nullptr;
  QLineEdit *Edit1 = nullptr, *Edit3 = nullptr;
  QSlider *TrackBar1 = nullptr, *TrackBar2 = nullptr;
  QComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr;
  QSpinBox* Edit2 = nullptr;
  QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  // TIFF, full.
  QLabel *Label16 = nullptr, *Label17 = nullptr, *Label18 = nullptr, *Label19 = nullptr;
  QComboBox *ComboBox3 = nullptr, *ComboBox4 = nullptr, *ComboBox5 = nullptr;
  QSpinBox* Edit4 = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QLabel *Label20 = nullptr, *Label21 = nullptr, *Label22 = nullptr, *Label23 = nullptr, *Label24 = nullptr,
         *Label25 = nullptr, *Label26 = nullptr;
  QSpinBox *Edit5 = nullptr, *Edit6 = nullptr, *Edit10 = nullptr, *Edit11 = nullptr;
  QLineEdit *Edit7 = nullptr, *Edit8 = nullptr, *Edit9 = nullptr;
  // TIFF, simplified.
  QLabel *Label31 = nullptr, *Label32 = nullptr;
  QComboBox *ComboBox6 = nullptr, *ComboBox7 = nullptr;
  // GIF, full and simplified.
  QLabel *Label37 = nullptr, *Label38 = nullptr, *Label39 = nullptr, *Label40 = nullptr, *Label41 = nullptr,
         *Label42 = nullptr, *Label43 = nullptr, *Label44 = nullptr, *Label49 = nullptr;
  QSpinBox *Edit12 = nullptr, *Edit13 = nullptr, *Edit14 = nullptr, *Edit15 = nullptr;
  QComboBox *ComboBox8 = nullptr, *ComboBox9 = nullptr;
  QCheckBox *CheckBox3 = nullptr, *CheckBox4 = nullptr;
  QFrame *Panel3 = nullptr, *Panel4 = nullptr;
  QGroupBox* GroupBox3 = nullptr;
  // BMP and PCX.
  QLabel *Label54 = nullptr, *Label55 = nullptr, *Label60 = nullptr, *Label61 = nullptr;
  QComboBox *ComboBox10 = nullptr, *ComboBox11 = nullptr, *ComboBox12 = nullptr, *ComboBox13 = nullptr;
  // PNG.
  QLabel *Label66 = nullptr, *Label67 = nullptr, *Label68 = nullptr, *Label69 = nullptr;
  QComboBox *ComboBox14 = nullptr, *ComboBox15 = nullptr, *ComboBox16 = nullptr;
  QFrame* Panel5 = nullptr;
  QCheckBox* CheckBox5 = nullptr;
  QGroupBox* GroupBox4 = nullptr;
  // TGA.
  QLabel *Label74 = nullptr, *Label75 = nullptr, *Label76 = nullptr, *Label77 = nullptr;
  QComboBox* ComboBox17 = nullptr;
  QFrame* Panel6 = nullptr;
  QCheckBox* CheckBox6 = nullptr;
  QLineEdit *Edit16 = nullptr, *Edit17 = nullptr;
  // JPEG 2000.
  QLabel *Label82 = nullptr, *Label83 = nullptr;
  QLineEdit* Edit18 = nullptr;
  QSlider* TrackBar3 = nullptr;
  QComboBox* ComboBox18 = nullptr;
};

// Creates every sheet with its controls and adds it to the page control (each sheet starts hidden).
void BuildPreviewSheets(QTabWidget& pages, TPreviewSheets& s);

// The captions of every sheet's controls from the word table.
void SetSheetCaptions(TPreviewSheets& s, TMsgLanguage language);

// The simplified layout: the PNG sheet loses its background and advanced group, the TGA
// sheet its background, name and description, the JPEG 2000 sheet its photometric; the size
// labels of BMP, PCX, PNG, TGA and JPEG 2000 move up. false restores the full layout.
void SetSheetsSimplified(TPreviewSheets& s, bool simplified);

// Shows the working values of one sheet in its controls (signals blocked).
void FillSheet(TPreviewSheets& s, TPreviewSheet sheet, const TIOParamsVals& work);

// Writes the values of one sheet from `from` into `to` (only that sheet's fields).
void CopySheetParams(TPreviewSheet sheet, const TIOParamsVals& from, TIOParamsVals& to);

// "<n> bytes".
QString BytesText(long long n);
