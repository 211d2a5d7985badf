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
#include "viewbase/ie_view.h"
#include "view/view_background.h"
#include "view/view_geometry.h"
#include "view/view_input_rules.h"
#include "view/view_selection.h"

class TBitmap;
class TIEMask;
class ZIzaraRuDO;

enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

using TIEViewNotifyEvent = std::function<void(void* Sender)>;
using TViewChangeEvent = std::function<void(void* Sender, int Change)>;
using TIEZoomEvent = std::function<void(void* Sender, double& NewZoom)>;
using TIEMouseInResizingGripEvent = std::function<void(void* Sender, int Grip)>;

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
  // Exchanges the picture and its alpha channel with the caller's (no pixel is copied), so
  // that a load can go into a fresh bitmap and the old picture come back if it fails. A
  // bitmap of another depth than 24 or 1 bits is converted to 24 bits first.
  void SwapPicture(std::unique_ptr<TBitmap>& bitmap, std::unique_ptr<TIEMask>& alpha);
  // Turns the picture and its alpha channel by an orientation code (TIEOrientation: 2..8,
  // others do nothing); false when there was no memory for the turned picture.
  bool Orient(int orientation);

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
  // The next frames are drawn without the zoom filter until the delay runs out (when the
  // delay is on): a large new picture shows at once and sharpens a moment later.
  void DeferZoomFilter() { ArmDelay(); }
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

  // ---- selections
  void Deselect();
  void SelectRect(int x1, int y1, int x2, int y2, TIESelOp op = iespReplace);
  void AddSelectionPoint(int x, int y);
  void EndSelect();
  void MoveSelection(int dx, int dy);
  void MagicWand(int x, int y, bool add);
  void ZoomToSelection();
  // The polygons' box (Right and Bottom as the points) while a mouse operation is in
  // progress, otherwise the mask's box (inclusive; X1 = INT_MAX when empty).
  TRect SelectionBox() const;
  // Whether a selection exists.
  bool Selected() const { return selected_; }
  const TIEMask& SelectionMask() const { return *selmask_; }
  const TIESelectionRecord& MainSelection() const { return sels_.front(); }
  TIESelectionOptionSet SelectionOptions() const { return selopts_; }
  void SetSelectionOptions(TIESelectionOptionSet v);
  TIESelectionBase SelectionBase() const { return selbase_; }
  void SetSelectionBase(TIESelectionBase v) { selbase_ = v; }
  int GripSize() const { return gripsize_; }
  void SetGripSize(int v) { gripsize_ = v; }
  TColor GripPenColor() const { return grippen_; }
  void SetGripPenColor(TColor v) { grippen_ = v; }
  TColor GripBrushColor() const { return gripbrush_; }
  void SetGripBrushColor(TColor v) { gripbrush_ = v; }
  TBrushStyle GripBrushStyle() const { return gripbrushstyle_; }
  void SetGripBrushStyle(TBrushStyle v) { gripbrushstyle_ = v; }
  bool ExtraGrips() const { return extragrips_; }
  void SetExtraGrips(bool v) { extragrips_ = v; }
  TColor SelectionColor1() const { return selcolor1_; }
  void SetSelectionColor1(TColor v);
  TColor SelectionColor2() const { return selcolor2_; }
  void SetSelectionColor2(TColor v);
  int MagicWandTolerance() const { return wandtolerance_; }
  void SetMagicWandTolerance(int v) { wandtolerance_ = v; }
  int MagicWandMode() const { return wandmode_; }
  void SetMagicWandMode(int v) { wandmode_ = v; }
  bool MagicWandDilate() const { return wanddilate_; }
  void SetMagicWandDilate(bool v) { wanddilate_ = v; }
  bool ForceConstraint() const { return forceconstraint_; }
  void SetForceConstraint(bool v) { forceconstraint_ = v; }

  TIEViewNotifyEvent OnSelectionChanging;
  TIEViewNotifyEvent OnSelectionChange;
  TIEViewNotifyEvent OnMouseInSel;
  TIEMouseInResizingGripEvent OnMouseInResizingGrip;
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
  // blend: the picture goes over what the target holds through its alpha channel.
  void RenderFiltered(const TIEPixelTarget& target, bool blend);
  void DrawPixelGrid(const TIEPixelTarget& target);
  void Tick();

  // Selections (image_view_select.cpp, image_view_select_mouse.cpp).
  bool SelectionMode() const;
  bool MouseOperationActive() const;
  // Rectangle points from bitmap corners (the corners already known to differ).
  bool SetRectPoints(int bx1, int by1, int bx2, int by2, bool square, bool add);
  void AddPointBitmap(int bx, int by);
  // The mask from the polygons (cleared first when asked); an empty result drops the selection.
  void MakeMask(bool clearFirst);
  // Forgets the polygons, the mask and every operation in progress, without repainting.
  void ResetSelection();
  void MoveSelectionBy(int dx, int dy);
  void MagicWandAt(int bx, int by, bool add);
  // The buffer is stale when the mask is drawn filled; the window is repainted.
  void SelectionChanged();
  bool GripsExist() const;
  int GripAtClient(int x, int y) const;
  bool CanMoveAt(int bx, int by) const;
  bool SelectionAnimating() const;
  bool SelectionOverlayNeeded() const;
  // The back buffer with outlines, grips and the rubber band over it, for the window.
  TBitmap& ComposeSelection();
  void DrawFilledSelection(const TIEPixelTarget& target);
  void TimerTick();
  void StartPolygon(bool add, bool lasso);
  void AddPolygonPoint(int x, int y, bool constrain);
  void UpdateShapeDrag(int x, int y, bool shift, bool constrain);
  void FireSelectionChanging();
  void FireSelectionChange();
  void SelectionMouseDown(TShiftState Shift, int X, int Y);
  void SelectionMouseMove(TShiftState Shift, int X, int Y);
  void SelectionMouseUp(TShiftState Shift, int X, int Y);
  void SelectionDragTo(TShiftState Shift, int X, int Y);
  // Outside the image area during a drag the origin moves by the distance beyond the edge,
  // once per mouse move and once per timer tick; answers whether it moved.
  bool AutoScrollStep(int x, int y);
  void AutoScrollTick();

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

  // Selection state: the records (the first is the main selection) and the operations.
  std::vector<TIESelectionRecord> sels_;
  bool selected_ = false;
  bool polyinprogress_ = false, lassoinprogress_ = false;
  bool rectdrag_ = false, ellipsedrag_ = false;
  int activegrip_ = -1;
  int movestate_ = -1;
  int selpresscount_ = 0;  // point count at the press
  bool seldragged_ = false;
  int selprevx_ = 0, selprevy_ = 0;  // previous mouse point (client)
  TRect resizestart_;
  bool rubber_ = false;
  int rubberx_ = 0, rubbery_ = 0;
  bool autoscroll_ = false;
  int autox_ = 0, autoy_ = 0;
  TShiftState autoshift_ = 0;
  bool tickpaint_ = false;  // the timer redraws the outlines: not a paint of its own
  std::unique_ptr<TBitmap> front_;
  TIESelectionOptionSet selopts_ = IESO(iesoAnimated) | IESO(iesoSizeable) | IESO(iesoMoveable);
  TIESelectionBase selbase_ = iesbClientArea;
  int gripsize_ = 5;
  TColor grippen_ = 0;
  TColor gripbrush_ = 0xFFFFFF;
  TBrushStyle gripbrushstyle_ = bsSolid;
  bool extragrips_ = true;
  TColor selcolor1_ = 0, selcolor2_ = 0xFFFFFF;
  int wandtolerance_ = 15;
  int wandmode_ = 0;
  bool wanddilate_ = false;
  bool forceconstraint_ = false;
};
