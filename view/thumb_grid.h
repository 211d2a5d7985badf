// ROzozuZiVAror: a list of images shown as thumbnails in fixed cells (a grid, one row or one
// at a time), with scrolling, selection by mouse and keys, captions and frame playback.
// Pictures live in a TIEVirtualDIBList; images given by file name load when first seen,
// synchronously or on a small pool of background loaders (thumb_grid_load.cpp).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/timer.h"
#include "resample/resample.h"
#include "view/image_view.h"
#include "viewbase/ie_view.h"

class TBitmap;
class TIEBitmap;
class TIEVirtualDIBList;
struct TIEVirtualImage;
class ZIzaraRuDO;
class DUvezoZuMIO;
class DUvezoZuProc;
class ROzozuZiVAror;
class TIEThumbLoaders;

// Reduces (or enlarges) a picture to the size it takes fitted into a cell; false when it
// already has that size or cannot be reduced.
bool IEReduceToCell(TIEBitmap& bitmap, int cellW, int cellH, TResampleFilter filter, TIEBitmap& out);

enum TIEStoreType : uint8_t { ietNormal, ietThumb };
enum TIEMDisplayMode : uint8_t { mdGrid, mdSingle };
enum TIEMMouseInteractItems : uint8_t { mmiScroll, mmiSelect };
using TIEMMouseInteract = uint8_t;  // set of TIEMMouseInteractItems, as bits 1 << item
enum TIEMKeyInteractItems : uint8_t { mkiMoveSelected };
using TIEMKeyInteract = uint8_t;
enum TIEMStyle : uint8_t { iemsFlat, iemsACD };
enum TIESStyle : uint8_t { iessAround, iessACD };
enum TIEMultiSelectionOptionsItems : uint8_t { iemoRegion };
using TIEMultiSelectionOptions = uint8_t;
enum TIEWallPaperStyle : uint8_t { iewoNormal, iewoStretch, iewoTile };
// Kept for a transition between images; this view never runs one.
enum TIETransitionType : uint8_t { iettNone };
// Seek kinds, in the order of their ordinals.
enum TIESeek : uint8_t { iskLeft, iskRight, iskUp, iskDown, iskFirst, iskLast, iskPageDown, iskPageUp };
// The last change of the image list, read once by the multi-image I/O component.
enum TIEListChange : uint8_t { ilcNone, ilcInsert, ilcDelete };

constexpr uint8_t IEMM(TIEMMouseInteractItems i) { return static_cast<uint8_t>(1u << i); }

using TIEImageIDRequestEvent = std::function<void(void* Sender, int ID, TBitmap*& Bitmap)>;
using TIEImageDrawEvent = std::function<void(void* Sender, int idx, int Left, int Top, TCanvas& Canvas)>;
using TIEImageSelectEvent = std::function<void(void* Sender, int idx)>;
using TIEMProgressEvent = std::function<void(void* Sender, int per, int idx)>;

// One caption of a cell: 0 top, 1 info, 2 bottom.
class TIEMText {
 public:
  TIEMText(TIEView* owner, int position, TColor background)
      : Background(background), Owner(owner), Position(position) {}
  std::string Caption;
  TFont Font;
  TColor Background;
  TIEView* Owner;
  int Position;
};

class ROzozuZiVAror : public TIEView {
 public:
  explicit ROzozuZiVAror(QWidget* parent = nullptr);
  explicit ROzozuZiVAror(TCustomControl* parent);
  ~ROzozuZiVAror() override;

  // ---- TIEView
  void SetBackground(TColor value) override;
  TBitmap* GetBitmap() override;
  TIEMask* AlphaChannel() override { return nullptr; }
  void SetAlphaChannel(TIEMask* mask) override;
  bool HasAlphaChannel() override { return false; }
  void RemoveAlphaChannel() override {}
  void LockUpdate() override { ++lock_; }
  int UnlockUpdate() override;
  int UnlockUpdateNoRefresh() override;

  // ---- own components
  DUvezoZuMIO& MIO();
  // Created on first use and attached to the grid; nothing here processes images.
  DUvezoZuProc& Proc();
  ZIzaraRuDO& ImageIO() { return *io_; }

  // ---- the image list (indexes 0-based)
  int ImageCount() const { return static_cast<int>(images_.size()); }
  void InsertImage(int index);
  void DeleteImage(int index);
  // Stores a copy (reduced to the cell with ietThumb); null or empty bitmaps store nothing.
  // origW and origH: the picture's full size when it arrives already reduced (0: its own).
  void SetImage(int index, TIEBitmap* bitmap, int origW = 0, int origH = 0);
  void SetImageFromTBitmap(int index, TBitmap* bitmap);
  void Clear();
  // Makes room in the store for count more pictures of that size and depth at once.
  void ReserveFrames(int width, int height, int count, int bitcount);
  bool HasPicture(int index) const;
  // The stored picture's size (the reduced size with ietThumb); 0 when none.
  int StoredWidth(int index) const;
  int StoredHeight(int index) const;
  // Copies the stored picture into a 24-bit or 1-bit bitmap; false when none is stored.
  bool CopyImage(int index, TBitmap& out) const;

  std::string ImageFileName(int index) const;
  void SetImageFileName(int index, const std::string& name);
  int ImageID(int index) const;
  void SetImageID(int index, int id);
  TColor ImageBackground(int index) const;
  void SetImageBackground(int index, TColor c);
  int ImageDelayTime(int index) const;
  void SetImageDelayTime(int index, int ms);
  TIEMText* ImageTopText(int index);
  TIEMText* ImageInfoText(int index);
  TIEMText* ImageBottomText(int index);
  int ImageRow(int index) const;
  int ImageCol(int index) const;
  int ImageX(int index) const;  // cell position in content pixels
  int ImageY(int index) const;
  int ImageOriginalWidth(int index) const;
  int ImageOriginalHeight(int index) const;

  // ---- selection
  int SelectedImage() const { return selected_; }
  void SelectImage(int index);
  void Deselect();
  const std::vector<int>& MultiSelectedImages() const { return multi_; }
  bool IsSelected(int index) const;
  void Seek(TIESeek kind, TShiftState shift = 0);
  int ImageAtPos(int x, int y);

  // ---- layout and scrolling
  void Update() override;
  int ViewX() const { return viewx_; }
  int ViewY() const { return viewy_; }
  void SetViewXY(int x, int y);
  void SetViewX(int x) { SetViewXY(x, viewy_); }
  void SetViewY(int y) { SetViewXY(viewx_, y); }
  int ContentWidth() const { return contentw_; }
  int ContentHeight() const { return contenth_; }
  // Columns of the grid (G): GridWidth, or as many as fit for -1, 0 for one row.
  int Columns();

  // ---- painting
  virtual void PaintTo(TCanvas& canvas);
  // Renders the whole client area into a 24-bit bitmap of the client's size.
  void RenderTo(TBitmap& target);
  const TBitmap& BackBuffer() const { return *back_; }

  // ---- playback
  bool Playing() const { return playing_; }
  void SetPlaying(bool v);
  bool PlayLoop() const { return playloop_; }
  void SetPlayLoop(bool v) { playloop_ = v; }
  int PlayFrame() const { return playframe_; }
  TTimer& PlayTimer() { return playtimer_; }

  // ---- loading
  virtual void StopLoading();
  // Images waiting or loading in the background.
  int PendingLoads() const;

  // ---- published properties
  TScrollStyle ScrollBars() const { return scrollbars_; }
  virtual void SetScrollBars(TScrollStyle v);
  TIEStoreType StoreType() const { return storetype_; }
  void SetStoreType(TIEStoreType v) { storetype_ = v; }
  int ThumbWidth() const { return thumbw_; }
  void SetThumbWidth(int v);
  int ThumbHeight() const { return thumbh_; }
  void SetThumbHeight(int v);
  int HorizBorder() const { return hborder_; }
  void SetHorizBorder(int v);
  int VertBorder() const { return vborder_; }
  void SetVertBorder(int v);
  int BottomGap() const { return bottomgap_; }
  void SetBottomGap(int v);
  int UpperGap() const { return uppergap_; }
  void SetUpperGap(int v);
  bool VisibleSelection() const { return visibleselection_; }
  void SetVisibleSelection(bool v);
  TIEMMouseInteract MouseInteract() const { return mouseinteract_; }
  virtual void SetMouseInteract(TIEMMouseInteract v) { mouseinteract_ = v; }
  TIEMKeyInteract KeyInteract() const { return keyinteract_; }
  virtual void SetKeyInteract(TIEMKeyInteract v) { keyinteract_ = v; }
  TIEMDisplayMode DisplayMode() const { return displaymode_; }
  void SetDisplayMode(TIEMDisplayMode v);
  int GridWidth() const { return gridwidth_; }
  void SetGridWidth(int v);
  int SelectionWidth() const { return selectionwidth_; }
  void SetSelectionWidth(int v);
  TColor SelectionColor() const { return selectioncolor_; }
  void SetSelectionColor(TColor v);
  bool RemoveCorrupted() const { return removecorrupted_; }
  void SetRemoveCorrupted(bool v) { removecorrupted_ = v; }
  bool DrawImageBackground() const { return drawimagebackground_; }
  void SetDrawImageBackground(bool v);
  int ImageCacheSize() const { return imagecachesize_; }
  void SetImageCacheSize(int v);
  TIETransitionType TransitionEffect() const { return transition_; }
  void SetTransitionEffect(TIETransitionType v) { transition_ = v; }
  int TransitionDuration() const { return transitionduration_; }
  void SetTransitionDuration(int v) { transitionduration_ = v; }
  TIEMStyle Style() const { return style_; }
  void SetStyle(TIEMStyle v);
  TIESStyle SelectionStyle() const { return selectionstyle_; }
  void SetSelectionStyle(TIESStyle v);
  TColor ThumbnailsBackground() const { return thumbsbackground_; }
  void SetThumbnailsBackground(TColor v);
  bool EnableMultiSelect() const { return enablemultiselect_; }
  void SetEnableMultiSelect(bool v) { enablemultiselect_ = v; }
  TIEMultiSelectionOptions MultiSelectionOptions() const { return multiselectionoptions_; }
  void SetMultiSelectionOptions(TIEMultiSelectionOptions v) { multiselectionoptions_ = v; }
  int ThumbnailsBorderWidth() const { return thumbsborderwidth_; }
  void SetThumbnailsBorderWidth(int v);
  TColor ThumbnailsBorderColor() const { return thumbsbordercolor_; }
  void SetThumbnailsBorderColor(TColor v);
  TBitmap& WallPaper() { return *wallpaper_; }
  TIEWallPaperStyle WallPaperStyle() const { return wallpaperstyle_; }
  void SetWallPaperStyle(TIEWallPaperStyle v);
  int ThreadPoolSize() const { return threadpoolsize_; }
  void SetThreadPoolSize(int v) { threadpoolsize_ = v < 0 ? 0 : v; }
  virtual void SetOnProgress(TIEProgressEvent e);
  virtual TIEProgressEvent GetOnProgress() const { return onprogress_; }
  // Not published: every picture fitted to its cell (smaller ones enlarged), and scaled
  // pictures kept for 1:1 repaints.
  bool FitAll() const { return fitall_; }
  void SetFitAll(bool v) { fitall_ = v; }
  bool KeepCopies() const { return keepcopies_; }
  void SetKeepCopies(bool v) { keepcopies_ = v; }
  TResampleFilter ThumbFilter() const { return thumbfilter_; }
  void SetThumbFilter(TResampleFilter v) { thumbfilter_ = v; }
  bool ShowDisabledScrollBars() const { return showdisabledbars_; }
  void SetShowDisabledScrollBars(bool v) { showdisabledbars_ = v; }
  TIEScrollBarParams& HorzScrollParams() { return horzparams_; }
  TIEScrollBarParams& VertScrollParams() { return vertparams_; }

  // The last list change; reading it clears it.
  TIEListChange TakeLastChange(int& index);

  TViewChangeEvent OnViewChange;
  TIEImageIDRequestEvent OnImageIDRequest;
  TIEImageDrawEvent OnBeforeImageDraw;
  TIEImageDrawEvent OnImageDraw;
  TIEImageSelectEvent OnImageSelect;
  TIEProgressEvent OnIOProgress;
  TIEMProgressEvent OnDrawProgress;

 protected:
  virtual void DoViewChange(int change);
  void Paint() override;
  void Resize() override { Update(); }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  bool WantsNavigationKey(uint16_t Key) override { return Key >= VK_PRIOR && Key <= VK_DOWN; }
  void ScrollMessage(TScrollBarKind Kind, TScrollCode Code, int Pos) override;

 private:
  friend class TIEThumbLoaders;
  struct TImageRecord;
  void Init();
  TImageRecord* Rec(int index) const;
  int IndexOf(const TImageRecord* r) const;
  void DropResizedCopies();
  void FreePictures(TImageRecord& r);
  // Stores bitmap as the record's picture (reducing it with ietThumb); origW/H: the full size.
  void StorePicture(TImageRecord& r, TIEBitmap& bitmap, int origW, int origH);
  void SelectionChangedRefresh();
  void RefreshCurrent();
  void PlayStep(bool advance);
  TPoint MaxOrigin();
  void UpdateBar(TScrollBarKind kind, int maxOrigin, int clientSize, int origin, double& factor);
  void MoveThumbs();
  void Changed(TIEListChange kind, int index);
  bool CellVisible(const TImageRecord& r);
  // Selection helpers.
  void AddRangeToSelection(int from, int to);
  void ToggleMulti(int index);
  void ScrollToCell(int index, TIESeek kind);

  // Painting (thumb_grid_paint.cpp).
  void Render(TBitmap& target);
  void DrawCell(TBitmap& target, int index, bool selected);
  void DrawWallpaper(TBitmap& target);

  // Loading (thumb_grid_load.cpp). Answers false when the image could not be loaded.
  bool EnsurePicture(int index, bool mayQueue);
  bool LoadSync(TImageRecord& r, int index);
  void HarvestLoaders();
  void PruneLoading();

  std::vector<std::unique_ptr<TImageRecord>> images_;
  std::unique_ptr<TIEVirtualDIBList> store_;
  std::unique_ptr<TIEVirtualDIBList> copies_;
  std::unique_ptr<ZIzaraRuDO> io_;
  std::unique_ptr<TIEBitmap> iobitmap_;
  std::unique_ptr<DUvezoZuMIO> mio_;
  std::unique_ptr<DUvezoZuProc> proc_;
  std::unique_ptr<TIEThumbLoaders> loaders_;
  std::unique_ptr<TBitmap> back_;
  std::unique_ptr<TBitmap> current_;
  int currentindex_ = -2;  // the image current_ holds (-2: stale)
  std::unique_ptr<TBitmap> wallpaper_;
  TTimer playtimer_;

  int viewx_ = 0, viewy_ = 0;
  int contentw_ = 0, contenth_ = 0;
  double hfactor_ = 0, vfactor_ = 0;
  int selected_ = -1;
  std::vector<int> multi_;
  int lock_ = 0;
  bool inlayout_ = false;
  bool destroying_ = false;
  bool playing_ = false;
  bool playloop_ = true;
  int playframe_ = 0;
  TIEMDisplayMode savedmode_ = mdGrid;
  int savedselected_ = -1;
  TIEListChange lastchange_ = ilcNone;
  int lastchangeindex_ = -1;
  bool pressed_ = false;
  bool dragselect_ = false;
  int pressx_ = 0, pressy_ = 0, pressviewx_ = 0, pressviewy_ = 0, pressimage_ = -1;

  TScrollStyle scrollbars_ = ssNone;
  TIEStoreType storetype_ = ietNormal;
  int thumbw_ = 100, thumbh_ = 100;
  int hborder_ = 4, vborder_ = 4;
  int bottomgap_ = 0, uppergap_ = 0;
  bool visibleselection_ = true;
  TIEMMouseInteract mouseinteract_ = IEMM(mmiSelect);
  TIEMKeyInteract keyinteract_ = 1u << mkiMoveSelected;
  TIEMDisplayMode displaymode_ = mdGrid;
  int gridwidth_ = 0;
  int selectionwidth_ = 3;
  TColor selectioncolor_ = 255;
  bool removecorrupted_ = false;
  bool drawimagebackground_ = false;
  int imagecachesize_ = 10;
  TIETransitionType transition_ = iettNone;
  int transitionduration_ = 1000;
  TIEMStyle style_ = iemsACD;
  TIESStyle selectionstyle_ = iessAround;
  TColor thumbsbackground_ = clBtnFace;
  bool enablemultiselect_ = false;
  TIEMultiSelectionOptions multiselectionoptions_ = 0;
  int thumbsborderwidth_ = 0;
  TColor thumbsbordercolor_ = clBtnFace;
  TIEWallPaperStyle wallpaperstyle_ = iewoNormal;
  int threadpoolsize_ = 5;
  TIEProgressEvent onprogress_;
  bool fitall_ = true;
  bool keepcopies_ = true;
  TResampleFilter thumbfilter_ = rfFastLinear;
  bool showdisabledbars_ = false;
  TIEScrollBarParams horzparams_, vertparams_;
};
