/*
 * Builds the compact print dialog by hand, at fixed pixel positions, on top of the shared form.
 * The constructor creates every control and registers the edits, position buttons and size list in
 * the base fields. On first show, FormActivate selects Fit to page, shows the unit group only for
 * selectable units and draws the first preview. A unit change rewrites the six length edits with
 * their signals blocked and redraws once. SetLanguage replaces the built-in English captions with
 * words from the table, and OK prints through UpdatePreview.
 */
#include "print/print_form_compact.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "dialogs/word_table.h"
#include "print/up_down.h"
#include "view/image_view.h"

namespace {

// The starting client size; the preview group's first size is derived from it the same way
// resizeEvent derives it later.
constexpr int kClientWidth = 664, kClientHeight = 356;
// The preview group keeps its distance to the right and bottom edges when the form grows.
constexpr int kPreviewLeft = 273, kPreviewTop = 4, kPreviewRightGap = 8, kPreviewBottomGap = 11;

// These are indices for GetWord. SetLanguage reads kWordNormal to kWordNormal + 3 as the four size
// modes in list order.
enum : int {
  kWordPreview = 0, kWordOK = 3, kWordCancel = 4, kWordLeft = 29, kWordTop = 30, kWordWidth = 31,
  kWordHeight = 32, kWordPrint = 91, kWordMargins = 92, kWordInches = 93, kWordRight = 94, kWordBottom = 95,
  kWordPosition = 96, kWordSize = 97, kWordNormal = 98, kWordGamma = 102, kWordValue = 103,
  kWordPrintSetup = 104, kWordMeasureUnits = 121, kWordUnits = 122
};

QString Word(int id, TMsgLanguage language) { return QString::fromStdString(GetWord(id, language)); }
QString GroupWord(int id, TMsgLanguage language) { return " " + Word(id, language) + " "; }

QGroupBox* MakeGroup(QWidget* parent, const char* name, const char* title, int x, int y, int w, int h) {
  auto* g = new QGroupBox(title, parent);
  g->setObjectName(name);
  g->setGeometry(x, y, w, h);
  return g;
}

// Every button sits on one row at y 320. autoDefault is off, so focusing a button does not make it
// answer Enter; only the button made default does.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, int x, int w) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setGeometry(x, 320, w, 25);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

Tfieprnform2::Tfieprnform2(QWidget* parent) : TIEPrintForm(parent) {
  setObjectName("fieprnform2");
  setWindowTitle("Print");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  // The controls are made after the resize, so the form is centred at its final size.
  resize(kClientWidth, kClientHeight);
  CreateControls();
  CenterOnScreen();
}

Tfieprnform2::~Tfieprnform2() = default;

QLabel* Tfieprnform2::MakeLabel(QWidget* parent, const char* name, const char* text, int x, int y, int w) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setGeometry(x, y, w, 21);
  return l;
}

void Tfieprnform2::CreateControls() {
  groupbox1_ = MakeGroup(this, "GroupBox1", " Margins (inches) ", 8, 4, 257, 80);
  label1_ = MakeLabel(groupbox1_, "Label1", "Top", 8, 22);
  topedit_ = MakeEdit(groupbox1_, "Edit1", "1", 54, 22, 56);
  MakeUpDown(groupbox1_, "UpDown1", topedit_, kLengthStep, 110, 22);
  label2_ = MakeLabel(groupbox1_, "Label2", "Left", 132, 22);
  leftedit_ = MakeEdit(groupbox1_, "Edit2", "1", 178, 22, 56);
  MakeUpDown(groupbox1_, "UpDown2", leftedit_, kLengthStep, 234, 22);
  label3_ = MakeLabel(groupbox1_, "Label3", "Right", 8, 50);
  rightedit_ = MakeEdit(groupbox1_, "Edit3", "1", 54, 50, 56);
  MakeUpDown(groupbox1_, "UpDown3", rightedit_, kLengthStep, 110, 50);
  label4_ = MakeLabel(groupbox1_, "Label4", "Bottom", 132, 50);
  bottomedit_ = MakeEdit(groupbox1_, "Edit4", "1", 178, 50, 56);
  MakeUpDown(groupbox1_, "UpDown4", bottomedit_, kLengthStep, 234, 50);

  groupbox2_ = MakeGroup(this, "GroupBox2", " Position ", 8, 88, 100, 112);
  // Nine buttons on a 28-pixel grid, filled row by row: index i goes to column i % 3 and row i /
  // 3, so index 5 lands at x 65, y 50.
  for (int i = 0; i < 9; ++i) MakePositionButton(groupbox2_, i, 9 + 28 * (i % 3), 22 + 28 * (i / 3), 25, 25, false);

  groupbox4_ = MakeGroup(this, "GroupBox4", " Gamma correction ", 116, 88, 149, 54);
  label9_ = MakeLabel(groupbox4_, "Label9", "Value", 8, 22, 60);
  gammaedit_ = MakeEdit(groupbox4_, "Edit7", "1", 70, 22, 56);
  MakeUpDown(groupbox4_, "UpDown7", gammaedit_, kGammaStep, 126, 22);

  groupbox6_ = MakeGroup(this, "GroupBox6", " Measure units ", 116, 146, 149, 54);
  label10_ = MakeLabel(groupbox6_, "Label10", "Units", 8, 22, 60);
  // ChangeUnit and FormActivate read index 0 as inches and index 1 as centimetres.
  unitcombo_ = new QComboBox(groupbox6_);
  unitcombo_->setObjectName("ComboBox2");
  unitcombo_->setGeometry(70, 22, 72, 21);
  unitcombo_->addItems({"Inches", "Cm"});
  connect(unitcombo_, &QComboBox::currentIndexChanged, this, [this](int) { ChangeUnit(); });
  groupbox6_->setVisible(false);

  groupbox3_ = MakeGroup(this, "GroupBox3", " Size ", 8, 204, 257, 108);
  MakeSizeCombo(groupbox3_, 8, 22, 241);
  label5_ = MakeLabel(groupbox3_, "Label5", "Width", 8, 50, 60);
  widthedit_ = MakeEdit(groupbox3_, "Edit5", "6", 70, 50, 56);
  updown5_ = MakeUpDown(groupbox3_, "UpDown5", widthedit_, kLengthStep, 126, 50);
  label7_ = MakeLabel(groupbox3_, "Label7", "inches", 148, 50, 100);
  label6_ = MakeLabel(groupbox3_, "Label6", "Height", 8, 78, 60);
  heightedit_ = MakeEdit(groupbox3_, "Edit6", "4", 70, 78, 56);
  updown6_ = MakeUpDown(groupbox3_, "UpDown6", heightedit_, kLengthStep, 126, 78);
  label8_ = MakeLabel(groupbox3_, "Label8", "inches", 148, 78, 100);
  // The list starts on Normal, so the specified-size controls start disabled; SizeModeChange
  // enables them only at index 3.
  for (QWidget* w : std::initializer_list<QWidget*>{label5_, label6_, label7_, label8_, widthedit_, heightedit_,
                                                    updown5_, updown6_})
    w->setEnabled(false);
  connect(sizecombo_, &QComboBox::currentIndexChanged, this, [this](int) { SizeModeChange(); });

  // At the starting size this gives 664 - 273 - 8 = 383 by 356 - 4 - 11 = 341 pixels.
  groupbox5_ = MakeGroup(this, "GroupBox5", " Preview ", kPreviewLeft, kPreviewTop,
                         kClientWidth - kPreviewLeft - kPreviewRightGap,
                         kClientHeight - kPreviewTop - kPreviewBottomGap);
  // With no margins the view fills the group, so resizing the group resizes the view.
  auto* fill = new QVBoxLayout(groupbox5_);
  fill->setContentsMargins(0, 0, 0, 0);
  MakePreviewView(groupbox5_);
  fill->addWidget(view_->Widget());

  button1_ = MakeButton(this, "Button1", "OK", 8, 75);
  button1_->setDefault(true);
  // The dialog stays open only when OnBeforePrint cancelled; a failed print still closes it.
  connect(button1_, &QPushButton::clicked, this, [this] {
    UpdatePreview(button1_);
    if (!PrintCancelled()) accept();
  });
  button2_ = MakeButton(this, "Button2", "Cancel", 90, 75);
  connect(button2_, &QPushButton::clicked, this, [this] { reject(); });
  button4_ = MakeButton(this, "Button4", "Printer Setup", 172, 93);
  connect(button4_, &QPushButton::clicked, this, [this] { PrinterSetup(); });
}

void Tfieprnform2::resizeEvent(QResizeEvent* event) {
  TIEPrintForm::resizeEvent(event);
  // Keeps the fixed right and bottom gaps but never shrinks below 20 by 20; the null check covers
  // a resize before CreateControls has run.
  if (groupbox5_ != nullptr)
    groupbox5_->setGeometry(kPreviewLeft, kPreviewTop, std::max(width() - kPreviewLeft - kPreviewRightGap, 20),
                            std::max(height() - kPreviewTop - kPreviewBottomGap, 20));
}

QObject* Tfieprnform2::PrintControl() const { return button1_; }

// The caption follows the last SetLanguage, or msSystem before any call.
std::string Tfieprnform2::PrinterSetupCaption() const { return GetWord(kWordPrintSetup, language_); }

// IEExecutePrintDialog's call also retitles the unit captions this way. ChangeUnit calls the base
// version directly and updates the captions itself.
void Tfieprnform2::SetMeasureUnit(TIEDialogsMeasureUnit unit) {
  TIEPrintForm::SetMeasureUnit(unit);
  UpdateUnitCaptions();
}

void Tfieprnform2::FormActivate() {
  {
    // Blocked, so selecting Fit to page does not run SizeModeChange and draw an extra preview
    // before the single one at the end.
    const QSignalBlocker block(sizecombo_);
    sizecombo_->setCurrentIndex(1);
  }
  const TIEDialogsMeasureUnit unit = MeasureUnit();
  // The selector is set to match with signals blocked, so ChangeUnit does not convert the edits.
  const bool selectable = unit == ieduSelectableDefInches || unit == ieduSelectableDefCm;
  groupbox6_->setVisible(selectable);
  if (selectable) {
    const QSignalBlocker block(unitcombo_);
    unitcombo_->setCurrentIndex(unit == ieduSelectableDefCm ? 1 : 0);
  }
  UpdatePreview(this);
}

void Tfieprnform2::SizeModeChange() {
  // Specified size is the only mode that uses the width and height edits.
  const bool specified = sizecombo_->currentIndex() == 3;
  for (QWidget* w : std::initializer_list<QWidget*>{widthedit_, heightedit_, updown5_, updown6_, label5_, label6_,
                                                    label7_, label8_})
    w->setEnabled(specified);
  UpdatePreview(sizecombo_);
}

void Tfieprnform2::ChangeUnit() {
  const TIEDialogsMeasureUnit previous = MeasureUnit();
  const TIEDialogsMeasureUnit next = unitcombo_->currentIndex() == 1 ? ieduSelectableDefCm : ieduSelectableDefInches;
  // Choosing the current unit again changes nothing.
  if (next == previous) return;
  TIEPrintForm::SetMeasureUnit(next);
  // The six lengths change together; the preview is drawn once, from all of them.
  for (QLineEdit* e : {topedit_, leftedit_, rightedit_, bottomedit_, widthedit_, heightedit_}) {
    // Blocking each edit keeps its textChanged from drawing a preview per edit. The gamma edit is
    // not a length and is left unchanged.
    const QSignalBlocker block(e);
    e->setText(QString::fromStdString(ConvertLengthText(e->text().toStdString(), previous, next)));
  }
  UpdateUnitCaptions();
  UpdatePreview(unitcombo_);
}

void Tfieprnform2::UpdateUnitCaptions() {
  const bool cm = IsCentimetres(MeasureUnit());
  // Centimetres always show the fixed text Cm, while inches come from the word table.
  const QString unit = cm ? QStringLiteral("Cm") : Word(kWordInches, language_);
  groupbox1_->setTitle(" " + Word(kWordMargins, language_) + " (" + unit + ") ");
  label7_->setText(unit);
  label8_->setText(unit);
}

void Tfieprnform2::SetLanguage(TMsgLanguage language) {
  // Stored first, because UpdateUnitCaptions reads language_.
  language_ = language;
  setWindowTitle(Word(kWordPrint, language));
  UpdateUnitCaptions();
  label1_->setText(Word(kWordTop, language));
  label2_->setText(Word(kWordLeft, language));
  label3_->setText(Word(kWordRight, language));
  label4_->setText(Word(kWordBottom, language));
  groupbox2_->setTitle(GroupWord(kWordPosition, language));
  groupbox5_->setTitle(GroupWord(kWordPreview, language));
  groupbox3_->setTitle(GroupWord(kWordSize, language));
  {
    const QSignalBlocker block(sizecombo_);
    for (int i = 0; i < 4; ++i) sizecombo_->setItemText(i, Word(kWordNormal + i, language));
  }
  label5_->setText(Word(kWordWidth, language));
  label6_->setText(Word(kWordHeight, language));
  groupbox4_->setTitle(GroupWord(kWordGamma, language));
  label9_->setText(Word(kWordValue, language));
  button1_->setText(Word(kWordOK, language));
  button2_->setText(Word(kWordCancel, language));
  button4_->setText(Word(kWordPrintSetup, language) + "...");
  groupbox6_->setTitle(Word(kWordMeasureUnits, language));
  label10_->setText(Word(kWordUnits, language));
  {
    const QSignalBlocker block(unitcombo_);
    // Only item 0 is translated; item 1 keeps Cm, matching UpdateUnitCaptions.
    unitcombo_->setItemText(0, Word(kWordInches, language));
  }
}
