// VOviroZuZadi: turning and flipping the shown picture and its alpha channel.
#include <vector>

#include "image/ie_mask.h"
#include "image/ie_orientation.h"
#include "platform/bitmap.h"
#include "view/image_view.h"

namespace {

template <class Plane>
std::vector<const uint8_t*> SourceRows(const Plane& p, int h) {
  std::vector<const uint8_t*> rows(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) rows[static_cast<size_t>(y)] = p.ScanLine(y);
  return rows;
}

template <class Plane>
std::vector<uint8_t*> TargetRows(Plane& p, int h) {
  std::vector<uint8_t*> rows(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) rows[static_cast<size_t>(y)] = p.ScanLine(y);
  return rows;
}

}  // namespace

bool VOviroZuZadi::Orient(int orientation) {
  // Only orientations 2 through 8 on a non-empty picture do anything. Out-of-range values report
  // success without change.
  if (orientation < 2 || orientation > 8 || IsEmpty()) return true;
  const int w = bitmap_->Width(), h = bitmap_->Height();
  const bool swap = IEOrientationSwapsAxes(orientation);
  const int dw = swap ? h : w, dh = swap ? w : h;

  auto turned = std::make_unique<TBitmap>();
  turned->SetPixelFormat(bitmap_->PixelFormat());
  // The palette is copied before sizing so that an indexed picture keeps its colours.
  if (bitmap_->PaletteCount() > 0) {
    std::vector<TPaletteEntry> pal(static_cast<size_t>(bitmap_->PaletteCount()));
    bitmap_->GetPaletteEntries(0, bitmap_->PaletteCount(), pal.data());
    turned->SetPaletteEntries(0, static_cast<int>(pal.size()), pal.data());
  }
  turned->SetSize(dw, dh);
  // A failed allocation returns false and leaves the shown picture untouched.
  if (turned->Empty()) return false;
  IEOrientRows(orientation, bitmap_->BitsPerPixel(), w, h, SourceRows(*bitmap_, h).data(),
               TargetRows(*turned, dh).data());

  std::unique_ptr<TIEMask> mask;
  // Alpha is turned only when its size matches the bitmap. Otherwise a null mask goes to
  // SwapPicture.
  if (alpha_ && alpha_->HasBits() && alpha_->Width() == w && alpha_->Height() == h) {
    mask = std::make_unique<TIEMask>();
    mask->AllocateBits(dw, dh, alpha_->BitCount());
    if (!mask->HasBits()) return false;
    IEOrientRows(orientation, alpha_->BitCount(), w, h, SourceRows(*alpha_, h).data(), TargetRows(*mask, dh).data());
    // Rearranging pixels keeps their values, so the all-maximum flag carries over.
    mask->SetAllMaximum(alpha_->AllMaximum());
  }
  // Swapped axes also swap the horizontal and vertical resolution.
  if (swap) SetDpi(DpiY(), DpiX());
  SwapPicture(turned, mask);
  return true;
}
