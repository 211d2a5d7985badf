// TfrmZentrix: loading a picture file without losing the shown one, the browse list, and
// what the title and the status bar say about the picture.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QStatusBar>
#include <algorithm>
#include <exception>

#include "app/folder_browse.h"
#include "app/load_messages.h"
#include "app/main_window.h"
#include "app/program_start.h"
#include "image/ie_mask.h"
#include "io/extension_table.h"
#include "io/image_io.h"
#include "platform/bitmap.h"
#include "view/image_view.h"

namespace {

// The wait cursor for as long as a load runs.
class TBusyCursor {
 public:
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

constexpr int64_t kDeferFilterPixels = 8'000'000;

int PageCount(const TIOParamsVals& p) {
  switch (p.FileType) {
    case ftTIFF: return p.TiffImageCount;
    case ftGIF: return p.GifImageCount;
    default: return 1;
  }
}

}  // namespace

TLoadOutcome TfrmZentrix::LoadPicture(const QString& path, QString* reason) {
  auto fail = [reason](const QString& why) {
    if (reason != nullptr) *reason = why;
    return TLoadOutcome::Failed;
  };
  if (loading_) return fail("another picture is still loading");
  const QFileInfo info(path);
  if (!info.exists()) return fail("the file does not exist");
  if (!info.isFile() || !info.isReadable()) return fail("the file cannot be read");

  const std::string file = QFile::encodeName(info.absoluteFilePath()).toStdString();
  ZIzaraRuDO& io = image_->ImageIO();
  // The shown picture waits aside, untouched, until the new one is known to be good.
  auto keptBitmap = std::make_unique<TBitmap>();
  keptBitmap->SetPixelFormat(pf24bit);
  std::unique_ptr<TIEMask> keptAlpha;
  TIOParamsVals keptParams(&io);
  keptParams.Assign(io.Params());
  const int keptDpiX = image_->DpiX(), keptDpiY = image_->DpiY();

  loading_ = true;
  image_->LockUpdate();  // a repaint during the load must not render a half-read bitmap
  image_->SwapPicture(keptBitmap, keptAlpha);
  io.Params().TiffAdjustOrientation = autoorient_;
  std::string why;
  bool thrown = false;
  const TIEFileType expected = IELoaderForExtension(file);
  TIEFileType content = ftUnknown;
  {
    const TBusyCursor busy;
    statusBar()->showMessage("Loading…");
    try {
      io.LoadFromFile(file);
      if (io.Aborting() && image_->IsEmpty()) {
        // A file whose name lies about its format still opens when its bytes say which it is.
        content = io.FindFileFormat(file, false);
        why = io.AbortReason();
        if (content != ftUnknown && content != expected &&
            !((content == ftICO || content == ftCUR) && (expected == ftICO || expected == ftCUR))) {
          io.LoadFromFileFormat(file, content);
          if (!io.Aborting() || !image_->IsEmpty()) why.clear();
        }
      }
    } catch (const std::exception& e) {
      thrown = true;
      why = e.what();
    } catch (...) {
      // Whatever a reader threw, the shown picture must come back.
      thrown = true;
      why = "the file could not be read";
    }
    statusBar()->clearMessage();
  }
  image_->UnlockUpdateNoRefresh();
  loading_ = false;

  const bool empty = image_->IsEmpty();
  if (thrown || empty) {
    image_->SwapPicture(keptBitmap, keptAlpha);
    io.Params().Assign(keptParams);
    image_->SetDpi(keptDpiX, keptDpiY);
    image_->Update();
    if (thrown) return fail(QString::fromLocal8Bit(why.c_str()));
    if (why.empty()) why = io.AbortReason();
    return fail(PlainLoadReason(why, expected, content));
  }
  const bool partial = io.Aborting();
  const QString partialWhy = partial ? PlainLoadReason(io.AbortReason(), io.Params().FileType, io.Params().FileType) : QString();

  // JPEG keeps its EXIF orientation in the parameters; TIFF pages are turned by the codec.
  if (autoorient_ && io.Params().FileType == ftJPEG) image_->Orient(io.Params().ExifOrientation);
  current_ = info.absoluteFilePath();
  pagecount_ = PageCount(io.Params());
  filesize_ = info.size();
  ZoomToFit();
  // A large picture appears at once and sharpens a moment later.
  if (int64_t{image_->GetBitmap()->Width()} * image_->GetBitmap()->Height() >= kDeferFilterPixels)
    image_->DeferZoomFilter();
  UpdateTitle();
  warning_->setText(partial ? QString("Damaged file: only part of the picture could be read (%1)").arg(partialWhy)
                            : QString());
  warning_->setVisible(partial);
  UpdateStatus();
  image_->Repaint();
  return partial ? TLoadOutcome::Partial : TLoadOutcome::Loaded;
}

bool TfrmZentrix::OpenPictureFile(const QString& path) {
  QString reason;
  if (LoadPicture(path, &reason) == TLoadOutcome::Failed) {
    ShowLoadError(path, reason);
    return false;
  }
  // A list of this one file alone (one name on the command line, one dropped file) browses
  // its folder, as a single picture opened any other way does.
  const int at = browse_.indexOf(current_);
  if (at >= 0 && browse_.size() > 1)
    browseindex_ = at;
  else
    SetBrowseList(PicturesInFolder(QFileInfo(current_).absolutePath()), -1);
  if (browseindex_ < 0) browseindex_ = browse_.indexOf(current_);
  return true;
}

void TfrmZentrix::SetBrowseList(const QStringList& files, int current) {
  browse_.clear();
  for (const QString& f : files) browse_ << QFileInfo(f).absoluteFilePath();
  browseindex_ = current >= 0 && current < browse_.size() ? current : -1;
}

void TfrmZentrix::ShowLoadError(const QString& path, const QString& reason) {
  QMessageBox box(QMessageBox::Warning, kApplicationTitle,
                  QString("Cannot open \"%1\": %2.").arg(QFileInfo(path).fileName(), reason), QMessageBox::Ok, this);
  box.setObjectName("LoadErrorBox");
  box.exec();
}

void TfrmZentrix::UpdateTitle() {
  setWindowTitle(current_.isEmpty() ? QString(kApplicationTitle)
                                    : QString("%1 - %2").arg(QFileInfo(current_).fileName(), kApplicationTitle));
}

void TfrmZentrix::UpdateStatus() {
  if (statusinfo_ == nullptr) return;
  if (current_.isEmpty()) {
    statusinfo_->clear();
    return;
  }
  ZIzaraRuDO& io = image_->ImageIO();
  const TBitmap* b = image_->GetBitmap();
  QStringList parts;
  parts << QString("%1 × %2").arg(b->Width()).arg(b->Height());
  parts << QString("%1 bit").arg(io.Params().BitsPerSample * io.Params().SamplesPerPixel);
  parts << QString("%1 %").arg(QString::number(image_->Zoom(), 'f', image_->Zoom() < 10 ? 1 : 0));
  parts << QLocale::system().formattedDataSize(filesize_, 1, QLocale::DataSizeTraditionalFormat);
  if (pagecount_ > 1) parts << QString(io.Params().FileType == ftGIF ? "%1 frames" : "%1 pages").arg(pagecount_);
  statusinfo_->setText(parts.join("   "));
}

void TfrmZentrix::LoadProgress(int percent) {
  if (!loading_) return;
  // The window keeps repainting during a long load, a few times a second at most.
  static QElapsedTimer last;
  if (last.isValid() && last.elapsed() < 100 && percent < 100) return;
  last.restart();
  statusBar()->showMessage(QString("Loading… %1 %").arg(std::clamp(percent, 0, 100)));
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
