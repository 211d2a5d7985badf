/*
 * Builds the main window in a fixed order (view settings and actions, tool bar panel, menus,
 * status bar, then the picture view) and implements its Open, Import, Print, Exit and About
 * commands. The desktop shell is created last, so it can find and relabel the menus and actions
 * made here by their object names. Open goes through the shell, which also keeps recent files and
 * the last folder. Import first checks that a TWAIN source exists. Print lays a partly transparent
 * picture over white before printing.
 */
#include "app/main_window.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "acquire/io_acquire.h"
#include "acquire/twain_params.h"
#include "app/about_box.h"
#include "app/app_glyphs.h"
#include "app/print_picture.h"
#include "app/desktop_shell.h"
#include "app/program_start.h"
#include "dialogs/open_dialog.h"
#include "image/ie_mask.h"
#include "io/image_io.h"
#include "platform/bitmap.h"
#include "view/image_view.h"

// Handed to the open dialog's SetFilter; descriptions and pattern lists alternate, separated by
// '|'.
const char* const kOpenImageStoredFilter =
    "All graphics|*.tif;*.tiff;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;*.dib;*.rle;*.ico;*.cur;*.png;*.wmf;*.emf;*.tga;"
    "*.targa;*.vda;*.icb;*.vst;*.pix;*.pxm;*.ppm;*.pgm;*.pbm;*.avi|TIFF Bitmap (TIF;TIFF)|*.tif;*.tiff|"
    "JPEG Bitmap (JPG;JPEG;JPE)|*.jpg;*.jpeg;*.jpe|PaintBrush (PCX)|*.pcx|Windows Bitmap (BMP;DIB;RLE)|"
    "*.bmp;*.dib;*.rle|Windows Icon (ICO)|*.ico|Windows Cursor (CUR)|*.cur|Portable Network Graphics (PNG)|"
    "*.png|Windows Metafile (WMF)|*.wmf|Enhanced Windows Metafile (EMF)|*.emf|Targa Bitmap "
    "(TGA;TARGA;VDA;ICB;VST;PIX)|*.tga;*.targa;*.vda;*.icb;*.vst;*.pix|Portable Pixmap, GreyMap, BitMap "
    "(PXM;PPM;PGM;PBM)|*.pxm;*.ppm;*.pgm;*.pbm|Video for Windows (AVI)|*.avi";

namespace {

// "Short|Long": the short part over the control, the long part in the status line.
void SetHint(QWidget* w, const QString& hint) {
  // The full hint stays in the "Hint" property; section 1 takes everything after the first '|', so
  // "Open|" gives the tooltip "Open" and an empty status tip.
  w->setProperty("Hint", hint);
  w->setToolTip(hint.section('|', 0, 0));
  w->setStatusTip(hint.section('|', 1));
}

QToolButton* SpeedButton(QWidget* parent, const char* name, int x, const QIcon& glyph, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  // Speed buttons never take the focus: keys stay with the picture.
  b->setFocusPolicy(Qt::NoFocus);
  // Placed by fixed geometry inside the panel; callers space buttons 28 pixels apart, a 25-pixel
  // button plus a 3-pixel gap.
  b->setGeometry(x, 2, 25, 25);
  b->setAutoRaise(true);
  b->setIcon(glyph);
  SetHint(b, hint);
  return b;
}

}  // namespace

TfrmZentrix::TfrmZentrix(QWidget* parent) : QMainWindow(parent) {
  setObjectName("frmZentrix");
  setWindowTitle(kApplicationTitle);
  QFont font("MS Sans Serif");
  font.setPixelSize(11);
  setFont(font);

  // The view actions exist before the speed panel, whose view buttons are added by action name.
  LoadViewSettings();
  CreateViewActions();
  auto* client = new QWidget(this);
  client->setObjectName("ClientArea");
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  setCentralWidget(client);
  CreateSpeedPanel(client);
  CreateMenu();
  CreateStatusBar();
  // The window gets its size before CreateView, which activates the layouts and sizes the view's
  // bitmap from the view's resulting width and height.
  resize(497, 415);
  CreateView(client);

  openimage_ = std::make_unique<TOpenDovavOdDialog>();
  openimage_->SetName("OpenImage");
  openimage_->SetFilter(kOpenImageStoredFilter);
  openimage_->SetOwnerWindow(this);

  // Centred on the primary screen's available area; skipped when there is no screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  // Last, so the shell finds the menus and actions CreateMenu named and the status bar it prints
  // into.
  TDesktopShell::For(*this);  // recent files, Save As, Edit, drops, settings
}

TfrmZentrix::~TfrmZentrix() = default;

void TfrmZentrix::CreateSpeedPanel(QWidget* parent) {
  auto* panel = new QFrame(parent);
  panel->setObjectName("SpeedPanel");
  panel->setFixedHeight(30);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  parent->layout()->addWidget(panel);
  speedpanel_ = panel;

  QToolButton* open = SpeedButton(panel, "OpenBtn", 3, OpenGlyph(), "Open|");
  connect(open, &QToolButton::clicked, this, [this] { OpenBtnClick(); });
  QToolButton* import = SpeedButton(panel, "SpeedButton2", 31, ImportGlyph(), "Import|");
  connect(import, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  auto* bevel = new QFrame(panel);
  bevel->setObjectName("Bevel1");
  bevel->setFrameStyle(QFrame::VLine | QFrame::Sunken);
  bevel->setGeometry(59, 2, 2, 25);
  QToolButton* print = SpeedButton(panel, "SpeedButton1", 65, PrintGlyph(), "Print|");
  connect(print, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });

  auto* bevel2 = new QFrame(panel);
  bevel2->setObjectName("Bevel2");
  bevel2->setFrameStyle(QFrame::VLine | QFrame::Sunken);
  bevel2->setGeometry(93, 2, 2, 25);
  // Buttons start after Bevel2; each name moves x by 28 and each "" by 6, so ZoomOut1 sits at 99,
  // FitToWindow1 at 183 and PreviousPicture1 at 217.
  int x = 99;
  for (const char* name : {"ZoomOut1", "ZoomIn1", "ActualSize1", "FitToWindow1", "", "PreviousPicture1",
                           "NextPicture1", "", "RotateLeft1", "RotateRight1", "", "FullScreen1"}) {
    if (*name == '\0') {
      x += 6;
      continue;
    }
    AddViewButton(panel, name, x);
    x += 28;
  }
}

QAction* TfrmZentrix::AddItem(QMenu* menu, const char* name, const char* caption, const QIcon& icon) {
  QAction* a = menu->addAction(icon, caption);
  a->setObjectName(name);
  return a;
}

void TfrmZentrix::CreateMenu() {
  auto* bar = new QMenuBar(this);
  bar->setObjectName("MainMenu1");
  setMenuBar(bar);

  QMenu* file = bar->addMenu("File");
  file->setObjectName("File1");
  connect(AddItem(file, "SaveImage1", "Load Image", OpenGlyph()), &QAction::triggered, this,
          [this] { SaveImage1Click(); });
  connect(AddItem(file, "Import1", "Import", ImportGlyph()), &QAction::triggered, this, [this] { Import1Click(); });
  file->addSeparator()->setObjectName("N2");
  connect(AddItem(file, "PrintPreview", "Print", PrintGlyph()), &QAction::triggered, this,
          [this] { PrintPreviewClick(); });
  file->addSeparator()->setObjectName("N1");
  connect(AddItem(file, "Exit1", "Exit", ExitGlyph()), &QAction::triggered, this, [this] { Exit1Click(); });

  QMenu* view = bar->addMenu("View");
  view->setObjectName("View1");
  CreateViewMenu(view);

  QMenu* help = bar->addMenu("Help");
  help->setObjectName("Help1");
  connect(AddItem(help, "About1", "About", QIcon()), &QAction::triggered, this, [this] { About1Click(); });
}

void TfrmZentrix::CreateStatusBar() {
  auto* bar = new QStatusBar(this);
  bar->setObjectName("StatusBar");
  bar->setFixedHeight(17);
  auto* panel = new QLabel(bar);
  panel->setObjectName("StatusPanel0");
  panel->setFixedWidth(50);
  bar->addWidget(panel);
  // Hidden until there is a warning to show; permanent widgets sit at the right-hand end of the
  // bar.
  warning_ = new QLabel(bar);
  warning_->setObjectName("StatusWarning");
  warning_->setStyleSheet("color: #a00000");
  warning_->hide();
  bar->addPermanentWidget(warning_);
  statusinfo_ = new QLabel(bar);
  statusinfo_->setObjectName("StatusInfo");
  bar->addPermanentWidget(statusinfo_);
  setStatusBar(bar);
}

void TfrmZentrix::CreateView(QWidget* parent) {
  image_ = std::make_unique<VOviroZuZadi>(parent);
  QWidget* w = image_->Widget();
  w->setObjectName("Image");
  parent->layout()->addWidget(w);
  // As when the form is read from its resource: the view gets its bounds while its
  // background is still the default one, and its bitmap takes that size and colour.
  layout()->activate();
  parent->layout()->activate();
  // The bitmap takes the view's size only after both layouts are activated, so Width and Height
  // are the laid-out size.
  image_->GetBitmap()->SetSize(image_->Width(), image_->Height());
  image_->Clear();

  image_->SetBackground(clWhite);
  image_->SetParentCtl3D(false);
  image_->SetZoomFilter(rfHermite);
  image_->SetCenter(true);
  image_->SetAutoFit(true);
  image_->SetBackgroundStyle(iebsChessboard);
  image_->SetAutoStretch(true);
  image_->SetAutoShrink(true);
  // Transparent pixels show the chessboard; a drag pans a picture larger than the window.
  image_->SetEnableAlphaChannel(true);
  image_->SetMouseInteract(IEMI(miScroll));
  image_->WheelParams().SetZoomAtCursor(true);
  // The wheel rolled away from the user zooms in, as in the desktop's other viewers.
  image_->WheelParams().SetInvertDirection(true);
  viewcursor_ = image_->Cursor();
  // Load progress from the view's I/O component goes to LoadProgress.
  image_->ImageIO().OnProgress = [this](void*, int percent) { LoadProgress(percent); };
  image_->OnViewChange = [this](void*, int change) {
    // Only change code 1 refreshes the status, and never while loading_ is set.
    if (change == 1 && !loading_) UpdateStatus();
  };
  // The window's eventFilter sees the view widget's events.
  w->installEventFilter(this);
  // Keys go to the picture from the start.
  w->setFocus();
  image_->Update();
}

void TfrmZentrix::OpenBtnClick() {
  TDesktopShell& shell = TDesktopShell::For(*this);
  shell.PrepareOpenDialog(*openimage_);
  if (!openimage_->Execute()) return;
  // The dialog's file name is a std::string in the local 8-bit file-name encoding; decodeName
  // turns it into a QString.
  const QString path = QFile::decodeName(QByteArray::fromStdString(openimage_->FileName()));
  // The folder is remembered even when the file then fails to open.
  shell.RememberFolderOf(path);
  shell.Open(path);
}

void TfrmZentrix::SpeedButton2Click() {
  ZIzaraRuDO& io = image_->ImageIO();
  TIETWainParams& params = TWainParams(io);
  params.EnsureSourceList();
  // An empty source list gives a message instead of an empty selection dialog.
  if (params.SourceList().empty()) {
    QMessageBox::information(this, kApplicationTitle,
                             "No scanner or camera was found: no TWAIN source manager or no source is installed.");
    return;
  }
  if (SelectAcquireSource(io)) Acquire(io);
}

void TfrmZentrix::SpeedButton1Click() {
  // AllMaximum means every pixel is opaque; then the bitmap is printed as it is.
  TIEMask* alpha = image_->HasAlphaChannel() ? image_->AlphaChannel() : nullptr;
  TBitmap paper;
  if (alpha != nullptr && !alpha->AllMaximum() && ComposeOverWhite(*image_->GetBitmap(), *alpha, paper)) {
    // Transparent pixels print as the white of the paper, not as the colour stored under them.
    ZIzaraRuDO io;
    io.Params().Assign(image_->ImageIO().Params());
    io.SetAttachedBitmap(&paper);
    io.Params().DpiX = image_->DpiX();
    io.Params().DpiY = image_->DpiY();
    io.OnIOPreview = image_->ImageIO().OnIOPreview;  // the print form's hooks (file name of a PDF)
    io.PrintDialog(0);
    return;
  }
  // Also reached when ComposeOverWhite fails, which prints the view's own bitmap.
  image_->ImageIO().PrintDialog(0);
}

// close() sends the Close event that the desktop shell's filter catches to save the session.
void TfrmZentrix::Exit1Click() { close(); }

void TfrmZentrix::About1Click() {
  TAboutBox box(this);
  box.exec();
}
