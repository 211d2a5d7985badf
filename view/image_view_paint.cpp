// VOviroZuZadi painting: the back buffer, the fast and the general renderer, the pixel grid
// and the delayed zoom filter.
#include <algorithm>
#include <cstring>

#include "image/ie_mask.h"
#include "platform/bitmap.h"
#include "view/image_view.h"
#include "view/view_render.h"

namespace {

TRect Intersect(const TRect& a, const TRect& b) {
  return TRect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
               std::min(a.Bottom, b.Bottom)};
}

// Copies the source rectangle of a 24-bit or 1-bit bitmap into a bitmap of its own.
void CopySourceRect(TBitmap& src, int sx, int sy, int sw, int sh, TBitmap& out) {
  out.SetPixelFormat(src.PixelFormat());
  out.SetSize(sw, sh);
  if (src.PixelFormat() == pf1bit) {
    out.SetPaletteEntries(0, 2, std::vector<TPaletteEntry>{src.PaletteEntry(0), src.PaletteEntry(1)}.data());
    for (int y = 0; y < sh; ++y) IECopyBits(src.ScanLine(sy + y), sx, out.ScanLine(y), 0, sw);
  } else {
    for (int y = 0; y < sh; ++y)
      std::memcpy(out.ScanLine(y), src.ScanLine(sy + y) + 3 * sx, static_cast<size_t>(sw) * 3);
  }
}

// Copies a bottom-up 24-bit buffer of w by h one to one with its top-left corner at (x, y).
void BlitBottomUp(const TIEPixelTarget& t, const uint8_t* bits, int w, int h, int x, int y) {
  const size_t rowLen = ((static_cast<size_t>(w) * 24 + 31) / 32) * 4;
  const TRect k = IEClipped(t, TRect{x, y, x + w, y + h});
  if (k.IsEmpty()) return;
  for (int row = k.Top; row < k.Bottom; ++row)
    std::memcpy(t.rows[row] + 3 * k.Left, bits + static_cast<size_t>(h - 1 - (row - y)) * rowLen + 3 * (k.Left - x),
                static_cast<size_t>(k.Width()) * 3);
}

}  // namespace

void VOviroZuZadi::Paint() {
  if (!HasParent()) return;
  const int cw = ClientWidth(), ch = ClientHeight();
  if (cw == 0 || ch == 0) return;
  if (lock_ == 0) {
    TRect r{0, 0, cw, ch};
    if (!wholewindow_) {
      const TRect clip = PaintClipRect();
      if (clip.Width() != 0 && clip.Height() != 0) r = clip;
    }
    RenderBuffer(r);
  }
  wholewindow_ = false;
  if (tickpaint_) return;  // the timer's outline redraw is not a paint
  Tick();
  if (OnPaint) OnPaint(this);
}

void VOviroZuZadi::RenderBuffer(const TRect& rect) {
  const int cw = ClientWidth(), ch = ClientHeight();
  if (cw <= 0 || ch <= 0) return;
  if (back_->Width() != cw || back_->Height() != ch) {
    back_->SetSize(cw, ch);
    backrows_ = IERowTable(*back_);
    stale_ = true;
  }
  if (stale_) {
    // The whole buffer: a stale buffer rendered only inside a paint rectangle would later be
    // copied out with old pixels around it.
    const TRect whole{0, 0, cw, ch};
    if (zoomfilter_ != rfNone || !HasParent()) {
      TIEPixelTarget t = IEPixelTarget(backrows_, *back_);
      RenderGeneral(t);
    } else {
      FastRender(*back_, backrows_.data(), whole);
    }
    stale_ = false;
  }
  const TRect k = Intersect(rect, TRect{0, 0, cw, ch});
  if (k.IsEmpty()) return;
  // Selection outlines go over a copy, so that moving them never makes the buffer stale.
  TBitmap& shown = SelectionOverlayNeeded() ? ComposeSelection() : *back_;
  Canvas().CopyRect(k, shown, k);
}

void VOviroZuZadi::FastRender(TBitmap& target, uint8_t* const* rows, const TRect& rect) {
  ComputeVisibleRects();
  const TIEPixelTarget t{rows, target.Width(), target.Height(), rect};
  const int L = g_.imageLeft, T = g_.imageTop, DW = g_.destW, DH = g_.destH;
  const bool blend = enablealpha_ && alpha_ != nullptr && !alpha_->AllMaximum();
  if (L > 0 || T > 0 || DW < t.width || DH < t.height || blend)
    DrawBackground(t, backgroundstyle_, chessboardsize_, chessboardbrush_, L, T, L + DW, T + DH, t.width, t.height,
                   Background());
  const int W = bitmap_->Width(), H = bitmap_->Height();
  if ((W == 1 && H == 1) || W == 0 || H == 0) return;
  if (alpha_ != nullptr && (alpha_->Width() != W || alpha_->Height() != H)) return;
  TIENearestJob job{L, T, DW, DH, g_.srcX, g_.srcY, g_.srcW, g_.srcH};
  job.rowReuse = backgroundstyle_ == iebsSolid;
  job.alpha = blend ? alpha_.get() : nullptr;
  IERenderNearest(t, *bitmap_, job);
  DrawFilledSelection(t);
  if (showpixelgrid_ && g_.zoom >= 400) DrawPixelGrid(t);
}

void VOviroZuZadi::PaintTo(TCanvas& canvas) {
  const int cw = ClientWidth(), ch = ClientHeight();
  if (cw <= 0 || ch <= 0) return;
  TBitmap picture;
  picture.SetPixelFormat(pf24bit);
  picture.SetSize(cw, ch);
  std::vector<uint8_t*> rows = IERowTable(picture);
  RenderGeneral(IEPixelTarget(rows, picture));
  canvas.Draw(0, 0, picture);
}

void VOviroZuZadi::RenderGeneral(const TIEPixelTarget& target) {
  const int cw = target.width, ch = target.height;
  const int W = bitmap_->Width(), H = bitmap_->Height();
  if (W == 0 || H == 0) {
    DrawBackground(target, backgroundstyle_, chessboardsize_, chessboardbrush_, 0, 0, 0, 0, cw, ch, Background());
    return;
  }
  ComputeVisibleRects();
  const int L = g_.imageLeft, T = g_.imageTop, DW = g_.destW, DH = g_.destH;
  if (center_ || DW < cw || DH < ch) {
    // The background around the image only: four bands outside the excluded rectangle.
    const TRect image = center_ ? TRect{L, T, L + DW, T + DH} : TRect{0, 0, DW, DH};
    const TRect bands[4] = {TRect{0, 0, cw, image.Top}, TRect{0, image.Bottom, cw, ch},
                            TRect{0, image.Top, image.Left, image.Bottom},
                            TRect{image.Right, image.Top, cw, image.Bottom}};
    for (const TRect& b : bands) {
      TIEPixelTarget band = target;
      band.clip = Intersect(target.clip, b);
      if (band.clip.IsEmpty()) continue;
      DrawBackground(band, backgroundstyle_, chessboardsize_, chessboardbrush_, image.Left, image.Top, image.Right,
                     image.Bottom, cw, ch, Background());
    }
  }
  // Transparent pixels show the background drawn under the whole picture.
  const bool blend = enablealpha_ && alpha_ != nullptr && !alpha_->AllMaximum() && alpha_->Width() == W &&
                     alpha_->Height() == H && alpha_->BitCount() == 8;
  if (blend) {
    TIEPixelTarget under = target;
    under.clip = Intersect(target.clip, TRect{L, T, L + DW, T + DH});
    if (!under.clip.IsEmpty())
      DrawBackground(under, backgroundstyle_, chessboardsize_, chessboardbrush_, L, T, L + DW, T + DH, cw, ch,
                     Background());
  }
  const bool plain = zoomfilter_ == rfNone || delay_ >= 1 || g_.zoom == 100 || W <= 1 || H <= 1 || g_.srcW <= 3 ||
                     g_.srcH <= 3;
  if (plain) {
    // Without alpha a repeated source row gives the same target row whatever lies below.
    TIENearestJob job{L, T, DW, DH, g_.srcX, g_.srcY, g_.srcW, g_.srcH};
    job.rowReuse = !blend;
    job.alpha = blend ? alpha_.get() : nullptr;
    IERenderNearest(target, *bitmap_, job);
  } else {
    RenderFiltered(target, blend);
  }
  DrawFilledSelection(target);
  if (showpixelgrid_ && g_.zoom >= 400) DrawPixelGrid(target);
}

void VOviroZuZadi::RenderFiltered(const TIEPixelTarget& target, bool blend) {
  const int L = g_.imageLeft, T = g_.imageTop, DW = g_.destW, DH = g_.destH;
  const int W = bitmap_->Width(), H = bitmap_->Height();
  // The visible source rectangle, kept inside the bitmap.
  const int sx = std::clamp(g_.srcX, 0, W - 1), sy = std::clamp(g_.srcY, 0, H - 1);
  const int sw = std::min(g_.srcW, W - sx), sh = std::min(g_.srcH, H - sy);
  if (DW <= 0 || DH <= 0 || sw <= 0 || sh <= 0) return;
  const bool mono = bitmap_->PixelFormat() == pf1bit;
  // A colour picture resamples straight into the target when its rectangle lies inside the clip.
  const TRect dest{L, T, L + DW, T + DH};
  if (!mono && !blend && IEClipped(target, dest) == dest &&
      ResampleColorRect(*bitmap_, sx, sy, sw, sh, target.rows + T, L, DW, DH, zoomfilter_))
    return;
  if (g_.zoom > 100 || !mono || blend) {
    TBitmap part;
    TBitmap* src = bitmap_.get();
    if (sx != 0 || sy != 0 || sw != W || sh != H) {
      CopySourceRect(*bitmap_, sx, sy, sw, sh, part);
      src = &part;
    }
    TBitmap out;
    out.SetPixelFormat(pf24bit);
    out.SetSize(DW, DH);
    if (mono)
      ResampleBilevel(*src, out, zoomfilter_);
    else
      ResampleColor(*src, out, zoomfilter_);
    if (!blend) {
      IEBlit24(target, out, L, T);
      return;
    }
    // The opacity goes through the same filter, as grey, so edges blend as smoothly as colour.
    TBitmap opacity, opacityOut;
    opacity.SetPixelFormat(pf24bit);
    opacity.SetSize(sw, sh);
    for (int y = 0; y < sh; ++y) {
      const uint8_t* a = alpha_->ScanLine(sy + y) + sx;
      uint8_t* d = opacity.ScanLine(y);
      for (int x = 0; x < sw; ++x) d[3 * x] = d[3 * x + 1] = d[3 * x + 2] = a[x];
    }
    opacityOut.SetPixelFormat(pf24bit);
    opacityOut.SetSize(DW, DH);
    ResampleColor(opacity, opacityOut, zoomfilter_);
    IEBlendBlit24(target, out, opacityOut, L, T);
    return;
  }
  // A 1-bit picture below 100 percent: box reduction to grey of the bottom-up rows.
  const size_t rowLen = ((static_cast<size_t>(sw) + 31) / 32) * 4;
  std::vector<uint8_t> bits(rowLen * static_cast<size_t>(sh), 0);
  for (int y = 0; y < sh; ++y)
    IECopyBits(bitmap_->ScanLine(sy + y), sx, bits.data() + static_cast<size_t>(sh - 1 - y) * rowLen, 0, sw);
  const std::unique_ptr<uint8_t[]> grey = ReduceBilevelToGrey(bits.data(), sw, sh, DW, DH, 0, 0, sw - 1, sh - 1);
  if (grey) BlitBottomUp(target, grey.get(), DW, DH, L, T);
}

void VOviroZuZadi::DrawPixelGrid(const TIEPixelTarget& target) {
  const int x1 = BitmapToClientX(g_.srcX), x2 = BitmapToClientX(g_.srcX + g_.srcW);
  const int y1 = BitmapToClientY(g_.srcY), y2 = BitmapToClientY(g_.srcY + g_.srcH);
  for (int r = g_.srcY; r <= g_.srcY + g_.srcH; ++r) IEInvertHLine(target, x1, x2, BitmapToClientY(r));
  for (int c = g_.srcX; c <= g_.srcX + g_.srcW; ++c) IEInvertVLine(target, BitmapToClientX(c), y1, y2);
}

void VOviroZuZadi::PaletteChanged() {
  stale_ = true;
  Invalidate();
}

void VOviroZuZadi::Tick() {
  timer_.SetEnabled(delay_ > 0 || suppress_ > 0 || SelectionAnimating() || autoscroll_);
  if (delay_ > 0) {
    --delay_;
    if (delay_ == 0) Update();  // the next paint uses the filter
  }
  if (suppress_ > 0) --suppress_;
}
