/*
 * Builds the full-window print preview: a menu bar, a 28-pixel tool bar holding the margin,
 * size-mode, size, position, gamma and print controls, and below them a preview view that takes
 * the remaining height. The order of construction matters. CreateMenu and CreateToolBar must
 * create menu_ and panel_ before the layout takes them, and MakePreviewView must run before view_
 * is configured. A size-mode change, a resize, activation and both Print paths call UpdatePreview,
 * each passing the object that caused it. The Print paths pass speedbutton11_, which is also what
 * PrintControl returns. SetLanguage replaces the English hints and captions set here with words
 * from GetWord.
 */
#include "print/print_form_full.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>
#include <utility>

#include "dialogs/word_table.h"
#include "print/print_glyphs.h"
#include "print/up_down.h"
#include "view/image_view.h"

namespace {

// Word ids passed to GetWord by SetLanguage. kWordTopLeft is the first of nine consecutive ids,
// one per position button, in the same row-by-row order as kPositionHints.
enum : int {
  kWordWidth = 31, kWordHeight = 32, kWordPrint = 91, kWordGamma = 102, kWordPrintSetup = 104,
  kWordLeftMargin = 105, kWordTopMargin = 106, kWordRightMargin = 107, kWordBottomMargin = 108,
  kWordLocationSize = 109, kWordTopLeft = 110, kWordClose = 119
};

// The hints of the nine position buttons as the form resource has them.
constexpr const char* kPositionHints[9] = {"Top Left",    "Top Center", "Top Right",
                                           "Center Left", "Center",     "Center Right",
                                           "Bottom Left", "Bottom Center", "Bottom Right"};

// GetWord answers a std::string, and the Qt setters need a QString.
QString Word(int id, TMsgLanguage language) { return QString::fromStdString(GetWord(id, language)); }

// Every tool button sits at y 3 with height 22, inside the 28-pixel panel; only x, width and hint
// vary.
QToolButton* MakeToolButton(QWidget* parent, const char* name, int x, int w, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setGeometry(x, 3, w, 22);
  b->setAutoRaise(true);
  b->setToolTip(hint);
  return b;
}

}  // namespace

tfieprnform1::tfieprnform1(QWidget* parent) : TIEPrintForm(parent) {
  setObjectName("fieprnform1");
  setWindowTitle("Print");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setFont(QFont("Arial"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // menu_ must exist before setMenuBar puts it above the column's widgets, and panel_ must exist
  // before addWidget.
  CreateMenu();
  column->setMenuBar(menu_);
  CreateToolBar();
  column->addWidget(panel_);
  MakePreviewView(this);
  // Clicking zooms and dragging scrolls, so the preview needs no scroll bars or zoom controls of
  // its own.
  view_->SetMouseInteract(IEMI(miZoom) | IEMI(miScroll));
  view_->SetCursor(crZoomIn);
  // Stretch 1 gives the view all the height that the menu bar and the fixed-height panel leave.
  column->addWidget(view_->Widget(), 1);
  // 854 by 534 is the size the window returns to when it leaves the maximized state set below.
  resize(854, 534);
  CenterOnScreen();
  setWindowState(windowState() | Qt::WindowMaximized);
}

tfieprnform1::~tfieprnform1() = default;

void tfieprnform1::CreateMenu() {
  menu_ = new QMenuBar(this);
  menu_->setObjectName("MainMenu1");
  QMenu* file = menu_->addMenu("&File");
  file->setObjectName("File1");
  print1_ = file->addAction("&Print...");
  print1_->setObjectName("Print1");
  // The menu item passes speedbutton11_ rather than the action itself, so UpdatePreview sees the
  // same sender whether the user chose the menu item or the button.
  connect(print1_, &QAction::triggered, this, [this] { UpdatePreview(speedbutton11_); });
  printsetup1_ = file->addAction("P&rint Setup...");
  printsetup1_->setObjectName("PrintSetup1");
  connect(printsetup1_, &QAction::triggered, this, [this] { PrinterSetup(); });
  file->addSeparator()->setObjectName("N1");
  exit1_ = file->addAction("&Close");
  exit1_->setObjectName("Exit1");
  connect(exit1_, &QAction::triggered, this, [this] { Close(); });
}

void tfieprnform1::CreateToolBar() {
  panel_ = new QFrame(this);
  panel_->setObjectName("Panel1");
  panel_->setFixedHeight(28);
  panel_->setFrameStyle(QFrame::Panel | QFrame::Raised);

  // Left to right with a running position; the whole bar fits an 800-pixel screen.
  int x = 2;
  // Each call places a 36-pixel edit at the running x, with its up-down directly to the right at x
  // + 36, then moves x on by 54. For example, from x = 2 the first edit spans 2..38, its up-down
  // starts at 38, and the next edit starts at 56. Both widgets are returned so that callers
  // needing the up-down can keep it.
  auto edit = [&](const char* name, const char* updown, const char* text, double step) {
    QLineEdit* e = MakeEdit(panel_, name, text, x, 3, 36);
    TIEUpDown* u = MakeUpDown(panel_, updown, e, step, x + 36, 3);
    x += 54;
    return std::pair{e, u};
  };
  // The margin up-downs are kept only by their parent panel_, because nothing in this form enables
  // or disables them later.
  leftedit_ = edit("Edit1", "UpDown1", "1", kLengthStep).first;
  topedit_ = edit("Edit2", "UpDown2", "1", kLengthStep).first;
  rightedit_ = edit("Edit3", "UpDown3", "1", kLengthStep).first;
  bottomedit_ = edit("Edit4", "UpDown4", "1", kLengthStep).first;
  leftedit_->setToolTip("Left Margin");
  topedit_->setToolTip("Top Margin");
  rightedit_->setToolTip("Right Margin");
  bottomedit_->setToolTip("Bottom Margin");

  // After the four margin edits x is 2 + 4 * 54 = 218. With 2 added, the 100-pixel combo spans
  // 220..320, and x moves to 324, leaving a 4-pixel gap.
  x += 2;
  MakeSizeCombo(panel_, x, 3, 100);
  sizecombo_->setToolTip("Location/size");
  connect(sizecombo_, &QComboBox::currentIndexChanged, this, [this](int) { SizeModeChange(); });
  x += 104;

  // Width and height keep their up-downs because SizeModeChange enables all four together.
  std::tie(widthedit_, updown5_) = edit("Edit5", "UpDown5", "6", kLengthStep);
  std::tie(heightedit_, updown6_) = edit("Edit6", "UpDown6", "4", kLengthStep);
  widthedit_->setToolTip("Width");
  heightedit_->setToolTip("Height");
  // All four start disabled and only become usable when SizeModeChange sees index 3.
  for (QWidget* w : std::initializer_list<QWidget*>{widthedit_, heightedit_, updown5_, updown6_}) w->setEnabled(false);

  x += 2;
  // Nine 23-pixel position buttons side by side. Button i takes kPositionHints[i], so index 0 is
  // top-left and 8 is bottom-right, row by row.
  for (int i = 0; i < 9; ++i) MakePositionButton(panel_, i, x + 23 * i, 3, 23, 22, true)->setToolTip(kPositionHints[i]);
  x += 9 * 23 + 4;

  gammaedit_ = edit("Edit7", "UpDown7", "1", kGammaStep).first;
  gammaedit_->setToolTip("Gamma Correction");

  // Print Setup sits at x and Print at x + 24. Close sits at x + 49 and is 45 pixels wide because
  // it shows text instead of an icon.
  speedbutton10_ = MakeToolButton(panel_, "SpeedButton10", x, 23, "Print Setup");
  speedbutton10_->setIcon(PrinterSetupGlyph());
  connect(speedbutton10_, &QToolButton::clicked, this, [this] { PrinterSetup(); });
  speedbutton11_ = MakeToolButton(panel_, "SpeedButton11", x + 24, 23, "Print");
  speedbutton11_->setIcon(PrinterGlyph());
  connect(speedbutton11_, &QToolButton::clicked, this, [this] { UpdatePreview(speedbutton11_); });
  speedbutton12_ = MakeToolButton(panel_, "SpeedButton12", x + 49, 45, "");
  speedbutton12_->setText("&Close");
  speedbutton12_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  connect(speedbutton12_, &QToolButton::clicked, this, [this] { Close(); });
}

// accept() ends the dialog with the Accepted result, both from the menu item and from the tool
// button.
void tfieprnform1::Close() { accept(); }

QObject* tfieprnform1::PrintControl() const { return speedbutton11_; }

// Below 100 pixels in either direction the form reports that no preview can be drawn.
bool tfieprnform1::CanPreview() const { return width() >= 100 && height() >= 100; }

std::string tfieprnform1::PrinterSetupCaption() const { return GetWord(kWordPrintSetup, language_); }

void tfieprnform1::resizeEvent(QResizeEvent* event) {
  TIEPrintForm::resizeEvent(event);
  // Each resize re-renders the preview for the new view size, with the form itself as sender.
  UpdatePreview(this);
}

void tfieprnform1::FormActivate() {
  {
    // The blocker keeps setCurrentIndex from firing currentIndexChanged. SizeModeChange therefore
    // does not run, the width and height controls stay disabled for index 1, and the call below is
    // the only preview update.
    const QSignalBlocker block(sizecombo_);
    sizecombo_->setCurrentIndex(1);
  }
  UpdatePreview(this);
}

void tfieprnform1::SizeModeChange() {
  // Index 3 is psmSpecifiedSize in SizeModeFromIndex. Only that mode lets the width and height be
  // typed or stepped.
  const bool specified = sizecombo_->currentIndex() == 3;
  for (QWidget* w : std::initializer_list<QWidget*>{widthedit_, heightedit_, updown5_, updown6_}) w->setEnabled(specified);
  UpdatePreview(sizecombo_);
}

void tfieprnform1::SetLanguage(TMsgLanguage language) {
  language_ = language;
  setWindowTitle(Word(kWordPrint, language));
  leftedit_->setToolTip(Word(kWordLeftMargin, language));
  topedit_->setToolTip(Word(kWordTopMargin, language));
  rightedit_->setToolTip(Word(kWordRightMargin, language));
  bottomedit_->setToolTip(Word(kWordBottomMargin, language));
  // positions_[i] takes word kWordTopLeft + i, so the translated hints keep the row-by-row order
  // of kPositionHints.
  for (int i = 0; i < 9; ++i) positions_[i]->setToolTip(Word(kWordTopLeft + i, language));
  sizecombo_->setToolTip(Word(kWordLocationSize, language));
  widthedit_->setToolTip(Word(kWordWidth, language));
  heightedit_->setToolTip(Word(kWordHeight, language));
  gammaedit_->setToolTip(Word(kWordGamma, language));
  speedbutton10_->setToolTip(Word(kWordPrintSetup, language));
  // The menu text keeps the trailing "..." of the English caption, because the action opens a
  // dialog.
  printsetup1_->setText(Word(kWordPrintSetup, language) + "...");
  print1_->setText(Word(kWordPrint, language));
  speedbutton11_->setToolTip(Word(kWordPrint, language));
  exit1_->setText(Word(kWordClose, language));
  speedbutton12_->setText(Word(kWordClose, language));
}
