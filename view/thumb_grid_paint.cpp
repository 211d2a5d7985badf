// ROzozuZiVAror painting: the visible cells, their pictures, captions and frames, over the
// wallpaper or the background, through a back buffer.
#include <algorithm>
#include <cstring>
#include <vector>

#include "image/ie_virtual_dib_list.h"
#include "platform/bitmap.h"
#include "resample/resample.h"
#include "view/thumb_grid_record.h"
#include "view/view_pixels.h"

namespace {

// Bytes in one DIB row, padded to a multiple of 4; for example w = 5 at 24 bits gives (120 + 31) /
// 32 * 4 = 16.
size_t DibRowLen(int w, int bits) { return ((static_cast<size_t>(w) * bits + 31) / 32) * 4; }

// Nearest-pixel stretch of a bottom-up 1-bit or 24-bit DIB into a bottom-up 24-bit buffer of
// dw x dh: destination pixel d takes source pixel Trunc((2d + 1) * source / (2 * dest)).
std::vector<uint8_t> StretchDib(const uint8_t* bits, int sw, int sh, int bitcount, int dw, int dh) {
  const size_t srow = DibRowLen(sw, bitcount), drow = DibRowLen(dw, 24);
  std::vector<uint8_t> out(drow * static_cast<size_t>(dh));
  std::vector<int> xs(static_cast<size_t>(dw));
  for (int x = 0; x < dw; ++x)
    xs[static_cast<size_t>(x)] = std::min(sw - 1, static_cast<int>((2LL * x + 1) * sw / (2LL * dw)));
  for (int y = 0; y < dh; ++y) {
    // Rows counted from the top of the picture; the buffers are bottom-up.
    const int sy = std::min(sh - 1, static_cast<int>((2LL * y + 1) * sh / (2LL * dh)));
    const uint8_t* s = bits + static_cast<size_t>(sh - 1 - sy) * srow;
    uint8_t* d = out.data() + static_cast<size_t>(dh - 1 - y) * drow;
    if (bitcount == 1) {
      for (int x = 0; x < dw; ++x) {
        const int sx = xs[static_cast<size_t>(x)];
        // Bits are read most significant first; a set bit becomes white (255) in all three
        // channels and a clear bit black.
        const uint8_t v = (s[sx >> 3] & (0x80 >> (sx & 7))) != 0 ? 255 : 0;
        d[3 * x] = d[3 * x + 1] = d[3 * x + 2] = v;
      }
    } else {
      for (int x = 0; x < dw; ++x) std::memcpy(d + 3 * x, s + 3 * xs[static_cast<size_t>(x)], 3);
    }
  }
  return out;
}

// Copies a bottom-up 24-bit DIB of w x h one to one with its top-left corner at (x, y).
void BlitDib24(const TIEPixelTarget& t, const uint8_t* bits, int w, int h, int x, int y) {
  const size_t rowLen = DibRowLen(w, 24);
  // Only the part inside the target is copied. Target row `row` is picture row row - y from the
  // top, stored at h - 1 - (row - y) in the bottom-up buffer, and a clipped left edge skips k.Left
  // - x source pixels.
  const TRect k = IEClipped(t, TRect{x, y, x + w, y + h});
  if (k.IsEmpty()) return;
  for (int row = k.Top; row < k.Bottom; ++row)
    std::memcpy(t.rows[row] + 3 * k.Left, bits + static_cast<size_t>(h - 1 - (row - y)) * rowLen + 3 * (k.Left - x),
                static_cast<size_t>(k.Width()) * 3);
}

// Draws one-pixel lines along the inside of r.
void FrameSolid(const TIEPixelTarget& t, const TRect& r, TIEBGR c) {
  IEFillSolid(t, TRect{r.Left, r.Top, r.Right, r.Top + 1}, c);
  IEFillSolid(t, TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom}, c);
  IEFillSolid(t, TRect{r.Left, r.Top, r.Left + 1, r.Bottom}, c);
  IEFillSolid(t, TRect{r.Right - 1, r.Top, r.Right, r.Bottom}, c);
}

// A one-pixel three-dimensional edge: top and left in one colour, bottom and right in the other.
void Frame3D(const TIEPixelTarget& t, const TRect& r, TIEBGR topLeft, TIEBGR bottomRight) {
  IEFillSolid(t, TRect{r.Left, r.Top, r.Right, r.Top + 1}, topLeft);
  IEFillSolid(t, TRect{r.Left, r.Top, r.Left + 1, r.Bottom}, topLeft);
  IEFillSolid(t, TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom}, bottomRight);
  IEFillSolid(t, TRect{r.Right - 1, r.Top, r.Right, r.Bottom}, bottomRight);
}

constexpr TIEBGR kWhite{255, 255, 255};
constexpr TIEBGR kGrey{128, 128, 128};

}  // namespace

void ROzozuZiVAror::Paint() {
  // Nothing is drawn without a parent or while the grid is locked. The back buffer is resized only
  // when the client size changed, and the finished frame reaches the screen in one copy.
  if (ParentWidget() == nullptr || lock_ > 0) return;
  const int cw = ClientWidth(), ch = ClientHeight();
  if (cw <= 0 || ch <= 0) return;
  if (back_->Width() != cw || back_->Height() != ch) back_->SetSize(cw, ch);
  Render(*back_);
  const TRect all{0, 0, cw, ch};
  Canvas().CopyRect(all, *back_, all);
}

void ROzozuZiVAror::RenderTo(TBitmap& target) {
  target.SetPixelFormat(pf24bit);
  // Each side is at least 1, so a grid with no client area still renders into a valid bitmap.
  target.SetSize(std::max(1, ClientWidth()), std::max(1, ClientHeight()));
  Render(target);
}

void ROzozuZiVAror::PaintTo(TCanvas& canvas) {
  if (lock_ > 0) return;
  TBitmap picture;
  RenderTo(picture);
  canvas.Draw(0, 0, picture);
}

void ROzozuZiVAror::DrawWallpaper(TBitmap& target) {
  std::vector<uint8_t*> rows = IERowTable(target);
  // The background fill comes first, so areas the wallpaper leaves bare (normal style, or no
  // wallpaper) show the background colour.
  IEFillSolid(IEPixelTarget(rows, target), TRect{0, 0, target.Width(), target.Height()}, IEColorToBGR(Background()));
  if (wallpaper_->Empty()) return;
  TCanvas& cv = target.Canvas();
  const int w = wallpaper_->Width(), h = wallpaper_->Height();
  switch (wallpaperstyle_) {
    case iewoNormal: cv.Draw(0, 0, *wallpaper_); break;
    case iewoStretch: cv.StretchDraw(TRect{0, 0, target.Width(), target.Height()}, *wallpaper_); break;
    case iewoTile:
      // Tiles start at the top-left corner and step by the wallpaper's own size until the target
      // is covered.
      for (int y = 0; y < target.Height(); y += h)
        for (int x = 0; x < target.Width(); x += w) cv.Draw(x, y, *wallpaper_);
      break;
  }
}

void ROzozuZiVAror::Render(TBitmap& target) {
  DrawWallpaper(target);
  // While playing, or in single mode, only one cell is drawn: the play frame, or the selected
  // image (index 0 when nothing is selected).
  const bool single = playing_ || displaymode_ == mdSingle;
  // Deleting an image changes the indices and the count, so the pass starts again from the
  // recomputed range until a pass deletes nothing.
  for (bool restart = true; restart;) {
    restart = false;
    const int count = ImageCount();
    int first = 0, last = count - 1;
    if (single) {
      first = last = playing_ ? playframe_ : std::max(0, selected_);
      // With no images, or a frame past the end, nothing is drawn.
      if (first >= count) break;
    }
    int drawn = 0;
    for (int i = first; i <= last; ++i) {
      TImageRecord* r = Rec(i);
      if (!CellVisible(*r)) continue;
      // Queued loads return true here, so only a load that really failed removes the image, and
      // only when removecorrupted_ is set.
      if (!EnsurePicture(i, true) && removecorrupted_) {
        DeleteImage(i);
        restart = true;
        break;
      }
      // No lock here: loaded pictures reach the store on this thread only (Harvest), and the
      // draw events may well ask the grid about its loading.
      DrawCell(target, i, IsSelected(i) && visibleselection_ && displaymode_ == mdGrid && !playing_);
      ++drawn;
      // Per-cell progress is reported only for a range of more than one index; with count 4, cell
      // 2 reports 50.
      if (OnDrawProgress && last > first) OnDrawProgress(this, static_cast<int>(100.0 * i / count), i);
    }
    // The final 100 is sent once per render, only when at least one cell was drawn and no restart
    // is pending.
    if (!restart && OnDrawProgress && drawn > 0) OnDrawProgress(this, 100, last);
  }
}

void ROzozuZiVAror::DrawCell(TBitmap& target, int index, bool selected) {
  TImageRecord& r = *Rec(index);
  // The cell's origin in client coordinates: its layout position minus the scroll offset.
  const int x0 = r.left - viewx_, y0 = r.top - viewy_;
  TCanvas& cv = target.Canvas();
  if (OnBeforeImageDraw) OnBeforeImageDraw(this, index, x0, y0, cv);
  std::vector<uint8_t*> rows = IERowTable(target);
  const TIEPixelTarget t = IEPixelTarget(rows, target);

  int bottomH = 0;
  if (!r.bottomtext->Caption.empty()) {
    cv.Font() = r.bottomtext->Font;
    bottomH = cv.TextHeight(r.bottomtext->Caption);
  }
  // Height left for the picture; for example thumbh_ 100, gaps 4 and 2 and a 14-pixel bottom
  // caption leave 80. The result is at least 1.
  const int areaH = std::max(1, thumbh_ - bottomgap_ - uppergap_ - bottomH);
  const bool acd = selected && selectionstyle_ == iessACD;
  // ACD selection takes the highlight colour first, then the record's own background if
  // drawimagebackground_ is set, else the grid's thumbnail background.
  const TColor cellColor = acd ? clHighlight : drawimagebackground_ ? r.background : thumbsbackground_;
  const TIEBGR cell = IEColorToBGR(cellColor);
  const TRect cellRect{x0, y0, x0 + thumbw_, y0 + thumbh_};

  TRect pic{};
  const int pw = r.picture != nullptr ? r.picture->Width : 0, ph = r.picture != nullptr ? r.picture->Height : 0;
  const uint8_t* bits = r.picture != nullptr ? store_->ImageBits(r.picture) : nullptr;
  if (bits != nullptr && pw > 0 && ph > 0) {
    int w = pw, h = ph;
    // Pictures are shrunk when they do not fit the picture area, and enlarged only when fitall_ is
    // set; otherwise they keep their size and are centred.
    if (fitall_ || pw > thumbw_ || ph > areaH) IEThumbFit(pw, ph, thumbw_, areaH, w, h);
    const int px = x0 + (thumbw_ - w) / 2, py = y0 + (areaH - h) / 2 + uppergap_;
    pic = TRect{px, py, px + w, py + h};
    // A kept copy of another size (for example after the cell size changed) is dropped and rebuilt
    // below.
    if (r.resized != nullptr && (r.resized->Width != w || r.resized->Height != h)) {
      copies_->DeleteImage(r.resized);
      r.resized = nullptr;
    }
    const uint8_t* copy = r.resized != nullptr ? copies_->ImageBits(r.resized) : nullptr;
    if (copy != nullptr) {
      BlitDib24(t, copy, w, h, px, py);
    } else {
      const int bc = store_->ImageBitCount(r.picture);
      std::vector<uint8_t> scaled;
      if (bc == 1 && (w < pw || h < ph)) {
        // Shrinking a bilevel picture by sampling would lose thin lines: reduce to grey.
        std::unique_ptr<uint8_t[]> grey = ReduceBilevelToGrey(bits, pw, ph, w, h, 0, 0, pw - 1, ph - 1);
        // The grey result is copied as a 24-bit buffer of w x h, the same layout StretchDib
        // returns.
        if (grey) scaled.assign(grey.get(), grey.get() + DibRowLen(w, 24) * static_cast<size_t>(h));
      } else {
        scaled = StretchDib(bits, pw, ph, bc, w, h);
      }
      if (!scaled.empty()) {
        BlitDib24(t, scaled.data(), w, h, px, py);
        // With keepcopies_ the scaled pixels are stored, so later paints blit them without scaling
        // again.
        if (keepcopies_) {
          r.resized = copies_->AddImage(w, h, 24);
          if (uint8_t* dst = r.resized != nullptr ? copies_->ImageBits(r.resized) : nullptr)
            std::memcpy(dst, scaled.data(), scaled.size());
        }
      }
    }
    // The four strips around the picture.
    IEFillSolid(t, TRect{x0, y0, x0 + thumbw_, py}, cell);
    IEFillSolid(t, TRect{x0, pic.Bottom, x0 + thumbw_, y0 + thumbh_}, cell);
    IEFillSolid(t, TRect{x0, py, px, pic.Bottom}, cell);
    IEFillSolid(t, TRect{pic.Right, py, x0 + thumbw_, pic.Bottom}, cell);
  } else {
    IEFillSolid(t, cellRect, cell);
  }

  // Captions.
  auto textOut = [&](const TIEMText& m, int x, int y, TColor bg) {
    cv.Font() = m.Font;
    if (acd) cv.Font().Color = clHighlightText;
    cv.Brush().Color = acd ? clHighlight : bg;
    cv.Brush().Style = bsSolid;
    cv.TextOut(x, y, m.Caption);
  };
  if (!r.toptext->Caption.empty()) {
    // The font is set before measuring, so the centring uses this caption's own text width.
    cv.Font() = r.toptext->Font;
    textOut(*r.toptext, x0 + (thumbw_ - cv.TextWidth(r.toptext->Caption)) / 2, y0, r.toptext->Background);
  }
  if (!r.bottomtext->Caption.empty()) {
    cv.Font() = r.bottomtext->Font;
    // The bottom caption sits just above the bottom gap, in the space removed from areaH.
    textOut(*r.bottomtext, x0 + (thumbw_ - cv.TextWidth(r.bottomtext->Caption)) / 2,
            y0 + thumbh_ - bottomgap_ - bottomH, r.bottomtext->Background);
  }
  int infoBand = 0;
  TRect band{};
  if (!r.infotext->Caption.empty()) {
    cv.Font() = r.infotext->Font;
    const int th = cv.TextHeight(r.infotext->Caption);
    // The info band runs along the cell's bottom edge, one pixel taller than its text. infoBand
    // (text height + 3) shortens the outer ACD frame so that frame ends above the band.
    band = TRect{x0, y0 + thumbh_ - th - 1, x0 + thumbw_, y0 + thumbh_};
    IEFillSolid(t, band, IEColorToBGR(r.infotext->Background));
    textOut(*r.infotext, x0 + (thumbw_ - cv.TextWidth(r.infotext->Caption)) / 2, band.Top, r.infotext->Background);
    infoBand = th + 3;
  }

  if (style_ == iemsACD) {
    // The picture gets a raised edge one pixel outside it. The cell gets a sunken edge only when
    // gaps or a bottom caption leave room around the picture.
    if (!pic.IsEmpty()) Frame3D(t, TRect{pic.Left - 1, pic.Top - 1, pic.Right + 1, pic.Bottom + 1}, kWhite, kGrey);
    if (bottomgap_ > 0 || uppergap_ > 0 || bottomH > 0)
      Frame3D(t, TRect{x0, y0, x0 + thumbw_, y0 + thumbh_ - infoBand}, kGrey, kWhite);
    if (infoBand > 0) Frame3D(t, band, kWhite, kGrey);
  }

  // The draw event runs after the cell is complete, but before the selection and border rings.
  if (OnImageDraw) OnImageDraw(this, index, x0, y0, cv);

  // Rings are drawn outward from one pixel outside the cell; border rings follow the selection
  // rings. With a focused selection width of 2 and a border width of 1, the selection takes
  // offsets 1 and 2 and the border offset 3.
  int out = 1;
  if (selected && selectionstyle_ == iessAround) {
    const int n = Focused() ? selectionwidth_ : 1;
    const TIEBGR c = IEColorToBGR(selectioncolor_);
    for (int i = 0; i < n; ++i, ++out)
      FrameSolid(t, TRect{x0 - out, y0 - out, x0 + thumbw_ + out, y0 + thumbh_ + out}, c);
  }
  const TIEBGR bc = IEColorToBGR(thumbsbordercolor_);
  for (int i = 0; i < thumbsborderwidth_; ++i, ++out)
    FrameSolid(t, TRect{x0 - out, y0 - out, x0 + thumbw_ + out, y0 + thumbh_ + out}, bc);
}
