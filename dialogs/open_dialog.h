// TOpenDovavOdDialog: the open dialog with a live preview of the selected file to the right
// of the file list and its information below it. The panes are children of the component;
// they have a window only while the dialog is shown.
#pragma once
#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/common_dialog.h"
#include "dialogs/double_click_filter.h"
#include "dialogs/open_info.h"
#include "dialogs/open_options.h"
#include "platform/types.h"
#include "resample/resample.h"

class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QProgressBar;
class QToolButton;
class ROzozuZiVAror;
class TIEFileChooser;
class TIOParamsVals;
class VOviroZuZadi;
class ZIzaraRuDO;

enum TIEDBorderStyle : uint8_t { iepsDefault, iepsCropped, iepsCropShadow };

// The preview pane a file goes to.
enum class TIEPreviewPane : uint8_t { Single, Thumbnails };
// By the lower-case extension: ".avi" always, ".gif" with a GIF reader and more than one
// frame, ".tif" with more than one page; everything else (".tiff" too) the single view.
TIEPreviewPane PreviewPaneFor(const std::string& fileName);

class TOpenDovavOdDialog : public TIECommonDialog {
 public:
  explicit TOpenDovavOdDialog(TComponent* owner = nullptr);
  ~TOpenDovavOdDialog() override;

  bool Execute() override;

  // ---- published properties
  const std::string& DefaultExt() const { return defaultext_; }
  void SetDefaultExt(const std::string& v) { defaultext_ = v; }
  std::string FileName() const;
  void SetFileName(const std::string& v) { filename_ = v; }
  const std::string& Filter() const { return filter_; }
  void SetFilter(const std::string& v) { filter_ = v; }
  int FilterIndex() const;
  void SetFilterIndex(int v) { filterindex_ = v; }
  const std::string& InitialDir() const { return initialdir_; }
  void SetInitialDir(const std::string& v);
  TOpenOptions Options() const { return options_; }
  void SetOptions(TOpenOptions v) { options_ = v; }
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& v) { title_ = v; }
  bool AutoSetFilter() const { return autosetfilter_; }
  void SetAutoSetFilter(bool v) { autosetfilter_ = v; }
  bool AlwaysAnimate() const { return alwaysanimate_; }
  void SetAlwaysAnimate(bool v) { alwaysanimate_ = v; }
  TIEDBorderStyle PreviewBorderStyle() const { return borderstyle_; }
  void SetPreviewBorderStyle(TIEDBorderStyle v);
  bool AutoAdjustDPI() const { return autoadjustdpi_; }
  void SetAutoAdjustDPI(bool v) { autoadjustdpi_ = v; }
  bool FilteredAdjustDPI() const { return filteredadjustdpi_; }
  void SetFilteredAdjustDPI(bool v) { filteredadjustdpi_ = v; }
  TResampleFilter ZoomFilter() const;
  void SetZoomFilter(TResampleFilter v);

  TCloseQueryEvent OnCanClose;
  TNotifyEventFn OnFolderChange;
  TNotifyEventFn OnSelectionChange;
  TNotifyEventFn OnTypeChange;

  // ---- further state
  const std::vector<std::string>& Files() const { return files_; }
  int64_t SelectedFileSize() const { return filesize_; }
  int FrameCount() const { return frames_; }
  bool Busy() const { return busy_; }
  const std::string& CaptionPrefix() const { return captionprefix_; }
  void SetCaptionPrefix(const std::string& v) { captionprefix_ = v; }
  bool AddAviFilter() const { return avifilter_; }
  void SetAddAviFilter(bool v) { avifilter_ = v; }
  const std::string& AdditionalFilter() const { return extrafilter_; }
  void SetAdditionalFilter(const std::string& v) { extrafilter_ = v; }
  // The default extension handed to the chooser by the last Execute.
  const std::string& EffectiveDefaultExt() const { return effectivedefext_; }

  // The rectangle, in the dialog window, of the standard controls.
  virtual void GetStaticRect(TRect& rect);
  virtual void ApplyZoom();

  // The file chooser while the dialog is shown (null otherwise), for tests and tools that
  // drive the dialog the way a user would.
  TIEFileChooser* Chooser() const { return chooser_; }
  VOviroZuZadi& PreviewView() { return *view_; }
  // The thumbnail grid that previews multi-frame files.
  ROzozuZiVAror& PreviewGrid() { return *mview_; }
  ZIzaraRuDO& PreviewIO() { return *io_; }

 protected:
  void DoClose() override;
  void DoShow() override;
  bool DoCanClose() override;
  void DoSelectionChange() override;
  void DoFolderChange() override;
  void DoTypeChange() override;

 private:
  void CreateChildren();
  QDialog* CreateDialogWindow();
  void CollectNames(const std::vector<std::string>& names);
  void ShowInfo(const TIOParamsVals* params);
  void ClearPreview();
  // Blanks both panes and shows the grid or the single view, with the progress bar on it.
  void ShowPreviewPane(bool grid);
  void PreviewSingle(const std::string& name);
  void PreviewSwitch();
  // The thumbnail grid (open_preview_frames.cpp).
  void CreateGrid();
  void PreviewThumbnails(const std::string& name);
  void ClearGrid();
  void Play();
  void FrameInformation(int index);
  void BigPreview();
  void ReleaseWindow();

  std::string defaultext_, filename_, filter_, initialdir_, title_;
  int filterindex_ = 1;
  TOpenOptions options_ = OF(ofHideReadOnly);
  bool autosetfilter_ = true;
  bool alwaysanimate_ = false;
  TIEDBorderStyle borderstyle_ = iepsDefault;
  bool autoadjustdpi_ = false, filteredadjustdpi_ = false;

  std::vector<std::string> files_;
  std::string currentpattern_;
  int currentindex_ = 1;
  int64_t filesize_ = 0;
  int frames_ = 0;
  bool busy_ = false;
  std::string captionprefix_;
  bool avifilter_ = true;
  std::string extrafilter_;
  std::string effectivedefext_;

  // Children. The panes are plain widgets without a parent between runs; the widgets inside
  // them are owned by them.
  std::unique_ptr<QFrame> infopanel_, picturepanel_;
  QLabel *infolabel1_ = nullptr, *infolabel2_ = nullptr;
  QCheckBox* previewcheck_ = nullptr;
  QLabel *piclabel1_ = nullptr, *piclabel2_ = nullptr, *piclabel3_ = nullptr;
  QComboBox* zoomcombo_ = nullptr;
  QToolButton *previewbutton_ = nullptr, *playbutton_ = nullptr;
  QProgressBar* progressbar_ = nullptr;
  TDoubleClickFilter dblclick_;
  std::unique_ptr<VOviroZuZadi> view_;
  std::unique_ptr<ZIzaraRuDO> io_;
  std::unique_ptr<ROzozuZiVAror> mview_;  // with its multi-image I/O component
  QPointer<QDialog> window_;
  TIEFileChooser* chooser_ = nullptr;
  std::vector<std::string> accepted_;  // the names the chooser confirmed
};
