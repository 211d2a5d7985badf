// DUvezoZuMIO: fills a thumbnail grid with every frame of a multi-frame file (GIF animation,
// multi-page TIFF, AVI video) and keeps one I/O parameters record per image of the grid, in
// step with its insertions and deletions.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/ie_bitmap.h"
#include "io/image_io.h"
#include "platform/component.h"

class ROzozuZiVAror;
class TIEView;
class TStream;

class DUvezoZuMIO : public TComponent {
 public:
  explicit DUvezoZuMIO(TComponent* owner = nullptr);
  ~DUvezoZuMIO() override;

  // Only a thumbnail grid can be attached; any other view leaves the component detached.
  TIEView* AttachedMView() const;
  void SetAttachedMView(TIEView* view);

  // By the lower-case extension: ".gif", ".tif"/".tiff", ".avi"; anything else does nothing.
  void LoadFromFile(const std::string& FileName);
  void LoadFromFileGIF(const std::string& FileName);
  void LoadFromStreamGIF(TStream& Stream);
  void LoadFromFileTIFF(const std::string& FileName);
  void LoadFromStreamTIFF(TStream& Stream);
  // Every frame of the first video stream, from the grid's selected index onward.
  void LoadFromFileAVI(const std::string& FileName);
  void LoadAVIFrames(const std::string& FileName) { LoadFromFileAVI(FileName); }

  // The parameters of an image; null outside the list.
  TIOParamsVals* Params(int index);
  int ParamsCount() const { return static_cast<int>(params_.size()); }

  bool Aborting() const { return aborting_; }
  void SetAborting(bool v) { aborting_ = v; }
  // The first failure reason of the last load (empty when none).
  const std::string& AbortReason() const { return reason_; }

  // The page handler of a page-sequence acquisition.
  virtual void DoAcquireBitmap(TIEBitmap* ABitmap, bool& Handled);
  virtual void ResetAcquireBusy() { acquired_ = 0; }

  TMsgLanguage MsgLanguage() const { return msglanguage_; }
  void SetMsgLanguage(TMsgLanguage v) { msglanguage_ = v; }
  TIOPreviewsParams PreviewsParams() const { return previewsparams_; }
  void SetPreviewsParams(TIOPreviewsParams v) { previewsparams_ = v; }
  TFont& PreviewFont() { return previewfont_; }
  bool AutoAdjustDPI() const { return autoadjustdpi_; }
  void SetAutoAdjustDPI(bool v) { autoadjustdpi_ = v; }
  bool FilteredAdjustDPI() const { return filteredadjustdpi_; }
  void SetFilteredAdjustDPI(bool v) { filteredadjustdpi_ = v; }

  TIEProgressEvent OnProgress;
  TIEAcquireBitmapEvent OnAcquireBitmap;

 private:
  static void ViewNotice(void* data, TIEView* view, bool Destroying);
  void Detach();
  void SyncWithView();
  void Renumber();
  // Frames of a GIF or TIFF stream, one image each, read by the I/O component.
  void LoadFrames(TStream& Stream, TIEFileType type);
  void Fail(const std::string& reason);

  ROzozuZiVAror* view_ = nullptr;
  int64_t subscription_ = -1;
  std::vector<std::unique_ptr<TIOParamsVals>> params_;
  bool aborting_ = false;
  std::string reason_;
  int acquired_ = 0;
  TIEBitmap frame_;
  ZIzaraRuDO reader_;
  TMsgLanguage msglanguage_ = msSystem;
  TIOPreviewsParams previewsparams_ = 0;
  TFont previewfont_;
  bool autoadjustdpi_ = false;
  bool filteredadjustdpi_ = false;
};
