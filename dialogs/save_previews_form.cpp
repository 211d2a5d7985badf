// TfIOPreviews: layout, captions, showing, sheet changes and confirming. The controls'
// handlers are in save_previews_edits.cpp, the preview in save_previews_compute.cpp.
#include "dialogs/save_previews_form.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "dialogs/dialog_glyphs.h"
#include "dialogs/word_table.h"
#include "image/ie_bitmap.h"
#include "io/image_io.h"
#include "io/io_params.h"
#include "view/image_view.h"

namespace {

// The full layout's fixed client size; Activate switches between this size and the simplified one
// each time the form is shown.
constexpr int kClientWidth = 522, kClientHeight = 392;
// In the simplified layout the form shrinks from 392 to 330 and the page control from 217 to 122,
// a difference of 62 and 95.
constexpr int kSimplifiedHeight = 330, kPagesHeight = 217, kSimplifiedPagesHeight = 122;

// The format bit of each sheet.
constexpr int kSheetBit[psSheetCount] = {4, 4, 8, 8, 16, 16, 32, 64, 128, 256, 512};

// All four buttons share x 432 and an 87 by 23 size, so each one differs only by its vertical
// position.
QPushButton* MakeButton(QWidget* parent, const char* name, int y) {
  auto* b = new QPushButton(parent);
  b->setObjectName(name);
  b->setGeometry(432, y, 87, 23);
  return b;
}

// Both views get the same 191 by 135 box at y 17 on a solid white background, centred. The caller
// stores the result in a unique_ptr even though the widget is parented to Panel2, which is why the
// destructor resets the views first.
VOviroZuZadi* MakeView(QWidget* parent, const char* name, int x) {
  auto* v = new VOviroZuZadi(parent);
  v->Widget()->setObjectName(name);
  v->SetBounds(x, 17, 191, 135);
  v->SetBackgroundStyle(iebsSolid);
  v->SetBackground(clWhite);
  v->SetCenter(true);
  return v;
}

}  // namespace

// Only the low 16 bits are kept. Bit 1 matches no sheet bit, so it is either left as it is or
// widened with the sheet bit of fileType. For example, formats 2 with ftGIF gives 2|16 = 18, which
// offers both GIF sheets. An unlisted fileType leaves 2, which offers nothing.
int PreviewFormatSet(int formats, int fileType) {
  int set = formats & 0xFFFF;
  if ((set & 2) == 0) return set;
  switch (fileType) {
    case ftTIFF: return set | 8;
    case ftGIF: return set | 16;
    case ftJPEG: return set | 4;
    case ftPCX: return set | 64;
    case ftBMP: return set | 32;
    case ftPNG: return set | 128;
    case ftTGA: return set | 256;
    case ftJP2:
    case ftJ2K: return set | 512;
    default: return set;
  }
}

// sheet indexes kSheetBit, so it must be below psSheetCount. The two variants of JPEG, TIFF and
// GIF share one bit, so both are offered or neither is, and Activate then picks the variant.
bool PreviewSheetOffered(int set, TPreviewSheet sheet) { return (set & 1) != 0 || (set & kSheetBit[sheet]) != 0; }

// Returns false for a set of 0 or of bit 1 alone, because neither of those reaches any sheet.
bool PreviewSetShowsAnything(int set) {
  for (int i = 0; i < psSheetCount; ++i)
    if (PreviewSheetOffered(set, static_cast<TPreviewSheet>(i))) return true;
  return false;
}

TfIOPreviews::TfIOPreviews(QWidget* parent) : QDialog(parent) {
  setObjectName("fIOPreviews");
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(kClientWidth, kClientHeight);
  // work_ is the record the controls edit; it is refilled from params_ on each sheet change and
  // copied back only by ApplyValues.
  work_ = std::make_unique<TIOParamsVals>(nullptr);
  source_ = std::make_unique<TIEBitmap>();

  Panel2 = new QFrame(this);
  Panel2->setObjectName("Panel2");
  Panel2->setGeometry(4, 0, 425, 168);
  Label1 = new QLabel(Panel2);
  Label1->setObjectName("Label1");
  Label1->move(5, 1);
  Label2 = new QLabel(Panel2);
  Label2->setObjectName("Label2");
  Label2->move(227, 1);
  view1_.reset(MakeView(Panel2, "DovavOd1", 6));
  view2_.reset(MakeView(Panel2, "DovavOd2", 227));
  // The result follows whatever the user does with the source.
  view1_->OnViewChange = [this](void*, int) {
    view2_->SetZoom(view1_->Zoom());
    view2_->SetViewOrigin(view1_->ViewOriginX(), view1_->ViewOriginY());
  };
  ProgressBar1 = new QProgressBar(Panel2);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setGeometry(6, 157, 412, 10);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setTextVisible(false);

  // Button4 (Apply) starts hidden and disabled; SetApplyButton shows it and Changed enables it.
  Button1 = MakeButton(this, "Button1", 15);
  Button1->setDefault(true);
  Button2 = MakeButton(this, "Button2", 43);
  Button3 = MakeButton(this, "Button3", 76);
  Button4 = MakeButton(this, "Button4", 106);
  Button4->setVisible(false);
  Button4->setEnabled(false);
  // The values are written before accept(), so params_ already holds them when exec() returns.
  connect(Button1, &QPushButton::clicked, this, [this] {
    ApplyValues();
    accept();
  });
  // Cancel only rejects: edits live in work_, so params_ keeps whatever was last applied.
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button3, &QPushButton::clicked, this, [this] { ComputePreview(); });
  // Apply writes the values and disables itself until the next edit calls Changed.
  connect(Button4, &QPushButton::clicked, this, [this] {
    ApplyValues();
    Button4->setEnabled(false);
  });

  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setGeometry(480, 181, 25, 25);
  SpeedButton1->setCheckable(true);
  SpeedButton1->setIcon(PreviewGlyph());
  // While the toggle is down the preview is computed automatically, so the manual Button3 is
  // disabled. The immediate compute is skipped while active_ is false, that is, before the form is
  // shown or while a sheet is being filled.
  connect(SpeedButton1, &QToolButton::toggled, this, [this](bool down) {
    Button3->setEnabled(!down);
    if (down && active_) ComputePreview();
  });

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  PageControl1->setGeometry(8, 172, 417, kPagesHeight);
  PageControl1->setTabPosition(QTabWidget::South);
  BuildPreviewSheets(*PageControl1, sheets_);
  // This is connected after the tabs are added, so the currentChanged signals emitted while
  // building never reach SheetChanged.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) { SheetChanged(); });
  ConnectEdits();
  SetLanguage(msSystem);
}

TfIOPreviews::~TfIOPreviews() {
  // The views are children of Panel2 and must go before Qt deletes the panel.
  view1_.reset();
  view2_.reset();
}

// source_ keeps the image for the size labels. The source view's own bitmap is refreshed as well,
// and that step is skipped when its I/O component has none.
void TfIOPreviews::SetSource(TIEBitmap& image) {
  source_->Assign(&image);
  TIEBitmap* shown = view1_->ImageIO().IEBitmap();
  if (shown != nullptr) shown->Assign(&image);
  view1_->ImageIO().Update();
}

// The flag is only stored and the button only shown; Activate disables the button again at every
// show.
void TfIOPreviews::SetApplyButton(bool visible) {
  applyvisible_ = visible;
  Button4->setVisible(visible);
}

// The font is set on the dialog itself, so child widgets inherit it the usual Qt way unless they
// have a font of their own.
void TfIOPreviews::SetPreviewFont(const TFont& font) {
  QFont f(QString::fromStdString(font.Name), font.Size);
  f.setBold(font.Bold);
  f.setItalic(font.Italic);
  f.setUnderline(font.Underline);
  setFont(f);
}

// The labels were only moved, not sized, so adjustSize is needed to fit each translated caption.
void TfIOPreviews::SetLanguage(TMsgLanguage l) {
  const auto w = [l](int id) { return QString::fromStdString(GetWord(id, l)); };
  setWindowTitle(w(37));
  Label1->setText(w(1) + ":");
  Label2->setText(w(2) + ":");
  Label1->adjustSize();
  Label2->adjustSize();
  Button1->setText(w(3));
  Button2->setText(w(4));
  Button3->setText(w(0));
  Button4->setText(w(120));
  SpeedButton1->setToolTip(w(5));
  SetSheetCaptions(sheets_, l);
}

// The current tab widget is mapped back to its sheet by pointer. psJPEG1 is returned when nothing
// matches, for example when there is no current widget.
TPreviewSheet TfIOPreviews::ActiveSheet() const {
  QWidget* current = PageControl1->currentWidget();
  for (int i = 0; i < psSheetCount; ++i)
    if (sheets_.Sheet[i] == current) return static_cast<TPreviewSheet>(i);
  return psJPEG1;
}

// Activate runs on every show, so setters called between shows, such as formats, simplified mode
// or lock default, take effect the next time the form opens.
void TfIOPreviews::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Activate();
}

void TfIOPreviews::Activate() {
  // Handlers stay inert until SheetChanged has filled the active sheet.
  active_ = false;
  {
    // The toggled handler is blocked so that restoring the default lock state does not start a
    // preview; its effect on Button3 is repeated by hand below.
    const QSignalBlocker block(SpeedButton1);
    SpeedButton1->setChecked(lockdefault_);
  }
  Button3->setEnabled(!lockdefault_);
  Button4->setEnabled(false);
  if (simplified_) {
    PageControl1->resize(PageControl1->width(), kSimplifiedPagesHeight);
    setFixedSize(kClientWidth, kSimplifiedHeight);
  } else {
    PageControl1->resize(PageControl1->width(), kPagesHeight);
    setFixedSize(kClientWidth, kClientHeight);
  }
  SetSheetsSimplified(sheets_, simplified_);
  int first = -1;
  {
    // Blocked so that hiding tabs and choosing the first one do not each call SheetChanged; it is
    // called once at the end instead.
    const QSignalBlocker block(PageControl1);
    for (int i = 0; i < psSheetCount; ++i) {
      const auto id = static_cast<TPreviewSheet>(i);
      // Simplified mode hides the full JPEG, TIFF and GIF sheets, and the full mode hides their
      // simplified twins; single-sheet formats depend only on the set. For example, simplified
      // with set 4 leaves only psJPEG2, so first is 1.
      const bool variantShown = !(simplified_ ? (id == psJPEG1 || id == psTIFF1 || id == psGIF1)
                                              : (id == psJPEG2 || id == psTIFF2 || id == psGIF2));
      const bool visible = variantShown && PreviewSheetOffered(formats_, id);
      PageControl1->setTabVisible(i, visible);
      if (visible && first < 0) first = i;
    }
    // With nothing visible the current index is left unchanged.
    if (first >= 0) PageControl1->setCurrentIndex(first);
  }
  // The fit zoom is only computed when there is an image.
  if (source_->Width() > 0) view1_->SetZoom(view1_->GetFitZoom());
  // No event processing here: a timer run from inside show() could close the form before
  // exec() has its loop, and exec() would then never return.
  SheetChanged();
}

void TfIOPreviews::SheetChanged() {
  // Nothing is done while hidden or without params. Because work_ is refilled from params_, edits
  // on a sheet that were never applied are lost when the user switches tabs.
  if (!isVisible() || params_ == nullptr) return;
  active_ = false;
  work_->Assign(*params_);
  const TPreviewSheet sheet = ActiveSheet();
  FillSheet(sheets_, sheet, *work_);
  ShowOriginalSize();
  active_ = true;
  ComputePreview();
}

// The size of an uncompressed image with rows padded to 32 bits, at 1 bit per pixel for ibf1Bit
// and 24 otherwise. For example, 100 by 50 at 24 bits gives (2400 + 31) / 32 * 4 = 300 bytes per
// row and 15000 in total; at 1 bit a row is 16 bytes. long long keeps large images from
// overflowing.
void TfIOPreviews::ShowOriginalSize() {
  const long long w = source_->Width(), h = source_->Height();
  const long long bits = source_->PixelFormat() == ibf1Bit ? w : 24 * w;
  const long long row = (bits + 31) / 32 * 4;
  // The same value goes into every sheet's label, not just the active one.
  for (TSizeLabels& z : sheets_.Sizes) z.OrigValue->setText(BytesText(h * row));
}

void TfIOPreviews::Changed() {
  // Edits made while a sheet is being filled, or before the form is shown, are ignored here.
  if (!active_) return;
  Button4->setEnabled(true);
  if (SpeedButton1->isChecked()) ComputePreview();
}

void TfIOPreviews::ApplyValues() {
  // Only the active sheet's fields are copied, so values left on other sheets never reach params_.
  if (params_ == nullptr) return;
  CopySheetParams(ActiveSheet(), *work_, *params_);
}
