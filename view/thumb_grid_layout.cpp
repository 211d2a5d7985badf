// ROzozuZiVAror layout, scrolling, selection by mouse and keys.
#include <algorithm>

#include "image/ie_virtual_dib_list.h"
#include "platform/rounding.h"
#include "view/thumb_grid_record.h"
#include "view/thumb_loaders.h"

namespace {

// Showing or hiding a scroll bar changes the client size, and with it the scroll limits. Layout
// repeats until the client size holds still, at most this many times.
constexpr int kMaxLayoutPasses = 9;
// Bars always run over 0..65535; a factor converts content pixels to bar units.
constexpr double kBarUnits = 65536;

}  // namespace

// Any value other than -1 is returned as it is (0 means one row). For -1, example: client 500,
// border 4, thumb 100 gives (500-4)/104 = 4 columns, and never fewer than 1.
int ROzozuZiVAror::Columns() {
  if (gridwidth_ != -1) return gridwidth_;
  return std::max(1, (ClientWidth() - hborder_) / (hborder_ + thumbw_));
}

void ROzozuZiVAror::DoViewChange(int change) {
  if (OnViewChange) OnViewChange(this, change);
}

// The furthest the view can scroll; 0 when the content fits.
TPoint ROzozuZiVAror::MaxOrigin() {
  return TPoint{std::max(0, contentw_ - ClientWidth()), std::max(0, contenth_ - ClientHeight())};
}

// Scaled copies match the old layout, so every relayout throws them away.
void ROzozuZiVAror::DropResizedCopies() {
  for (auto& r : images_)
    if (r->resized != nullptr) {
      copies_->DeleteImage(r->resized);
      r->resized = nullptr;
    }
}

// inlayout_ blocks re-entry: showing a bar resizes the client, and Resize calls Update again.
// Locked, destroying or parentless views are left alone.
void ROzozuZiVAror::Update() {
  if (lock_ > 0 || inlayout_ || destroying_ || ParentWidget() == nullptr) return;
  inlayout_ = true;
  DropResizedCopies();
  const int G = Columns();
  int col = 0, row = 0;
  contentw_ = contenth_ = 0;
  for (auto& r : images_) {
    // Example in grid mode with thumb 100 and border 4: column 2 starts at 4 + 2*104 = 212. In
    // single mode every image sits at 0,0.
    r->left = col * (thumbw_ + hborder_);
    r->top = row * (thumbh_ + vborder_);
    if (displaymode_ == mdGrid) {
      r->left += hborder_;
      r->top += vborder_;
    }
    r->row = row;
    r->col = col;
    ++col;
    if (displaymode_ == mdSingle) {
      col = row = 0;
    } else if (col == G) {
      col = 0;
      ++row;
    }
    // The content ends one border past the furthest cell.
    contentw_ = std::max(contentw_, r->left + thumbw_ + hborder_);
    contenth_ = std::max(contenth_, r->top + thumbh_ + vborder_);
  }
  for (int pass = 0; pass < kMaxLayoutPasses; ++pass) {
    const int cw = ClientWidth(), ch = ClientHeight();
    const TPoint max = MaxOrigin();
    // Content that shrank pulls the origin back, and listeners hear of it through DoViewChange(0).
    if (viewx_ > max.X || viewy_ > max.Y) {
      viewx_ = std::min(viewx_, max.X);
      viewy_ = std::min(viewy_, max.Y);
      DoViewChange(0);
    }
    if (scrollbars_ == ssHorizontal || scrollbars_ == ssBoth) UpdateBar(sbHorizontal, max.X, cw, viewx_, hfactor_);
    if (scrollbars_ == ssVertical || scrollbars_ == ssBoth) UpdateBar(sbVertical, max.Y, ch, viewy_, vfactor_);
    // The client size did not change, so the bars are settled.
    if (ClientWidth() == cw && ClientHeight() == ch) break;
  }
  inlayout_ = false;
  loaders_->PruneInvisible();
  NotifyBitmapReplaced();
  Invalidate();
}

// With no room to scroll, the bar is hidden, or shown disabled when ShowDisabledScrollBars is set.
// Example: client 400 and maximum 600 give factor 999/65536, page 26240 and, at origin 300,
// position 19680. The factor is written back to hfactor_ or vfactor_ for MoveThumbs and
// ScrollMessage.
void ROzozuZiVAror::UpdateBar(TScrollBarKind kind, int maxOrigin, int clientSize, int origin, double& factor) {
  if (maxOrigin <= 0) {
    if (showdisabledbars_) {
      EnableScrollBar(kind, false);
      ShowScrollBar(kind, true);
    } else {
      ShowScrollBar(kind, false);
    }
    return;
  }
  factor = (clientSize + maxOrigin - 1) / kBarUnits;
  SetScrollRange(kind, 0, 65535);
  SetScrollPage(kind, IETrunc(clientSize / factor));
  SetScrollPos(kind, IETrunc(origin / factor));
  EnableScrollBar(kind, true);
  ShowScrollBar(kind, true);
}

// Only bars the style shows, and only once a factor has been computed.
void ROzozuZiVAror::MoveThumbs() {
  if ((scrollbars_ == ssHorizontal || scrollbars_ == ssBoth) && hfactor_ > 0)
    SetScrollPos(sbHorizontal, IETrunc(viewx_ / hfactor_));
  if ((scrollbars_ == ssVertical || scrollbars_ == ssBoth) && vfactor_ > 0)
    SetScrollPos(sbVertical, IETrunc(viewy_ / vfactor_));
}

// Hides the bars the style no longer uses; the Update that follows shows the ones it does use.
void ROzozuZiVAror::SetScrollBars(TScrollStyle v) {
  scrollbars_ = v;
  if (v != ssHorizontal && v != ssBoth) ShowScrollBar(sbHorizontal, false);
  if (v != ssVertical && v != ssBoth) ShowScrollBar(sbVertical, false);
  Update();
}

// Clamps to 0..MaxOrigin and does nothing if the origin is unchanged. Unlike the clamp in Update,
// this fires no OnViewChange.
void ROzozuZiVAror::SetViewXY(int x, int y) {
  const TPoint max = MaxOrigin();
  x = std::clamp(x, 0, max.X);
  y = std::clamp(y, 0, max.Y);
  if (x == viewx_ && y == viewy_) return;
  viewx_ = x;
  viewy_ = y;
  loaders_->PruneInvisible();
  Invalidate();
  MoveThumbs();
}

// A line defaults to one cell pitch and a page to the client size. A bar position is turned back
// into pixels through the factor: 19680 * 999/65536 gives 299. Tracking is ignored unless
// ThumbTracking is on, and so are unknown codes. SetViewXY clamps any result that overshoots.
void ROzozuZiVAror::ScrollMessage(TScrollBarKind Kind, TScrollCode Code, int Pos) {
  const bool h = Kind == sbHorizontal;
  const TIEScrollBarParams& p = h ? horzparams_ : vertparams_;
  const int origin = h ? viewx_ : viewy_;
  const int max = h ? MaxOrigin().X : MaxOrigin().Y;
  const int line = p.LineStep() > 0 ? p.LineStep() : (h ? thumbw_ + hborder_ : thumbh_ + vborder_);
  const int page = p.PageStep() > 0 ? p.PageStep() : (h ? ClientWidth() : ClientHeight());
  const double f = h ? hfactor_ : vfactor_;
  int to = origin;
  switch (Code) {
    case scLineUp: to = origin - line; break;
    case scLineDown: to = origin + line; break;
    case scPageUp: to = origin - page; break;
    case scPageDown: to = origin + page; break;
    case scTop: to = 0; break;
    case scBottom: to = max; break;
    case scPosition:
    case scTrack:
      if (Code == scTrack && !p.ThumbTracking()) return;
      to = IETrunc(Pos * f);
      break;
    default: return;
  }
  if (h)
    SetViewXY(to, viewy_);
  else
    SetViewXY(viewx_, to);
}

// One row pitch per event, whatever the size of the delta; a positive delta scrolls up.
bool ROzozuZiVAror::DoMouseWheel(TShiftState, int WheelDelta, TPoint) {
  const int step = thumbh_ + vborder_;
  SetViewXY(viewx_, viewy_ + (WheelDelta > 0 ? -step : step));
  return true;
}

// ---- selection

bool ROzozuZiVAror::IsSelected(int index) const {
  // The list holds the selected image too, unless Ctrl took it out again.
  return std::find(multi_.begin(), multi_.end(), index) != multi_.end();
}

// Replaces any multi-selection with this one image; a bad index is ignored.
void ROzozuZiVAror::SelectImage(int index) {
  if (index < 0 || index >= ImageCount()) return;
  selected_ = index;
  multi_.assign(1, index);
  SelectionChangedRefresh();
  if (OnImageSelect) OnImageSelect(this, index);
}

// Unlike SelectionChangedRefresh, this lays out again even when the selection is not drawn.
void ROzozuZiVAror::Deselect() {
  selected_ = -1;
  multi_.clear();
  currentindex_ = -2;
  Update();
}

void ROzozuZiVAror::SelectionChangedRefresh() {
  currentindex_ = -2;
  NotifyBitmapReplaced();
  if (visibleselection_) Update();
}

void ROzozuZiVAror::AddRangeToSelection(int from, int to) {
  // With no selection yet, the range is just the target.
  if (from < 0) from = to;
  const int G = std::max(1, Columns());
  // Region mode keeps only the columns between both ends. Example with G 4 from 1 to 10: 1, 2, 5,
  // 6, 9, 10. It is off when there is a single row (Columns 0).
  const bool region = (multiselectionoptions_ & (1u << iemoRegion)) != 0 && Columns() > 0;
  const int lo = std::min(from, to), hi = std::max(from, to);
  for (int i = lo; i <= hi; ++i) {
    if (region) {
      const int c1 = std::min(from % G, to % G), c2 = std::max(from % G, to % G);
      if (i % G < c1 || i % G > c2) continue;
    }
    // Indexes already present are kept and not added twice.
    if (std::find(multi_.begin(), multi_.end(), i) == multi_.end()) multi_.push_back(i);
  }
}

void ROzozuZiVAror::ToggleMulti(int index) {
  const auto it = std::find(multi_.begin(), multi_.end(), index);
  if (it != multi_.end())
    multi_.erase(it);
  else
    multi_.push_back(index);
}

int ROzozuZiVAror::ImageAtPos(int x, int y) {
  // In single mode the shown frame is hit anywhere in the view.
  if (displaymode_ == mdSingle) return ImageCount() > 0 ? std::min(playframe_, ImageCount() - 1) : -1;
  const int row = (y + viewy_) / (vborder_ + thumbh_);
  const int col = (x + viewx_) / (hborder_ + thumbw_);
  const int G = Columns();
  if (G > 0 && col >= G) return -1;
  const int index = G > 0 ? col + row * G : (row == 0 ? col : -1);
  const TImageRecord* r = Rec(index);
  if (r == nullptr) return -1;
  const int cx = x + viewx_, cy = y + viewy_;
  // Rejects points in the border gaps. Example with thumb 100 and border 4: x 210 falls in column
  // 2, whose cell starts at 212, so the answer is -1.
  if (cx < r->left || cx >= r->left + thumbw_ || cy < r->top || cy >= r->top + thumbh_) return -1;
  return index;
}

void ROzozuZiVAror::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TIEView::MouseDown(Button, Shift, X, Y);
  SetFocus();
  if (Button != mbLeft) return;
  pressed_ = true;
  pressx_ = X;
  pressy_ = Y;
  pressviewx_ = viewx_;
  pressviewy_ = viewy_;
  // A double click records no image, so the MouseUp that follows selects nothing.
  pressimage_ = (Shift & ssDouble) != 0 ? -1 : ImageAtPos(X, Y);
  dragselect_ = false;
}

void ROzozuZiVAror::MouseMove(TShiftState Shift, int X, int Y) {
  TIEView::MouseMove(Shift, X, Y);
  if (!pressed_) return;
  // Scrolling wins when both mouse bits are set; the content follows the mouse, so dragging 30
  // pixels right moves the origin 30 left.
  if ((mouseinteract_ & IEMM(mmiScroll)) != 0) {
    SetViewXY(pressviewx_ + (pressx_ - X), pressviewy_ + (pressy_ - Y));
  } else if (enablemultiselect_ && (mouseinteract_ & IEMM(mmiSelect)) != 0 && pressimage_ >= 0 && !playing_) {
    const int at = ImageAtPos(X, Y);
    if (at >= 0) {
      dragselect_ = true;
      // The selection is rebuilt from the pressed image to the one under the cursor on each move.
      // The flag stops MouseUp from selecting again.
      selected_ = pressimage_;
      multi_.clear();
      AddRangeToSelection(pressimage_, at);
      SelectionChangedRefresh();
    }
  }
}

void ROzozuZiVAror::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TIEView::MouseUp(Button, Shift, X, Y);
  const bool was = pressed_;
  pressed_ = false;
  if (!was || Button != mbLeft || playing_ || dragselect_ || pressimage_ < 0) return;
  if ((mouseinteract_ & IEMM(mmiSelect)) == 0) return;
  const int index = ImageAtPos(X, Y);
  if (index < 0) return;
  // Shift extends from the current selection, Ctrl toggles, and a plain click starts afresh.
  if (enablemultiselect_ && (Shift & ssShift) != 0) {
    AddRangeToSelection(selected_, index);
  } else if (enablemultiselect_ && (Shift & ssCtrl) != 0) {
    ToggleMulti(index);
  } else {
    multi_.clear();
  }
  // With Ctrl the clicked image is not added back, so a Ctrl click can remove it; it still becomes
  // selected_.
  if (std::find(multi_.begin(), multi_.end(), index) == multi_.end() && (Shift & ssCtrl) == 0)
    multi_.push_back(index);
  selected_ = index;
  SelectionChangedRefresh();
  if (OnImageSelect) OnImageSelect(this, index);
}

void ROzozuZiVAror::KeyDown(uint16_t& Key, TShiftState Shift) {
  TIEView::KeyDown(Key, Shift);
  if ((keyinteract_ & (1u << mkiMoveSelected)) == 0) return;
  static constexpr struct {
    uint16_t key;
    TIESeek kind;
  } kKeys[] = {{VK_LEFT, iskLeft}, {VK_RIGHT, iskRight}, {VK_UP, iskUp},         {VK_DOWN, iskDown},
               {VK_HOME, iskFirst}, {VK_END, iskLast},    {VK_NEXT, iskPageDown}, {VK_PRIOR, iskPageUp}};
  for (const auto& k : kKeys)
    if (k.key == Key) {
      Seek(k.kind, Shift);
      return;
    }
}

void ROzozuZiVAror::Seek(TIESeek kind, TShiftState shift) {
  const int count = ImageCount();
  if (count == 0) return;
  const int G = Columns();
  const int step = G > 0 ? G : 1;
  // Example: client height 430, border 4, thumb 100 gives 426/104 = 4 rows, so 16 images per page
  // with 4 columns.
  const int page = std::max(1, std::max(1, G) * ((ClientHeight() - vborder_) / (vborder_ + thumbh_)));
  const int s = selected_;
  int to = s;
  switch (kind) {
    case iskLeft: to = s - 1; break;
    case iskRight: to = s + 1; break;
    // On a single row, up and down move by one image like left and right.
    case iskUp: to = gridwidth_ == 0 ? s - 1 : std::max(0, s - step); break;
    case iskDown: to = gridwidth_ == 0 ? s + 1 : std::min(count - 1, s + step); break;
    case iskFirst: to = 0; break;
    case iskLast: to = count - 1; break;
    case iskPageDown: to = std::min(count - 1, s + page); break;
    case iskPageUp: to = std::max(0, s - page); break;
  }
  // Moves that leave the list, such as left from image 0, do nothing.
  if (to < 0 || to >= count) return;
  if (enablemultiselect_ && (shift & (ssShift | ssCtrl)) != 0) {
    AddRangeToSelection(s, to);
  } else {
    multi_.clear();
  }
  if (std::find(multi_.begin(), multi_.end(), to) == multi_.end()) multi_.push_back(to);
  selected_ = to;
  ScrollToCell(to, kind);
  SelectionChangedRefresh();
  if (OnImageSelect) OnImageSelect(this, to);
}

// First goes back to the origin. Otherwise the view scrolls only when the cell is not fully
// visible. Left puts the cell and its border at the top-left; right, down and page down put it at
// the bottom-right; up and page up move horizontally only when the cell is hidden that way.
void ROzozuZiVAror::ScrollToCell(int index, TIESeek kind) {
  const TImageRecord* r = Rec(index);
  if (r == nullptr) return;
  if (kind == iskFirst) {
    SetViewXY(0, 0);
    return;
  }
  const int cw = ClientWidth(), ch = ClientHeight();
  const bool hHidden = r->left < viewx_ || r->left + thumbw_ > viewx_ + cw;
  const bool vHidden = r->top < viewy_ || r->top + thumbh_ > viewy_ + ch;
  if (!hHidden && !vHidden) return;
  const int x1 = r->left - hborder_, y1 = r->top - vborder_;
  const int x2 = r->left + thumbw_ + hborder_ - cw, y2 = r->top + thumbh_ + vborder_ - ch;
  switch (kind) {
    case iskLeft: SetViewXY(x1, y1); break;
    case iskRight: SetViewXY(x2, y2); break;
    case iskUp:
    case iskPageUp: SetViewXY(hHidden ? x1 : viewx_, y1); break;
    default: SetViewXY(hHidden ? x2 : viewx_, y2); break;
  }
}

// True when any part of the thumbnail, borders excluded, overlaps the client area.
bool ROzozuZiVAror::CellVisible(const TImageRecord& r) {
  const int cw = ClientWidth(), ch = ClientHeight();
  return r.left - viewx_ < cw && r.left - viewx_ + thumbw_ > 0 && r.top - viewy_ < ch && r.top - viewy_ + thumbh_ > 0;
}
