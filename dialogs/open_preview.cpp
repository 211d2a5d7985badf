// TOpenDovavOdDialog: the live preview of the selected file, its information texts, the
// preview switch and the big preview window.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>

#include "dialogs/hourglass.h"
#include "dialogs/open_dialog.h"
#include "io/format_registry.h"
#include "io/image_io.h"
#include "platform/bitmap.h"
#include "platform/screen.h"
#include "view/image_view.h"
#include "view/thumb_grid.h"

namespace {

// The last suffix only, lower-cased with a leading dot: "scan.TIF" gives ".tif", "a.tar.GZ" gives
// ".gz", a name with none gives "".
std::string LowerExtension(const std::string& name) {
  std::string ext = QFileInfo(QString::fromStdString(name)).suffix().toStdString();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext.empty() ? ext : "." + ext;
}

// adjustSize fits the label to its text, so an empty text shrinks it.
void SetLabel(QLabel* label, const std::string& text) {
  label->setText(QString::fromStdString(text));
  label->adjustSize();
}

}  // namespace

TIEPreviewPane PreviewPaneFor(const std::string& fileName) {
  const std::string ext = LowerExtension(fileName);
  // ".avi" goes to the grid without opening the file; GIF frames are counted only when a GIF
  // reader is registered, and only ".tif" pages are counted.
  if (ext == ".avi") return TIEPreviewPane::Thumbnails;
  ZIzaraRuDO probe;
  if (ext == ".gif") {
    const TIEFormatEntry* gif = FindFormatByType(ftGIF);
    if (gif != nullptr && gif->Reader != nullptr && probe.ImageCountGIF(fileName) > 1) return TIEPreviewPane::Thumbnails;
  }
  if (ext == ".tif" && probe.ImageCountTIFF(fileName) > 1) return TIEPreviewPane::Thumbnails;
  return TIEPreviewPane::Single;
}

void TOpenDovavOdDialog::ShowInfo(const TIOParamsVals* params) {
  // With null params the texts stay empty, which clears all five labels.
  TIEPreviewInfo info;
  if (params != nullptr) info = PreviewInfoText(*params, filesize_, frames_, MsgLanguage());
  SetLabel(infolabel1_, info.InfoLabel1);
  SetLabel(infolabel2_, info.InfoLabel2);
  SetLabel(piclabel1_, info.PicLabel1);
  SetLabel(piclabel2_, info.PicLabel2);
  SetLabel(piclabel3_, info.PicLabel3);
}

void TOpenDovavOdDialog::ClearPreview() {
  ShowInfo(nullptr);
  previewbutton_->setEnabled(false);
  zoomcombo_->setEnabled(false);
  playbutton_->setEnabled(false);
  view_->Blank();
  ClearGrid();
}

void TOpenDovavOdDialog::DoSelectionChange() {
  // busy_ makes a nested call return at once, and Busy() reports it; after an exception the
  // progress bar is hidden, the preview cleared and OnSelectionChange still fires.
  if (busy_) return;
  busy_ = true;
  try {
    const std::string name = FileName();
    const QFileInfo fi(QString::fromStdString(name));
    if (!name.empty() && fi.isFile()) {
      filesize_ = fi.size();
      if (previewcheck_->isChecked()) {
        if (PreviewPaneFor(name) == TIEPreviewPane::Thumbnails)
          PreviewThumbnails(name);
        else
          PreviewSingle(name);
      } else {
        // With the preview off only the parameters are read; resetting FileType first means a file
        // no reader knows shows no texts instead of the last file's.
        io_->Params().FileType = ftUnknown;
        io_->ParamsFromFile(name);
        frames_ = 1;
        ShowInfo(io_->Params().FileType != ftUnknown ? &io_->Params() : nullptr);
      }
    } else {
      ClearPreview();
    }
  } catch (...) {
    progressbar_->setVisible(false);
    ClearPreview();
  }
  if (OnSelectionChange) OnSelectionChange(this);
  busy_ = false;
}

void TOpenDovavOdDialog::ShowPreviewPane(bool grid) {
  view_->SetBackground(clWhite);
  view_->Blank();
  view_->Repaint();
  ClearGrid();
  playbutton_->setChecked(false);
  // The play button is usable only with the grid, the zoom combo only with the single view.
  playbutton_->setEnabled(grid);
  zoomcombo_->setEnabled(!grid);
  view_->SetVisible(!grid);
  mview_->SetVisible(grid);
  // Reparenting hides the bar and moves it to the shown pane's widget, so its geometry is set
  // again and it is shown.
  progressbar_->setParent(grid ? mview_->Widget() : view_->Widget());
  progressbar_->setGeometry(0, 55, 127, 19);
  progressbar_->setValue(0);
  progressbar_->show();
  progressbar_->repaint();
}

void TOpenDovavOdDialog::PreviewSingle(const std::string& name) {
  const THourglass hourglass;
  ShowPreviewPane(false);

  TIOParamsVals& p = io_->Params();
  p.Width = view_->Width();
  p.Height = view_->Height();
  p.JpegScale = ioJpegScaleAuto;
  // A format nobody reads must not show the previous file's facts.
  p.FileType = ftUnknown;
  io_->SetAutoAdjustDPI(autoadjustdpi_);
  io_->SetFilteredAdjustDPI(filteredadjustdpi_);
  io_->LoadFromFile(name);
  frames_ = 1;
  progressbar_->setVisible(false);
  const TIOParamsVals& got = io_->Params();
  // An aborted load counts as empty only when it left no size or an empty view.
  const bool nothingDecoded = io_->Aborting() && (got.Width <= 0 || got.Height <= 0 || view_->IsEmpty());
  if (got.FileType == ftUnknown || nothingDecoded) {
    // Not a picture this build can read; a partly read one shows what was decoded.
    ClearPreview();
    return;
  }
  ShowInfo(&io_->Params());
  // ApplyZoom follows the load so "Fit" is worked out from the new picture.
  ApplyZoom();
  previewbutton_->setEnabled(true);
  zoomcombo_->setEnabled(true);
}

void TOpenDovavOdDialog::PreviewSwitch() {
  // Switching on previews the current selection again; switching off empties the panes and resets
  // the view to 100%.
  if (previewcheck_->isChecked()) {
    DoSelectionChange();
    return;
  }
  ShowInfo(nullptr);
  view_->SetBackground(clWhite);
  view_->Blank();
  view_->SetZoom(100);
  ClearGrid();
  previewbutton_->setEnabled(false);
  zoomcombo_->setEnabled(false);
}

void TOpenDovavOdDialog::BigPreview() {
  // A modal tool window over the dialog, or over the owner window when no dialog is shown.
  QDialog form(window_ ? static_cast<QWidget*>(window_.data()) : OwnerWindow());
  form.setObjectName("PreviewForm");
  form.setWindowFlag(Qt::Tool);
  form.setWindowTitle(QString::fromStdString(captionprefix_ + ": " + FileName()));
  auto* layout = new QVBoxLayout(&form);
  layout->setContentsMargins(0, 0, 0, 0);
  VOviroZuZadi big(static_cast<QWidget*>(&form));
  big.Widget()->setObjectName("DovavOdView");
  layout->addWidget(big.Widget());
  big.SetCursor(crDefault);
  big.SetMouseInteract(IEMI(miZoom) | IEMI(miScroll));
  // It copies the single view's picture when that pane is shown, else the grid's bitmap, else it
  // stays empty.
  if (view_->Visible())
    big.Assign(view_.get());
  else if (TBitmap* frame = mview_->Visible() ? mview_->GetBitmap() : nullptr)
    big.Assign(frame);
  big.SetBackground(clWhite);
  big.SetBackgroundStyle(iebsSolid);
  big.SetCenter(true);
  big.SetScrollBars(ssBoth);

  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize avail = screen != nullptr ? screen->size() : QSize(1024, 768);
  // Each side is at least 100 and at most the screen's: a 50 by 2000 picture on a 1920 by 1080
  // screen gives a 100 by 1080 window.
  const auto side = [](int image, int screenSide) {
    if (image <= 100) return 100;
    return image < screenSide ? image : screenSide;
  };
  const TBitmap* bmp = big.GetBitmap();
  form.resize(side(bmp->Width(), avail.width()), side(bmp->Height(), avail.height()));
  // Without a primary screen the 1024 by 768 limit applies and the window keeps its default place.
  if (screen != nullptr) form.move(screen->geometry().center() - form.rect().center());
  form.exec();
}
