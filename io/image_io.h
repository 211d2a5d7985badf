// ZIzaraRuDO: the non-visual component through which every picture enters and leaves the
// system. It is attached to a view, a TImage, a toolkit bitmap or a stand-alone TIEBitmap,
// keeps the parameters of the last image, chooses a codec by extension or by content, and
// tells its target afterwards that the picture changed.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "io/builtin_codecs.h"
#include "io/codec_types.h"
#include "io/file_types.h"
#include "io/io_params.h"
#include "io/msg_language.h"
#include "platform/canvas.h"
#include "platform/color.h"
#include "platform/component.h"

class TBitmap;
class TIEBitmap;
class TIEMask;
class TIEView;
class TStream;
class TReplaceFileStream;
class TIEIOThread;
class TPrinter;

enum TIEDialogsMeasureUnit : uint8_t { ieduInches, ieduCm, ieduSelectableDefInches, ieduSelectableDefCm };
enum TIOPreviewsParamsItems : uint8_t { ioppDefaultLockPreview, ioppApplyButton };
using TIOPreviewsParams = uint8_t;  // set of TIOPreviewsParamsItems, as bits 1 << item

// Where a printed image goes between the margins, and how big it is printed.
enum TPrintVertPos : uint8_t { pvTop, pvCenter, pvBottom };
enum TPrintHorzPos : uint8_t { phLeft, phCenter, phRight };
enum TPrintSizeMode : uint8_t { psmNormal, psmFitToPage, psmStretchToPage, psmSpecifiedSize };

using TNotifyEvent = std::function<void(void* Sender)>;
using TIEDoPreviewsEvent = std::function<void(void* Sender, bool& Handled)>;
using TIEIOPreviewEvent = std::function<void(void* Sender, void* PreviewForm)>;
using TIEAcquireBitmapEvent = std::function<void(void* Sender, TIEBitmap* ABitmap, bool& Handled)>;

class ZIzaraRuDO;
// Shows the save-parameters form for DoPreviews: (component, format set) -> closed with OK.
// The dialogs library installs it; while none is installed DoPreviews answers false.
using TIEPreviewsRunner = bool (*)(ZIzaraRuDO& io, int formats);
void IESetPreviewsRunner(TIEPreviewsRunner runner);
TIEPreviewsRunner IEPreviewsRunner();

// The print dialogs are built above this library (print/); their library installs the runner
// that ZIzaraRuDO::PrintDialog calls, as the codec libraries install their codecs. The runner
// answers whether the dialog closed with the OK result.
using TIEPrintDialogRunner = bool (*)(ZIzaraRuDO& io, int mode);
void IESetPrintDialogRunner(TIEPrintDialogRunner runner);
// The installed runner; null while none is installed.
TIEPrintDialogRunner IEPrintDialogRunner();

class ZIzaraRuDO : public TComponent {
 public:
  explicit ZIzaraRuDO(TComponent* owner = nullptr);
  ~ZIzaraRuDO() override;

  // ---- attaching
  TIEView* AttachedDovavOd() const { return view_; }
  void SetAttachedDovavOd(TIEView* view);
  TImage* AttachedTImage() const { return timage_; }
  void SetAttachedTImage(TImage* image);
  TBitmap* AttachedBitmap() const { return attached_bitmap_; }
  void SetAttachedBitmap(TBitmap* bmp);
  TIEBitmap* AttachedIEBitmap() const { return owns_bitmap_ ? nullptr : iebitmap_; }
  void SetAttachedIEBitmap(TIEBitmap* bitmap);

  // ---- loading
  void LoadFromFile(const std::string& FileName);
  void LoadFromFileFormat(const std::string& FileName, TIEFileType FileType);
  void LoadFromStream(TStream& Stream);
  void LoadFromStreamFormat(TStream& Stream, TIEFileType FileType);
  int LoadFromFileTIFF(const std::string& FileName);
  int LoadFromStreamTIFF(TStream& Stream);
  int LoadFromFileGIF(const std::string& FileName);
  int LoadFromStreamGIF(TStream& Stream);
  void LoadFromFileJPEG(const std::string& FileName);
  void LoadFromStreamJPEG(TStream& Stream);
  void LoadFromFilePCX(const std::string& FileName);
  void LoadFromStreamPCX(TStream& Stream);
  void LoadFromFileBMP(const std::string& FileName);
  void LoadFromStreamBMP(TStream& Stream);
  void LoadFromFileICO(const std::string& FileName);
  void LoadFromStreamICO(TStream& Stream);
  void LoadFromFileCUR(const std::string& FileName);
  void LoadFromStreamCUR(TStream& Stream);
  void LoadFromFilePNG(const std::string& FileName);
  void LoadFromStreamPNG(TStream& Stream);
  void LoadFromFileTGA(const std::string& FileName);
  void LoadFromStreamTGA(TStream& Stream);
  void LoadFromFilePXM(const std::string& FileName);
  void LoadFromStreamPXM(TStream& Stream);
  void LoadFromFileJP2(const std::string& FileName);
  void LoadFromStreamJP2(TStream& Stream);
  void LoadFromFileJ2K(const std::string& FileName);
  void LoadFromStreamJ2K(TStream& Stream);
  void LoadFromFileWMF(const std::string& FileName, int Width, int Height);
  // Plays a WMF or EMF onto a new 24-bit raster of Width x Height (negative: kept in the
  // metafile's proportions; 0: nothing happens).
  void ImportMetafile(const std::string& FileName, int Width, int Height);

  void ParamsFromFile(const std::string& FileName);
  void ParamsFromFileFormat(const std::string& FileName, TIEFileType FileType);
  void ParamsFromStream(TStream& Stream);
  void ParamsFromStreamFormat(TStream& Stream, TIEFileType FileType);
  TIEFileType FindStreamFormat(TStream& Stream);
  TIEFileType FindFileFormat(const std::string& FileName, bool VerifyExtension);
  int ImageCountGIF(const std::string& FileName);
  int ImageCountTIFF(const std::string& FileName);
  void Update();
  void AdjustDPI();

  // ---- saving
  void SaveToFile(const std::string& FileName);
  void SaveToStreamFormat(TStream& Stream, TIEFileType FileType);
  void SaveToFileTIFF(const std::string& FileName);
  void SaveToStreamTIFF(TStream& Stream);
  void SaveToFileGIF(const std::string& FileName);
  void SaveToStreamGIF(TStream& Stream);
  void SaveToFileJPEG(const std::string& FileName);
  void SaveToStreamJPEG(TStream& Stream);
  void SaveToFilePCX(const std::string& FileName);
  void SaveToStreamPCX(TStream& Stream);
  void SaveToFileBMP(const std::string& FileName);
  void SaveToStreamBMP(TStream& Stream);
  void SaveToFilePNG(const std::string& FileName);
  void SaveToStreamPNG(TStream& Stream);
  void SaveToFileTGA(const std::string& FileName);
  void SaveToStreamTGA(TStream& Stream);
  void SaveToFilePXM(const std::string& FileName);
  void SaveToStreamPXM(TStream& Stream);
  void SaveToFileJP2(const std::string& FileName);
  void SaveToStreamJP2(TStream& Stream);
  void SaveToFileJ2K(const std::string& FileName);
  void SaveToStreamJ2K(TStream& Stream);

  // ---- printing: the attached image laid out in inches, turned into device pixels at the end.
  // Margins, sizes and positions are inches; a gamma of 1, 0 or below means no correction.
  // Reads the canvas' resolution and printable size and lays the image out on that page.
  void PrintImage(TCanvas& PrtCanvas, double MarginLeft, double MarginTop, double MarginRight, double MarginBottom,
                  TPrintVertPos VerticalPos, TPrintHorzPos HorizontalPos, TPrintSizeMode Size, double SpecWidth,
                  double SpecHeight, double GammaCorrection);
  // Lays the image out on a page of PageWidth by PageHeight inches at the given resolution.
  void PrintImageLayout(TCanvas& PrtCanvas, int DpiX, int DpiY, double PageWidth, double PageHeight,
                        double MarginLeft, double MarginTop, double MarginRight, double MarginBottom,
                        TPrintVertPos VerticalPos, TPrintHorzPos HorizontalPos, TPrintSizeMode Size,
                        double SpecWidth, double SpecHeight, double GammaCorrection);
  // Draws the image stretched onto the rectangle (X, Y, Width, Height) in inches. Only 1-bit
  // and 24-bit images are drawn; the image itself is not changed.
  void DrawImageInches(TCanvas& Canvas, int DpiX, int DpiY, double X, double Y, double Width, double Height,
                       double GammaCorrection);
  // Renders a reduced picture of the page Printer would print into Bitmap (24-bit, at most
  // MaxWidth - 5 by MaxHeight - 5 pixels), with the margin frame.
  void DrawPrintPreview(TBitmap& Bitmap, int MaxWidth, int MaxHeight, TPrinter& Printer, double MarginLeft,
                        double MarginTop, double MarginRight, double MarginBottom, TPrintVertPos VerticalPos,
                        TPrintHorzPos HorizontalPos, TPrintSizeMode Size, double SpecWidth, double SpecHeight,
                        double GammaCorrection);
  // Prints one page: a job titled Title on Printer, PrintImage on its canvas, the page ejected.
  // False when the job could not be started.
  bool PrintImagePage(TPrinter& Printer, const std::string& Title, double MarginLeft, double MarginTop,
                      double MarginRight, double MarginBottom, TPrintVertPos VerticalPos,
                      TPrintHorzPos HorizontalPos, TPrintSizeMode Size, double SpecWidth, double SpecHeight,
                      double GammaCorrection);
  // The print dialogs: mode 0 the compact dialog, 1 the full-window preview, shown modally for
  // this component. True when the dialog closed with the OK result; False for any other mode
  // and while no print-dialog runner is installed (IESetPrintDialogRunner).
  bool PrintDialog(int mode);

  // ---- save-parameters form: OnDoPreviews first; then the form for the format set (bit 0
  // every format, bit 1 the format of Params.FileType, higher bits single formats). True
  // when handled or closed with OK.
  virtual bool DoPreviews(int formats);

  // ---- background work
  bool AsyncMode() const { return async_mode_; }
  void SetAsyncMode(bool v) { async_mode_ = v; }
  bool IsInsideThread();
  int RunningThreads();

  // ---- state and published properties
  TIOParamsVals& Params() { return *params_; }
  bool Aborting() const { return aborting_; }
  void SetAborting(bool v) { aborting_ = v; }
  // The first failure reason of the last operation (empty when none); for logs and tools.
  const std::string& AbortReason() const { return abort_reason_; }
  TIEBitmap* IEBitmap() const { return iebitmap_; }
  TColor Background() const;
  void SetBackground(TColor c);
  TMsgLanguage MsgLanguage() const { return msg_language_; }
  void SetMsgLanguage(TMsgLanguage v) { msg_language_ = v; }
  TIOPreviewsParams PreviewsParams() const { return previews_params_; }
  void SetPreviewsParams(TIOPreviewsParams v) { previews_params_ = v; }
  bool SimplifiedParamsDialogs() const { return simplified_params_dialogs_; }
  void SetSimplifiedParamsDialogs(bool v) { simplified_params_dialogs_ = v; }
  bool StreamHeaders() const { return stream_headers_; }
  void SetStreamHeaders(bool v) { stream_headers_ = v; }
  TFont& PreviewFont() { return preview_font_; }
  TIEDialogsMeasureUnit DialogsMeasureUnit() const { return measure_unit_; }
  void SetDialogsMeasureUnit(TIEDialogsMeasureUnit v) { measure_unit_ = v; }
  bool AutoAdjustDPI() const { return auto_adjust_dpi_; }
  void SetAutoAdjustDPI(bool v) { auto_adjust_dpi_ = v; }
  bool FilteredAdjustDPI() const { return filtered_adjust_dpi_; }
  void SetFilteredAdjustDPI(bool v) { filtered_adjust_dpi_ = v; }
  bool GreyBilevelPrint() const { return grey_bilevel_print_; }
  void SetGreyBilevelPrint(bool v) { grey_bilevel_print_ = v; }
  // The alpha mask slot: the mask a codec produced, or the view's.
  TIEMask* AlphaMask() const { return alpha_.Mask(); }

  TIEProgressEvent OnProgress;
  TNotifyEvent OnFinishWork;
  TIEAcquireBitmapEvent OnAcquireBitmap;
  TIEDoPreviewsEvent OnDoPreviews;
  TIEIOPreviewEvent OnIOPreview;

 public:
  // How a format is loaded and saved (internal to the component's files).
  struct LoadSpec;
  struct SaveSpec;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TIEIOThread;
  static void ViewNotice(void* data, TIEView* view, bool Destroying);

  void DetachView();
  void RewrapAttached();
  int RunLoad(const LoadSpec& spec, const std::string* fileName, TStream* stream);
  int LoadCore(const LoadSpec& spec, const std::string* fileName, TStream* stream);
  void ApplyJpegMetadata();
  int LoadByType(TIEFileType type, const std::string* fileName, TStream* stream, int metaW = -1, int metaH = -1);
  void ParamsCore(TStream& stream, TIEFileType type);
  void RunSave(const SaveSpec& spec, const std::string* fileName, TStream* stream);
  void CommitSaved(TReplaceFileStream& file);
  void SaveCore(const SaveSpec& spec, TStream& stream);
  bool HandOffToThread(int kind, std::function<void()> call);
  void RegistryLoad(const std::string& FileName, int32_t type);
  void PrepareAlphaBeforeLoad(bool formatHasAlpha);
  void FinishAlphaAfterLoad();
  void BeginOperation(TProgressRec& rec);
  // Runs body with a fresh progress record; OnFinishWork fires afterwards, also when it throws.
  void Operate(const std::function<void(TProgressRec&)>& body);
  void EndOperation(const TProgressRec& rec);
  void FireFinishWork();
  void PrepareBitmapForSave();
  // The image's resolution for printing: the view's, else the parameters'; unset: the screen's.
  void PrintImageDpi(int& dpiX, int& dpiY) const;

  TBitmap* attached_bitmap_ = nullptr;
  TIEBitmap* iebitmap_ = nullptr;
  std::unique_ptr<TIEBitmap> own_bitmap_;
  bool owns_bitmap_ = true;
  TIEView* view_ = nullptr;
  int64_t view_subscription_ = -1;
  TImage* timage_ = nullptr;
  TColor own_background_ = 0;
  TMsgLanguage msg_language_ = msSystem;
  TIOPreviewsParams previews_params_ = 0;
  bool simplified_params_dialogs_ = true;
  bool stream_headers_ = false;
  TFont preview_font_;
  TIEAlphaSlot alpha_;
  TIEDialogsMeasureUnit measure_unit_ = ieduInches;
  bool auto_adjust_dpi_ = false;
  bool filtered_adjust_dpi_ = false;
  std::mutex threads_lock_;
  std::vector<TIEIOThread*> threads_;
  bool async_mode_ = false;
  bool grey_bilevel_print_ = true;
  std::unique_ptr<TIOParamsVals> params_;
  bool aborting_ = false;
  std::string abort_reason_;
};
