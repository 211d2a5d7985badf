// Pixel-aspect correction: stretches the picture so that its pixels become square.
#include <cmath>
#include <cstring>
#include <memory>

#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/image_io.h"
#include "resample/resample.h"
#include "viewbase/ie_view.h"

namespace {

// Nearest-pixel stretch of any format: target (x, y) takes source (trunc(x * sw / tw), trunc(y * sh / th)).
void StretchNearest(TIEBitmap& src, TIEBitmap& dst) {
  // Source columns are computed once per target column: with sw = 4 and tw = 6, rx is 0.667 and xs
  // becomes 0, 0, 1, 2, 2, 3.
  const int sw = src.Width(), sh = src.Height(), tw = dst.Width(), th = dst.Height();
  const double rx = static_cast<double>(sw) / tw, ry = static_cast<double>(sh) / th;
  std::vector<int> xs(static_cast<size_t>(tw));
  for (int x = 0; x < tw; ++x) xs[x] = static_cast<int>(std::trunc(x * rx));
  std::vector<uint8_t> row(static_cast<size_t>(src.RowLen()));
  const int bits = src.BitCount();
  // -1 matches no row, so the first target row always copies its source row; later rows reuse that
  // copy while sy stays the same.
  int cached = -1;
  for (int y = 0; y < th; ++y) {
    const int sy = static_cast<int>(std::trunc(y * ry));
    if (sy != cached) {
      std::memcpy(row.data(), src.ScanLine(sy), row.size());  // one mapped view at a time
      cached = sy;
    }
    uint8_t* d = dst.ScanLine(y);
    const uint8_t* s = row.data();
    switch (bits) {
      case 1:
        // Target bits are only ever ORed in, so the row must start cleared; within each byte bits
        // are taken most significant first.
        std::memset(d, 0, static_cast<size_t>(dst.RowLen()));
        for (int x = 0; x < tw; ++x)
          if (s[xs[x] >> 3] & (0x80 >> (xs[x] & 7))) d[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        break;
      case 8:
        for (int x = 0; x < tw; ++x) d[x] = s[xs[x]];
        break;
      case 16:
        for (int x = 0; x < tw; ++x) std::memcpy(d + 2 * x, s + 2 * xs[x], 2);
        break;
      default:
        for (int x = 0; x < tw; ++x) std::memcpy(d + 3 * x, s + 3 * xs[x], 3);
        break;
    }
  }
}

}  // namespace

void ZIzaraRuDO::AdjustDPI() {
  TIOParamsVals& p = *params_;
  if (p.DpiX == p.DpiY || p.DpiX <= 0 || p.DpiY <= 0 || iebitmap_ == nullptr) return;
  // Both resolutions come from the file: a lying pair must not ask for a gigantic stretch.
  constexpr double kMaxStretch = 16.0;
  const double ratio = static_cast<double>(p.DpiX) / p.DpiY;
  if (ratio > kMaxStretch || ratio < 1.0 / kMaxStretch) return;
  int nw = p.Width, nh = p.Height;
  // The side with the lower resolution grows to match the other: 200 x 100 at DpiX 300, DpiY 150
  // takes this branch, nh = trunc(100 / 150 * 300) = 200, and DpiY becomes 300.
  if (p.Height < p.Width) {
    nh = static_cast<int>(std::trunc(static_cast<double>(p.Height) / p.DpiY * p.DpiX));
    p.DpiY = p.DpiX;
  } else {
    nw = static_cast<int>(std::trunc(static_cast<double>(p.Width) / p.DpiX * p.DpiY));
    p.DpiX = p.DpiY;
  }
  // The parameters take the new size even when the bitmap has no storage and no pixels are
  // stretched.
  p.Width = nw;
  p.Height = nh;
  if (!iebitmap_->HasStorage() || nw <= 0 || nh <= 0) return;

  TIEBitmap result;
  result.SetStorage(ibsMemory);
  if (filtered_adjust_dpi_) {
    // The filtered path converts the source itself to 24-bit RGB before resampling; the other path
    // keeps the source's format.
    if (iebitmap_->PixelFormat() != ibf24RGB) iebitmap_->SetPixelFormat(ibf24RGB);
    result.Allocate(nw, nh, ibf24RGB);
    if (!result.HasStorage()) return;
    ResampleIEBitmap(*iebitmap_, result, rfFastLinear);
  } else {
    result.Allocate(nw, nh, iebitmap_->PixelFormat());
    if (!result.HasStorage()) return;
    if (iebitmap_->Palette() != nullptr && result.Palette() != nullptr)
      std::memcpy(result.Palette(), iebitmap_->Palette(), 256 * sizeof(TIERGB));
    StretchNearest(*iebitmap_, result);
  }
  std::unique_ptr<TIEBitmap> old_alpha;
  // The alpha plane of a bitmap that is not the component's own is copied aside before Assign, so
  // it can be stretched to the new size afterwards.
  if (!owns_bitmap_ && iebitmap_->HasAlphaChannel()) {
    old_alpha = std::make_unique<TIEBitmap>();
    old_alpha->Assign(iebitmap_->AlphaChannel());
  }
  iebitmap_->Assign(&result);

  if (old_alpha) {
    TIEBitmap* a = iebitmap_->AlphaChannel();
    a->Allocate(nw, nh, ibf8Gray);
    if (a->HasStorage()) StretchNearest(*old_alpha, *a);
  } else if (view_ != nullptr && view_->HasAlphaChannel()) {
    TIEMask* m = view_->AlphaChannel();
    // A fully opaque mask is just reallocated and filled, with no resampling.
    if (m->AllMaximum()) {
      m->AllocateBits(nw, nh, 8);
      m->Fill(255);
    } else {
      auto resized = std::make_unique<TIEMask>();
      resized->AllocateBits(nw, nh, 8);
      ResampleMask(*m, *resized, rfFastLinear);
      // The view takes the released mask, and the slot borrows it again so it does not keep
      // pointing at the mask the view replaced.
      view_->SetAlphaChannel(resized.release());
      alpha_.Borrow(view_->AlphaChannel());
    }
  }
}
