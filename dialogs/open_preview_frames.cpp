// TOpenDovavOdDialog: the thumbnail pane that previews multi-frame files (animated GIF,
// multi-page TIFF, AVI), their playback and the information of the selected frame.
#include <QFileInfo>
#include <QProgressBar>
#include <QToolButton>
#include <QComboBox>
#include <cctype>

#include "dialogs/hourglass.h"
#include "dialogs/open_dialog.h"
#include "view/image_view.h"
#include "view/multi_image_io.h"
#include "view/thumb_grid.h"

// Builds the thumbnail strip hidden, with thumbnails 100 by 109 and a horizontal scroll bar only.
// Selecting a thumbnail routes its index to FrameInformation, so the information panel follows the
// selection. The loader's progress drives progressbar_, and repaint() rather than update() makes
// the bar redraw at once while the load is still running.
void TOpenDovavOdDialog::CreateGrid() {
  mview_ = std::make_unique<ROzozuZiVAror>(static_cast<QWidget*>(picturepanel_.get()));
  mview_->Widget()->setObjectName("DovavOdMView");
  mview_->SetBounds(6, 36, 133, 139);
  mview_->SetCursor(crDefault);
  mview_->SetBorderStyle(bsSingle);
  mview_->SetCtl3D(true);
  mview_->SetMouseInteract(IEMM(mmiScroll) | IEMM(mmiSelect));
  mview_->SetScrollBars(ssHorizontal);
  mview_->SetKeyInteract(1u << mkiMoveSelected);
  mview_->SetThumbHeight(109);
  mview_->SetThumbWidth(100);
  mview_->SetGridWidth(0);
  mview_->OnImageSelect = [this](void*, int index) { FrameInformation(index); };
  mview_->SetVisible(false);
  mview_->SetBackground(clWhite);
  mview_->MIO().OnProgress = [this](void*, int per) {
    progressbar_->setValue(per);
    progressbar_->repaint();
  };
}

void TOpenDovavOdDialog::ClearGrid() {
  // Playback is stopped and the background reset to white before the frames are dropped.
  mview_->SetPlaying(false);
  mview_->SetBackground(clWhite);
  mview_->Clear();
}

void TOpenDovavOdDialog::PreviewThumbnails(const std::string& name) {
  // Held for the whole method, so the busy cursor lasts through loading, selection and zoom.
  const THourglass hourglass;
  ShowPreviewPane(true);

  DUvezoZuMIO& mio = mview_->MIO();
  mio.SetAutoAdjustDPI(autoadjustdpi_);
  mio.SetFilteredAdjustDPI(filteredadjustdpi_);
  mio.LoadFromFile(name);
  // frames_ keeps the decoded frame count; zero means the file gave no frame at all.
  frames_ = mview_->ImageCount();
  progressbar_->setVisible(false);
  if (frames_ == 0) {
    // Nothing decoded: as for any unreadable file.
    ClearPreview();
    return;
  }
  // Selecting frame 0 fires OnImageSelect, which reaches FrameInformation(0).
  mview_->SelectImage(0);  // shows the first frame's information
  mview_->SetViewXY(0, 0);
  // The suffix is lowercased, so "GIF" and "gif" match alike; only avi and gif files start playing
  // by themselves, and only when alwaysanimate_ is set.
  std::string ext = QFileInfo(QString::fromStdString(name)).suffix().toLower().toStdString();
  if (alwaysanimate_ && (ext == "avi" || ext == "gif")) {
    // Play reads the button's state, so the button is checked before Play is called.
    playbutton_->setChecked(true);
    Play();
  }
  ApplyZoom();
  // The preview button and the zoom combo are enabled exactly when nothing plays, as Play leaves
  // them.
  previewbutton_->setEnabled(!playbutton_->isChecked());
  zoomcombo_->setEnabled(!playbutton_->isChecked());
}

void TOpenDovavOdDialog::Play() {
  // up is true when the play button is not checked: playback stops and the single-image tools come
  // back.
  const bool up = !playbutton_->isChecked();
  mview_->SetPlaying(!up);
  // While the frames play the single-image tools rest.
  previewbutton_->setEnabled(up);
  zoomcombo_->setEnabled(up);
}

// Shows the stored parameters of the frame at index, as read by the loader.
void TOpenDovavOdDialog::FrameInformation(int index) { ShowInfo(mview_->MIO().Params(index)); }
