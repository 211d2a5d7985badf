// TOpenDovavOdDialog: construction, the run of the dialog, the notifications and the layout
// of the panes. The preview itself is in open_preview.cpp.
#include "dialogs/open_dialog.h"

#include <cctype>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QToolTip>

#include "dialogs/dialog_glyphs.h"
#include "dialogs/file_chooser.h"
#include "dialogs/open_filter.h"
#include "dialogs/word_table.h"
#include "io/image_io.h"
#include "platform/bitmap.h"
#include "view/image_view.h"
#include "view/thumb_grid.h"

namespace {

// Indices into the word table; GetWord turns them into text in MsgLanguage(), the first for the
// preview check box and button tool tip, the second for the play button's tool tip.
constexpr int kWordPreview = 0;
constexpr int kWordAnimate = 87;

// The dialog window: the standard controls take the static rectangle, the picture pane the
// strip to its right and the information pane the band below it.
constexpr int kClientWidth = 700, kClientHeight = 370;
// Left, top, right and bottom, as GetStaticRect reads a TRect: 520 by 290 pixels, which leaves
// DoShow a 177-pixel strip from x 523 to 700 for the picture pane and a 74-pixel band from y 296
// to 370 for the information pane.
constexpr TRect kStaticRect{3, 6, 523, 296};

// One zoom entry: the text shown and, as the item's data, the percentage ApplyZoom sets, where 0
// means fit to the view.
struct ZoomItem {
  const char* text;
  int value;
};
// DoShow refills the combo from this table on every run and selects index 0, so each run starts at
// "Fit".
constexpr ZoomItem kZoomItems[] = {{"Fit", 0},     {"25%", 25},   {"50%", 50},   {"75%", 75},
                                   {"100%", 100},  {"125%", 125}, {"150%", 150}, {"175%", 175},
                                   {"200%", 200},  {"300%", 300}, {"400%", 400}};

// A parentless pane owned by its unique_ptr; this geometry is only a starting value, since DoShow
// places the picture pane, and the information pane when the dialog is extended, from the static
// rectangle.
std::unique_ptr<QFrame> MakePanel(const char* name) {
  auto panel = std::make_unique<QFrame>();
  panel->setObjectName(name);
  panel->setFrameShape(QFrame::NoFrame);
  panel->setContentsMargins(6, 6, 6, 6);
  panel->setGeometry(204, 5, 169, 200);
  return panel;
}

QLabel* MakeLabel(QWidget* parent, const char* name, int x, int y) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setGeometry(x, y, 157, 23);
  return label;
}

// Flat buttons on the pane's top row, disabled until a loaded preview enables them.
QToolButton* MakeSpeedButton(QWidget* parent, const char* name, int x, const QIcon& glyph) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setGeometry(x, 5, 23, 22);
  b->setAutoRaise(true);
  b->setEnabled(false);
  b->setIcon(glyph);
  return b;
}

// tolower goes through unsigned char so bytes above 127 never pass a negative value; Execute
// compares extensions with it regardless of case.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Building the filter here gives Filter() a value before the first Execute, which rebuilds it
// while AutoSetFilter is on.
TOpenDovavOdDialog::TOpenDovavOdDialog(TComponent* owner) : TIECommonDialog(owner) {
  CreateChildren();
  filter_ = BuildOpenFilter(avifilter_, extrafilter_);
}

TOpenDovavOdDialog::~TOpenDovavOdDialog() {
  // ReleaseWindow comes first: it takes the panes out of any dialog window and deletes that
  // window, so the window cannot delete widgets the unique_ptrs still own.
  ReleaseWindow();
  // Children go in a fixed order: the controls, the I/O component, the view, the panes.
  delete zoomcombo_;
  delete previewbutton_;
  delete playbutton_;
  // After ShowPreviewPane the bar may sit inside the view's or the grid's widget, so it is deleted
  // before view_ and mview_; deleting a Qt child takes it off its parent's list, so the panes do
  // not delete it again.
  delete progressbar_;
  delete piclabel1_;
  delete piclabel2_;
  delete piclabel3_;
  delete infolabel1_;
  delete infolabel2_;
  delete previewcheck_;
  // io_ is attached to view_ and goes before it.
  io_.reset();
  mview_.reset();
  view_.reset();
  infopanel_.reset();
  picturepanel_.reset();
}

void TOpenDovavOdDialog::CreateChildren() {
  infopanel_ = MakePanel("InfoPanel");
  infolabel1_ = MakeLabel(infopanel_.get(), "InfoLabel1", 6, 6);
  infolabel2_ = MakeLabel(infopanel_.get(), "InfoLabel2", 6, 29);
  previewcheck_ = new QCheckBox(infopanel_.get());
  previewcheck_->setObjectName("PreviewCheck");
  previewcheck_->setGeometry(195, 24, 80, 23);
  // Execute and DoShow never reset the check box, so a switched-off preview stays off for later
  // runs.
  previewcheck_->setChecked(true);
  previewcheck_->setVisible(false);
  QObject::connect(previewcheck_, &QCheckBox::clicked, [this] { PreviewSwitch(); });

  picturepanel_ = MakePanel("PicturePanel");
  piclabel1_ = MakeLabel(picturepanel_.get(), "PicLabel1", 6, 180);
  piclabel2_ = MakeLabel(picturepanel_.get(), "PicLabel2", 6, 203);
  piclabel3_ = MakeLabel(picturepanel_.get(), "PicLabel3", 6, 226);
  zoomcombo_ = new QComboBox(picturepanel_.get());
  zoomcombo_->setObjectName("ZoomCombo");
  zoomcombo_->setGeometry(6, 5, 50, 21);
  zoomcombo_->setEditable(false);
  zoomcombo_->setToolTip("Zoom");
  QObject::connect(zoomcombo_, &QComboBox::currentIndexChanged, [this](int) { ApplyZoom(); });
  previewbutton_ = MakeSpeedButton(picturepanel_.get(), "PreviewButton", 60, PreviewGlyph());
  previewbutton_->setToolTip(QString::fromStdString(GetWord(kWordPreview, MsgLanguage())));
  QObject::connect(previewbutton_, &QToolButton::clicked, [this] { BigPreview(); });
  playbutton_ = MakeSpeedButton(picturepanel_.get(), "PlayButton", 85, PlayGlyph());
  playbutton_->setCheckable(true);
  playbutton_->setToolTip(QString::fromStdString(GetWord(kWordAnimate, MsgLanguage())));
  // Playing belongs to the thumbnail grid; while it plays the single-image tools rest.
  QObject::connect(playbutton_, &QToolButton::clicked, [this] { Play(); });

  view_ = std::make_unique<VOviroZuZadi>(static_cast<QWidget*>(picturepanel_.get()));
  view_->Widget()->setObjectName("DovavOdView");
  view_->SetBounds(6, 36, 133, 139);
  view_->SetCursor(crDefault);
  view_->SetCtl3D(true);
  view_->SetMouseInteract(IEMI(miScroll));
  view_->SetBackground(clWhite);
  view_->SetBackgroundStyle(iebsSolid);
  view_->SetBorderStyle(bsSingle);
  view_->SetCenter(true);
  view_->SetZoomFilter(rfFastLinear);
  view_->SetDelayZoomFilter(false);
  view_->Widget()->installEventFilter(&dblclick_);
  dblclick_.OnDoubleClick = [this] { BigPreview(); };

  io_ = std::make_unique<ZIzaraRuDO>();
  io_->SetAttachedDovavOd(view_.get());
  // progressbar_ is created further down; this callback runs only while io_ loads, after
  // CreateChildren is done, and repaint draws the bar at once instead of scheduling it.
  io_->OnProgress = [this](void*, int per) {
    progressbar_->setValue(per);
    progressbar_->repaint();
  };

  progressbar_ = new QProgressBar(picturepanel_.get());
  progressbar_->setObjectName("ProgressBar");
  progressbar_->setGeometry(0, 55, 127, 19);
  progressbar_->setRange(0, 100);
  progressbar_->setTextVisible(false);
  progressbar_->setVisible(false);
  // CreateGrid builds mview_, which DoShow and ShowPreviewPane use without a null check.
  CreateGrid();
}

void TOpenDovavOdDialog::SetInitialDir(const std::string& v) {
  std::string dir = v;
  // A trailing delimiter goes, except after a drive colon or as the whole root.
  if (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\') && dir[dir.size() - 2] != ':') dir.pop_back();
  initialdir_ = dir;
}

std::string TOpenDovavOdDialog::FileName() const {
  // While the dialog is shown this is the chooser's live path, so handlers see the current
  // selection; otherwise the stored name, which an accepted Execute sets to the first chosen file.
  if (chooser_ != nullptr) return chooser_->CurrentPath().toStdString();
  return filename_;
}

int TOpenDovavOdDialog::FilterIndex() const { return chooser_ != nullptr ? currentindex_ : filterindex_; }

TResampleFilter TOpenDovavOdDialog::ZoomFilter() const { return view_->ZoomFilter(); }

void TOpenDovavOdDialog::SetZoomFilter(TResampleFilter v) { view_->SetZoomFilter(v); }

void TOpenDovavOdDialog::SetPreviewBorderStyle(TIEDBorderStyle v) {
  borderstyle_ = v;
  switch (v) {
    case iepsDefault:
      view_->SetBackgroundStyle(iebsSolid);
      view_->SetBorderStyle(bsSingle);
      break;
    case iepsCropped:
      view_->SetBackgroundStyle(iebsCropped);
      view_->SetBorderStyle(bsNone);
      break;
    case iepsCropShadow:
      view_->SetBackgroundStyle(iebsCropShadow);
      view_->SetBorderStyle(bsNone);
      break;
  }
}

// The chooser is a child of the dialog and is deleted with it in ReleaseWindow, which also nulls
// chooser_.
QDialog* TOpenDovavOdDialog::CreateDialogWindow() {
  auto* dlg = new QDialog(OwnerWindow());
  dlg->setObjectName("OpenDialog");
  dlg->setWindowTitle(title_.empty() ? QString("Open") : QString::fromStdString(title_));
  dlg->setFixedSize(kClientWidth, kClientHeight);
  chooser_ = new TIEFileChooser(dlg);
  chooser_->setGeometry(kStaticRect.Left, kStaticRect.Top, kStaticRect.Width(), kStaticRect.Height());
  return dlg;
}

bool TOpenDovavOdDialog::Execute() {
  SetTemplateName("IDD_IETEMPLATE");
  previewcheck_->setText(QString::fromStdString(GetWord(kWordPreview, MsgLanguage())));
  previewcheck_->setVisible(true);
  previewbutton_->setToolTip(QString::fromStdString(GetWord(kWordPreview, MsgLanguage())));
  playbutton_->setToolTip(QString::fromStdString(GetWord(kWordAnimate, MsgLanguage())));
  // With AutoSetFilter on, each run replaces a filter given to SetFilter with one built from the
  // registry as it is then.
  if (autosetfilter_) filter_ = BuildOpenFilter(avifilter_, extrafilter_);
  playbutton_->setVisible(!alwaysanimate_);
  files_.clear();

  // The default extension is DefaultExt if set, else in old-style mode the suffix of FileName,
  // else that of the selected filter's pattern ("*.bmp" gives ".bmp"); the suffix has no dot and
  // the pattern's has one, and the check after the run strips a leading dot.
  const bool oldStyle = (options_ & OF(ofOldStyleDialog)) != 0;
  std::string defext = defaultext_;
  if (defext.empty() && oldStyle) defext = QFileInfo(QString::fromStdString(filename_)).suffix().toStdString();
  if (defext.empty()) defext = DefaultExtFromPattern(FilterPattern(filter_, filterindex_));
  effectivedefext_ = defext;
  currentindex_ = filterindex_;

  window_ = CreateDialogWindow();
  SetHandle(window_);
  chooser_->SetFilters(FilterPairs(filter_), filterindex_);
  // Read back after SetFilters, so currentindex_, which DoShow uses for currentpattern_, matches
  // the type the chooser shows.
  currentindex_ = chooser_->FilterIndex();
  chooser_->SetMultiSelect((options_ & OF(ofAllowMultiSelect)) != 0);
  chooser_->SetPlacesBarVisible(ShowPlacesBar());
  chooser_->SetReadOnlyBox((options_ & OF(ofHideReadOnly)) == 0, (options_ & OF(ofReadOnly)) != 0);
  chooser_->SetDefaultExt(QString::fromStdString(defext));
  chooser_->SetFileMustExist((options_ & OF(ofFileMustExist)) != 0);
  chooser_->SetShowHidden((options_ & OF(ofForceShowHidden)) != 0);
  chooser_->OnSelectionChange = [this] { DoSelectionChange(); };
  chooser_->OnFolderChange = [this] { DoFolderChange(); };
  // Pattern and default extension follow every type notification, but DoTypeChange, and with it
  // OnTypeChange, fires only when the index really changed.
  chooser_->OnTypeChange = [this] {
    currentpattern_ = chooser_->FilterPattern().toStdString();
    chooser_->SetDefaultExt(QString::fromStdString(DefaultExtFromPattern(currentpattern_)));
    if (chooser_->FilterIndex() != currentindex_) {
      currentindex_ = chooser_->FilterIndex();
      DoTypeChange();
    }
  };
  // files_ holds the names only while DoCanClose runs, so an OnCanClose handler can read Files();
  // the window is accepted only when the handler allows it, and the answer goes back to the
  // chooser.
  chooser_->OnFileOk = [this](const QStringList& paths) {
    std::vector<std::string> names;
    for (const QString& p : paths) names.push_back(p.toStdString());
    files_ = names;
    const bool can = DoCanClose();
    files_.clear();
    if (can) {
      accepted_ = names;
      window_->accept();
    }
    return can;
  };
  chooser_->OnCancel = [this] { window_->reject(); };

  // DoShow places the panes from the chooser's rectangle, so it needs window_ and chooser_ made
  // first.
  DoShow();
  chooser_->FocusFileName();
  const QFileInfo start(QString::fromStdString(filename_));
  QString folder = QString::fromStdString(initialdir_);
  // The start folder is InitialDir, else the folder of an absolute FileName, else the current
  // directory; a relative name such as "a.png" gives no folder.
  if (folder.isEmpty() && !filename_.empty() && start.isAbsolute()) folder = start.absolutePath();
  if (folder.isEmpty()) folder = QDir::currentPath();
  chooser_->SetFolder(folder);
  if (!filename_.empty()) {
    chooser_->SetFileNameText(start.fileName());
    // The name goes into the edit box in any case but is selected only when it names an existing
    // file.
    if (start.isFile()) chooser_->SelectPath(start.absoluteFilePath());
  }

  accepted_.clear();
  // Success needs both the Accepted result and a name list stored by OnFileOk; the list is cleared
  // first so none is left from before.
  const bool ok = TaskModalDialog(*window_) == QDialog::Accepted && !accepted_.empty();
  if (ok) {
    CollectNames(accepted_);
    const std::string ext = Lower(QFileInfo(QString::fromStdString(filename_)).suffix().toStdString());
    // The default extension in force at the end: a type change replaces it.
    std::string want = Lower(chooser_->DefaultExt().toStdString());
    if (!want.empty() && want.front() == '.') want.erase(0, 1);
    options_ = chooser_->ReadOnlyChecked() ? (options_ | OF(ofReadOnly)) : (options_ & ~OF(ofReadOnly));
    // Set when the first name's extension differs from the final default extension, case aside:
    // with ".jpg" in force "photo.JPG" clears it and "photo.png" sets it; with no default
    // extension it is cleared.
    options_ = (!want.empty() && ext != want) ? (options_ | OF(ofExtensionDifferent))
                                              : (options_ & ~OF(ofExtensionDifferent));
    filterindex_ = chooser_->FilterIndex();
  }
  // These also run on cancel, so every Execute ends with the window gone and the panes parentless.
  DoClose();
  ReleaseWindow();
  return ok;
}

void TOpenDovavOdDialog::CollectNames(const std::vector<std::string>& names) {
  files_ = names;
  if (!names.empty()) filename_ = names.front();
}

void TOpenDovavOdDialog::ReleaseWindow() {
  // The panes outlive the window: they leave it before it goes.
  infopanel_->setParent(nullptr);
  picturepanel_->setParent(nullptr);
  // Nulling chooser_ makes FileName and FilterIndex fall back to the stored values; reparenting
  // hides the panes until DoShow shows them, and with no window the QPointer is null and nothing
  // is deleted.
  chooser_ = nullptr;
  SetHandle(nullptr);
  delete window_.data();
}

void TOpenDovavOdDialog::GetStaticRect(TRect& rect) {
  rect = chooser_ != nullptr ? TRect{chooser_->x(), chooser_->y(), chooser_->x() + chooser_->width(),
                                     chooser_->y() + chooser_->height()}
                             : kStaticRect;
}

void TOpenDovavOdDialog::DoShow() {
  currentpattern_ = FilterPattern(filter_, currentindex_);
  TRect st;
  GetStaticRect(st);
  const int clientRight = window_->width(), clientBottom = window_->height();
  picturepanel_->setParent(window_);
  // With the fixed rectangle in the 700 by 370 window the picture pane lands at x 523, y 6, 177
  // wide and 290 high.
  picturepanel_->setGeometry(st.Right, st.Top, clientRight - st.Right, st.Bottom - st.Top);
  picturepanel_->show();

  {
    // Blocking signals keeps the refill from calling ApplyZoom; the fit of index 0 takes effect
    // when a preview loads.
    const QSignalBlocker block(zoomcombo_);
    zoomcombo_->clear();
    for (const ZoomItem& z : kZoomItems) zoomcombo_->addItem(z.text, z.value);
    zoomcombo_->setCurrentIndex(0);
  }
  view_->SetBackground(clWhite);
  view_->SetCenter(true);
  playbutton_->setChecked(false);
  playbutton_->setEnabled(false);
  // Playback starts off each run; ShowPreviewPane enables the button only for the grid.
  mview_->SetPlaying(false);

  const bool extended = ExtendedDialog();
  // Without the extended layout the information pane gets no place in the window and stays hidden,
  // and the picture pane's labels and zoom combo are hidden too.
  if (extended) {
    // The band below the standard controls, kept inside the window.
    infopanel_->setParent(window_);
    infopanel_->setGeometry(st.Left, st.Bottom, clientRight - st.Left, clientBottom - st.Bottom);
    infopanel_->show();
  }
  piclabel1_->setVisible(extended);
  piclabel2_->setVisible(extended);
  piclabel3_->setVisible(extended);
  zoomcombo_->setVisible(extended);
  TIECommonDialog::DoShow();
}

void TOpenDovavOdDialog::DoClose() {
  TIECommonDialog::DoClose();
  // Both panes are emptied so the next run does not start with the last file's picture.
  ClearGrid();
  view_->Blank();
  QToolTip::hideText();
}

bool TOpenDovavOdDialog::DoCanClose() {
  bool can = true;
  if (OnCanClose) OnCanClose(this, can);
  return can;
}

void TOpenDovavOdDialog::DoFolderChange() {
  // What the panes showed belongs to a file of the folder that was left.
  filesize_ = 0;
  frames_ = 0;
  ClearPreview();
  if (OnFolderChange) OnFolderChange(this);
}

void TOpenDovavOdDialog::DoTypeChange() {
  if (OnTypeChange) OnTypeChange(this);
}

void TOpenDovavOdDialog::ApplyZoom() {
  if (zoomcombo_ == nullptr || view_ == nullptr || zoomcombo_->currentIndex() < 0) return;
  const int value = zoomcombo_->currentData().toInt();
  // A percentage entry, such as "150%" with 150, is set directly.
  if (value != 0) {
    view_->SetZoom(value);
    return;
  }
  const TBitmap* bmp = view_->GetBitmap();
  // For "Fit" the zoom comes from the view only when it holds a picture of positive size; an empty
  // view keeps its zoom.
  if (bmp->Width() > 0 && bmp->Height() > 0) view_->SetZoom(view_->GetFitZoom());
}
