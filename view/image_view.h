// VOviroZuZadi: the control that shows one image, zoomed, scrolled and fitted, over one of
// eleven backgrounds, through a back buffer. Its geometry lives in view_geometry.h, the
// input rules in view_input_rules.h, the pixel work in view_render.h and view_background.h.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/timer.h"
#include "resample/resample.h"
#include "view/ie_view.h"
#include "view/view_background.h"
#include "view/view_geometry.h"
#include "view/view_input_rules.h"

class TBitmap;
class TIEMask;
class ZIzaraRuDO;

enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

using TIEViewNotifyEvent = std::function<void(void* Sender)>;
using TViewChangeEvent = std::function<void(void* Sender, int Change)>;
using TIEZoomEvent = std::function<void(void* Sender, double& NewZoom)>;

// The view's cursors, registered in the screen's cursor table by number.
constexpr TCursor crZoomOut = 1778, crZoomIn = 1779, crIECross = 1780, crEraser = 1781, crHand = 1782, crPen = 1783,
                  crCross1 = 1784, crCross3 = 1785, crMove2 = 1786, crMoveY = 1787, crMove1 = 1788,
                  crMoveX = 1789, crMove = 1790, crCross3Plus = 1791, crCross3Minus = 1792, crCross2 = 1793,
                  crCross2Plus = 1794, crCross2Minus = 1795;
// Draws the 18 cursors and registers them (once per process).
void IERegisterViewCursors();

class VOviroZuZadi : public TIEView {
 public:
  explicit VOviroZuZadi(QWidget* parent = nullptr);
  explicit VOviroZuZadi(TCustomControl* parent);
  ~VOviroZuZadi() override;

  // ---- TIEView
  void SetBackground(TColor value) override;
  TBitmap* GetBitmap() override { return bitmap_.get(); }
  TIEMask* AlphaChannel() override;
  void SetAlphaChannel(TIEMask* mask) override;
  bool HasAlphaChannel() override { return alpha_ != nullptr; }
  void RemoveAlphaChannel() override;
  void LockUpdate() override { ++lock_; }
  int UnlockUpdate() override;
  int UnlockUpdateNoRefresh() override;
  void ImageChanged() override;

  // ---- layout
  void Update() override;
  double AutoZoom(int availableWidth, int availableHeight, bool stretch, bool shrink);
  double GetFitZoom();
  void FitToWindow();
  double Zoom() const { return g_.zoom; }
  void SetZoom(double z);
  void ZoomAt(int x, int y, double z);
  TPoint GetMaxViewOrigin();
  int ViewOriginX() const { return g_.originX; }
  int ViewOriginY() const { return g_.originY; }
  void SetViewOrigin(int x, int y);
  void SetViewOriginX(int x);
  void SetViewOriginY(int y);
  int ClientToBitmapX(int x) const { return IEClientToBitmapX(g_, x); }
  int ClientToBitmapY(int y) const { return IEClientToBitmapY(g_, y); }
  int BitmapToClientX(int bx) const { return IEBitmapToClientX(g_, bx); }
  int BitmapToClientY(int by) const { return IEBitmapToClientY(g_, by); }
  void ComputeVisibleRects();
  int ImageLeft() const { return g_.imageLeft; }
  int ImageTop() const { return g_.imageTop; }
  int VisibleWidth() const { return g_.visibleW; }
  int VisibleHeight() const { return g_.visibleH; }
  int ZoomedWidth() const { return g_.zoomedW; }
  int ZoomedHeight() const { return g_.zoomedH; }
  int SourceX() const { return g_.srcX; }
  int SourceY() const { return g_.srcY; }
  int SourceWidth() const { return g_.srcW; }
  int SourceHeight() const { return g_.srcH; }
  int DestWidth() const { return g_.destW; }
  int DestHeight() const { return g_.destH; }
  // 50 by 50 while the view has no parent window.
  int ClientWidth();
  int ClientHeight();
  bool HasParent() const { return ParentWidget() != nullptr || Parent() != nullptr; }

  // ---- the picture
  void Clear();
  void Blank();
  bool IsEmpty() const;
  void Assign(std::nullptr_t) { Clear(); }
  void Assign(const VOviroZuZadi* source);
  void Assign(TBitmap* source);
  ZIzaraRuDO& ImageIO();

  // ---- painting
  // Renders the stale back buffer and copies rect of it to the window (while painting).
  void RenderBuffer(const TRect& rect);
  // The general renderer, into any canvas of the client's size.
  void PaintTo(TCanvas& canvas);
  // The fast renderer (ZoomFilter rfNone) into a 24-bit bitmap through its row table.
  void FastRender(TBitmap& target, uint8_t* const* rows, const TRect& rect);
  const TBitmap& BackBuffer() const { return *back_; }
  // System colours in the backgrounds resolve anew: the buffer is rendered again.
  void PaletteChanged() override;
  // Drives the delay countdown; its Fire runs one tick now.
  TTimer& Timer() { return timer_; }
  int DelayCounter() const { return delay_; }

  // ---- published properties
  bool Center() const { return center_; }
  void SetCenter(bool v);
  bool AutoFit() const { return autofit_; }
  void SetAutoFit(bool v) { autofit_ = v; }
  bool AutoStretch() const { return autostretch_; }
  void SetAutoStretch(bool v) { autostretch_ = v; }
  bool AutoShrink() const { return autoshrink_; }
  void SetAutoShrink(bool v) { autoshrink_ = v; }
  TScrollStyle ScrollBars() const { return scrollbars_; }
  void SetScrollBars(TScrollStyle v);
  TIEMouseInteract MouseInteract() const { return mouseinteract_; }
  void SetMouseInteract(TIEMouseInteract v);
  TResampleFilter ZoomFilter() const { return zoomfilter_; }
  void SetZoomFilter(TResampleFilter v);
  bool DelayZoomFilter() const { return delayzoomfilter_; }
  void SetDelayZoomFilter(bool v) { delayzoomfilter_ = v; }
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor v);
  TIEBackgroundStyle BackgroundStyle() const { return backgroundstyle_; }
  void SetBackgroundStyle(TIEBackgroundStyle v);
  bool DoubleBuffer() const { return doublebuffer_; }
  void SetDoubleBuffer(bool v) { doublebuffer_ = v; }
  bool EnableAlphaChannel() const { return enablealpha_; }
  void SetEnableAlphaChannel(bool v);
  bool ShowDisabledScrollBars() const { return showdisabledbars_; }
  void SetShowDisabledScrollBars(bool v) { showdisabledbars_ = v; }
  TIEScrollBarParams& HorzScrollParams() { return horzparams_; }
  TIEScrollBarParams& VertScrollParams() { return vertparams_; }
  TIEMouseWheelParams& WheelParams() { return wheelparams_; }
  // Public, unpublished.
  int ChessboardSize() const { return chessboardsize_; }
  void SetChessboardSize(int v) { chessboardsize_ = v; }
  TBrushStyle ChessboardBrushStyle() const { return chessboardbrush_; }
  void SetChessboardBrushStyle(TBrushStyle v) { chessboardbrush_ = v; }
  bool ShowPixelGrid() const { return showpixelgrid_; }
  void SetShowPixelGrid(bool v) { showpixelgrid_ = v; }

  TViewChangeEvent OnViewChange;
  TIEZoomEvent OnZoomIn;
  TIEZoomEvent OnZoomOut;
  TIEViewNotifyEvent OnImageChange;
  TIEViewNotifyEvent OnPaint;
  // Handed to ImageIO when it is created.
  TIEProgressEvent OnProgress;

 protected:
  void Paint() override;
  void Resize() override { Update(); }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyUp(uint16_t& Key, TShiftState Shift) override;
  bool WantsNavigationKey(uint16_t Key) override { return Key >= VK_PRIOR && Key <= VK_DOWN; }
  void ScrollMessage(TScrollBarKind Kind, TScrollCode Code, int Pos) override;

 private:
  void Init();
  // One layout pass; answers true when the client size changed and the pass must be rerun.
  bool UpdatePass(bool mayRerun);
  void UpdateScrollBars(TPoint max);
  void UpdateBar(TScrollBarKind kind, int maxOrigin, int clientSize, int origin, double& scale, bool& shown);
  void MoveThumb(TScrollBarKind kind);
  void FireViewChange(int change);
  void OriginChanged(bool horizontal, bool vertical);
  void ArmDelay();
  void SizeChanged();
  void MouseZoom(bool zoomIn, int x, int y);
  // The renderers on the back buffer or any 24-bit target.
  void RenderGeneral(const TIEPixelTarget& target);
  void RenderFiltered(const TIEPixelTarget& target);
  void DrawPixelGrid(const TIEPixelTarget& target);
  void Tick();

  TIEGeometry g_;
  std::unique_ptr<TBitmap> bitmap_;
  std::unique_ptr<TIEMask> alpha_;
  std::unique_ptr<TIEMask> selmask_;  // the selection mask, kept at the bitmap's size
  std::unique_ptr<ZIzaraRuDO> io_;
  std::unique_ptr<TBitmap> back_;
  std::vector<uint8_t*> backrows_;
  bool stale_ = true;
  bool wholewindow_ = true;
  TTimer timer_;
  int delay_ = 0;
  int suppress_ = 0;
  int lock_ = 0;
  int cachedw_ = 0, cachedh_ = 0;
  double hscale_ = 0, vscale_ = 0;
  bool hshown_ = false, vshown_ = false;
  bool destroying_ = false;

  bool center_ = false;
  bool autofit_ = false, autostretch_ = false, autoshrink_ = false;
  TScrollStyle scrollbars_ = ssNone;
  TIEMouseInteract mouseinteract_ = 0;
  TResampleFilter zoomfilter_ = rfNone;
  TResampleFilter savedfilter_ = rfNone;  // restored after a mouse press
  bool delayzoomfilter_ = true;
  TCursor cursor_ = crCross3;
  TIEBackgroundStyle backgroundstyle_ = iebsSolid;
  bool doublebuffer_ = true;
  bool enablealpha_ = false;
  bool showdisabledbars_ = false;
  int chessboardsize_ = 16;
  TBrushStyle chessboardbrush_ = bsSolid;
  bool showpixelgrid_ = false;
  TIEScrollBarParams horzparams_, vertparams_;
  TIEMouseWheelParams wheelparams_;

  // Mouse press state.
  bool pressed_ = false;
  int pressx_ = 0, pressy_ = 0;
  int pressoriginx_ = 0, pressoriginy_ = 0;
  TCursor savedscreencursor_ = crDefault;
};
