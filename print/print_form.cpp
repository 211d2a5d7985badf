/*
 * Implements what the two print dialogs share. The controls built here report changes to
 * UpdatePreview, which reads every control through Settings and then either prints one page on
 * Printer() or redraws the view's preview bitmap. The builders store the position buttons and the
 * size list in the base fields; each dialog stores the edits itself. Fields left null are read as
 * empty text, unchecked buttons and size index 1. FormActivate runs once, from the first
 * showEvent.
 */
#include "print/print_form.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/color.h"
#include "platform/printer.h"
#include "print/print_dialogs.h"
#include "print/print_glyphs.h"
#include "print/printer_setup.h"
#include "print/up_down.h"
#include "view/image_view.h"

TIEPrintForm::TIEPrintForm(QWidget* parent)
    : QDialog(parent), setup_(std::make_unique<TPrinterSetupDialog>()) {
  setup_->SetName("PrinterSetupDialog1");
}

// The view goes first, while the widgets it sits in still exist.
TIEPrintForm::~TIEPrintForm() { view_.reset(); }

// A size of 0 or below keeps the family's default point size. The colour goes only to the text
// roles of the active and inactive groups, so disabled controls keep the palette's own colour.
void TIEPrintForm::SetPreviewFont(const TFont& font) {
  QFont f(QString::fromStdString(font.Name));
  if (font.Size > 0) f.setPointSize(font.Size);
  f.setBold(font.Bold);
  f.setItalic(font.Italic);
  f.setUnderline(font.Underline);
  setFont(f);
  const TColor rgb = ColorToRGB(font.Color);
  QPalette p = palette();
  const QColor c(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Active, role, c);
    p.setColor(QPalette::Inactive, role, c);
  }
  setPalette(p);
}

TPrinter& TIEPrintForm::Printer() const { return printer_ != nullptr ? *printer_ : ::Printer(); }

TPrintLayoutSettings TIEPrintForm::Settings() const {
  TPrintControlValues v;
  // A missing edit reads as empty text.
  auto text = [](const QLineEdit* e) { return e != nullptr ? e->text().toStdString() : std::string(); };
  v.Left = text(leftedit_);
  v.Top = text(topedit_);
  v.Right = text(rightedit_);
  v.Bottom = text(bottomedit_);
  v.Width = text(widthedit_);
  v.Height = text(heightedit_);
  v.Gamma = text(gammaedit_);
  for (int i = 0; i < 9; ++i) v.Positions.Down[i] = positions_[i] != nullptr && positions_[i]->isChecked();
  v.SizeIndex = sizecombo_ != nullptr ? sizecombo_->currentIndex() : 1;
  return SettingsFromControls(v, measureunit_);
}

void TIEPrintForm::UpdatePreview(QObject* Sender) {
  // Because CanPreview is checked first, a subclass that forbids previews also blocks printing.
  if (!CanPreview() || printio_ == nullptr) return;
  const TPrintLayoutSettings s = Settings();
  if (Sender != nullptr && Sender == PrintControl()) {
    // The flag is recomputed on every print request, so it is cleared when OnBeforePrint is unset
    // or answers true. The compact form's OK button reads this flag before closing.
    printcancelled_ = OnBeforePrint && !OnBeforePrint(*this);
    if (printcancelled_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool printed = printio_->PrintImagePage(Printer(), printjobtitle_, s.MarginLeft, s.MarginTop,
                                                  s.MarginRight, s.MarginBottom, s.VerticalPos, s.HorizontalPos,
                                                  s.Size, s.SpecWidth, s.SpecHeight, s.GammaCorrection);
    QApplication::restoreOverrideCursor();
    // pages_ counts only successful prints, while OnAfterPrint hears every attempt.
    if (printed) ++pages_;
    if (OnAfterPrint) OnAfterPrint(*this, printed);
    return;
  }
  if (!view_) return;
  printio_->DrawPrintPreview(*view_->GetBitmap(), view_->Width(), view_->Height(), Printer(), s.MarginLeft,
                             s.MarginTop, s.MarginRight, s.MarginBottom, s.VerticalPos, s.HorizontalPos, s.Size,
                             s.SpecWidth, s.SpecHeight, s.GammaCorrection);
  view_->Update();
  ++previews_;
}

void TIEPrintForm::StepEditValue(QLineEdit* edit, TUDBtnType direction, double step) {
  if (edit == nullptr) return;
  // For edits made by MakeEdit, the new text fires textChanged, which redraws the preview.
  edit->setText(QString::fromStdString(StepNumberText(edit->text().toStdString(), direction, step)));
}

void TIEPrintForm::PrinterSetup() {
  // This form is not the print control, so the call only redraws the preview for the printer
  // settings just chosen.
  setup_->Execute(Printer(), this, PrinterSetupCaption());
  UpdatePreview(this);
}

void TIEPrintForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // showEvent comes on every show; activated_ limits FormActivate to the first one.
  if (activated_) return;
  activated_ = true;
  FormActivate();
}

QLineEdit* TIEPrintForm::MakeEdit(QWidget* parent, const char* name, const char* text, int x, int y, int w) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setGeometry(x, y, w, 21);
  e->setText(text);
  // Changes made by code fire this too, unless signals are blocked; the edit is passed as Sender.
  connect(e, &QLineEdit::textChanged, this, [this, e] { UpdatePreview(e); });
  return e;
}

TIEUpDown* TIEPrintForm::MakeUpDown(QWidget* parent, const char* name, QLineEdit* edit, double step, int x, int y) {
  auto* u = new TIEUpDown(parent);
  u->setObjectName(name);
  u->setGeometry(x, y, 16, 21);
  u->OnClick = [this, edit, step](TIEUpDown*, TUDBtnType button) { StepEditValue(edit, button, step); };
  return u;
}

QToolButton* TIEPrintForm::MakePositionButton(QWidget* parent, int index, int x, int y, int w, int h, bool flat) {
  // All position buttons under one parent join a single exclusive group, found by name among its
  // direct children, so only one stays checked. Index 4 starts checked.
  auto* group = parent->findChild<QButtonGroup*>("PositionGroup", Qt::FindDirectChildrenOnly);
  if (group == nullptr) {
    group = new QButtonGroup(parent);
    group->setObjectName("PositionGroup");
    group->setExclusive(true);
  }
  auto* b = new QToolButton(parent);
  b->setObjectName(QStringLiteral("SpeedButton%1").arg(index + 1));
  b->setGeometry(x, y, w, h);
  b->setCheckable(true);
  b->setChecked(index == 4);
  b->setAutoRaise(flat);
  b->setIcon(PositionGlyph(index));
  group->addButton(b, index);
  connect(b, &QToolButton::clicked, this, [this, b] { UpdatePreview(b); });
  positions_[index] = b;
  return b;
}

QComboBox* TIEPrintForm::MakeSizeCombo(QWidget* parent, int x, int y, int w) {
  auto* c = new QComboBox(parent);
  c->setObjectName("ComboBox1");
  c->setEditable(false);
  c->setGeometry(x, y, w, 21);
  // Settings passes on the item order as indices: 0 Normal, 1 Fit to page, 2 Stretch to page, 3
  // Specified size.
  c->addItems({"Normal", "Fit to page", "Stretch to page", "Specified size"});
  sizecombo_ = c;
  return c;
}

void TIEPrintForm::MakePreviewView(QWidget* parent) {
  view_ = std::make_unique<VOviroZuZadi>(parent);
  view_->Widget()->setObjectName("DovavOdView1");
  view_->SetBorderStyle(bsNone);
  view_->SetCenter(true);
  view_->SetBackgroundStyle(iebsCropShadow);
}

void TIEPrintForm::CenterOnScreen() {
  // Without a primary screen the form stays put. Subtracting the form's own centre puts its
  // middle, not its corner, on the screen centre.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}
