// The public members: check the containers, prepare the destination, pick the core.
#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "image/ie_virtual_reduce.h"
#include "platform/bitmap.h"
#include "resample/resample.h"
#include "resample/resample_core.h"
#include "resample/resample_kernels.h"

namespace {

// The filtered members leave everything alone for a source with fewer than 2 pixels in both
// directions (a 1 by 1 source keeps the caller's destination), and for filters without a
// resize (rfNone, unknown values).
bool WorthResampling(int sw, int sh, TResampleFilter filter) {
  // A 1-pixel-wide or 1-pixel-high source is still resized; only 1 by 1 and empty sources are
  // skipped.
  if (sw <= 0 || sh <= 0 || (sw < 2 && sh < 2)) return false;
  // rfFastLinear has no kernel, but it is accepted here because each caller hands it to its
  // FastLinear member before the filtered path is reached.
  return HasResampleKernel(filter) || filter == rfFastLinear;
}

void Make24Bit(TBitmap& bmp) {
  // The destination keeps its own width and height; those are the size of the resize.
  if (bmp.PixelFormat() != pf24bit) bmp.SetPixelFormat(pf24bit);
}

void Make24Bit(TIEBitmap& bmp) {
  // An empty destination is not allocated, so TargetPlane then returns a plane without channels.
  if (bmp.PixelFormat() != ibf24RGB && bmp.Width() > 0 && bmp.Height() > 0)
    bmp.Allocate(bmp.Width(), bmp.Height(), ibf24RGB);
}

}  // namespace

void ResampleColor(TBitmap& source, TBitmap& destination, TResampleFilter filter, void* Sender,
                   const TIEProgressEvent& OnProgress) {
  // Only a 24-bit source is resized; any other format leaves the destination untouched.
  if (source.PixelFormat() != pf24bit || !WorthResampling(source.Width(), source.Height(), filter)) return;
  // The fast path returns before Make24Bit, because FastLinearColor prepares the destination
  // itself.
  if (filter == rfFastLinear) return FastLinearColor(source, destination, Sender, OnProgress);
  Make24Bit(destination);
  // grey false: three samples per pixel are computed straight into the destination rows.
  FilteredResize(SourcePlane(source), TargetPlane(destination, false), filter, Sender, OnProgress);
}

bool ResampleColorRect(const TBitmap& source, int sx, int sy, int sw, int sh, uint8_t* const* rows, int dx, int dw, int dh,
                       TResampleFilter filter) {
  // There is no WorthResampling check: a 1 by 1 rectangle is resized, and rfFastLinear is refused
  // because it has no kernel.
  if (source.PixelFormat() != pf24bit || !HasResampleKernel(filter) || rows == nullptr || dx < 0) return false;
  // The bound is written as sx > Width - sw rather than sx + sw > Width, so the sum cannot
  // overflow int.
  if (sx < 0 || sy < 0 || sw <= 0 || sh <= 0 || sx > source.Width() - sw || sy > source.Height() - sh) return false;
  TSourcePlane src;
  src.width = sw;
  src.height = sh;
  src.channels = 3;
  src.stable = true;
  // The source plane is the rectangle, offset by 3 bytes per pixel; the size_t keeps that product
  // out of int.
  src.row = [&source, sx, sy](int y) -> const uint8_t* { return source.ScanLine(sy + y) + 3 * size_t(sx); };
  TTargetPlane dst;
  dst.width = dw;
  dst.height = dh;
  dst.channels = 3;
  dst.stable = true;
  // The caller must supply dh row pointers, each with room for dx + dw pixels of 3 bytes.
  dst.row = [rows, dx](int y) { return rows[y] + 3 * size_t(dx); };
  // Its result is whatever FilteredResize reports; no progress is sent.
  return FilteredResize(src, dst, filter, nullptr, {});
}

void ResampleIEBitmap(TIEBitmap& source, TIEBitmap& destination, TResampleFilter filter, void* Sender,
                      const TIEProgressEvent& OnProgress) {
  // Storage is checked before the size, since a bitmap without storage has no rows to read.
  if (source.PixelFormat() != ibf24RGB || !source.HasStorage()) return;
  if (!WorthResampling(source.Width(), source.Height(), filter)) return;
  if (filter == rfFastLinear) return FastLinearIEBitmap(source, destination, Sender, OnProgress);
  Make24Bit(destination);
  FilteredResize(SourcePlane(source), TargetPlane(destination), filter, Sender, OnProgress);
}

void ResampleBilevel(TBitmap& source, TBitmap& destination, TResampleFilter filter) {
  if (source.PixelFormat() != pf1bit || !WorthResampling(source.Width(), source.Height(), filter)) return;
  if (filter == rfFastLinear) return FastLinearBilevel(source, destination);
  Make24Bit(destination);
  // The 1-bit source is expanded to 0 and 255 by its plane, one sample per pixel is computed, and
  // grey24 writes each sample as B = G = R.
  FilteredResize(SourcePlane(source), TargetPlane(destination, true), filter, nullptr, {});
}

void ResampleMask(TIEMask& source, TIEMask& destination, TResampleFilter filter) {
  if (source.BitCount() != 8 || !WorthResampling(source.Width(), source.Height(), filter)) return;
  if (filter == rfFastLinear) return FastLinearMask(source, destination);
  // The destination mask is not converted: a mask that is not 8-bit gives a plane without
  // channels.
  FilteredResize(SourcePlane(source), TargetPlane(destination), filter, nullptr, {});
}

void FastLinearColor(TBitmap& source, TBitmap& destination, void* Sender, const TIEProgressEvent& OnProgress) {
  // The public fast members repeat the format checks, since they may be called without going
  // through ResampleColor.
  if (source.PixelFormat() != pf24bit || source.Empty()) return;
  Make24Bit(destination);
  FastLinearResize(SourcePlane(source), TargetPlane(destination, false), Sender, OnProgress);
}

void FastLinearIEBitmap(TIEBitmap& source, TIEBitmap& destination, void* Sender, const TIEProgressEvent& OnProgress) {
  if (source.PixelFormat() != ibf24RGB || !source.HasStorage()) return;
  Make24Bit(destination);
  FastLinearResize(SourcePlane(source), TargetPlane(destination), Sender, OnProgress);
}

void FastLinearBilevel(TBitmap& source, TBitmap& destination, void* Sender, const TIEProgressEvent& OnProgress) {
  if (source.PixelFormat() != pf1bit || source.Empty()) return;
  Make24Bit(destination);
  const TTargetPlane dst = TargetPlane(destination, true);
  if (!dst.Valid()) return;
  const int sw = source.Width(), sh = source.Height();
  // Only when both directions shrink is the box reduction used; for example, 100 x 100 to 50 x 200
  // has a height ratio of 2, so it goes to the general path.
  if (double(dst.width) / sw >= 1.0 || double(dst.height) / sh >= 1.0) {
    FastLinearResize(SourcePlane(source), dst, Sender, OnProgress);
    return;
  }
  // Reducing in both directions: the box reduction to grey does the whole job.
  try {
    // The source rectangle is given by inclusive corners (0, 0) and (sw - 1, sh - 1); each grey
    // output row is spread into three equal bytes. An allocation failure is swallowed, so the
    // member reports nothing.
    IEReduceBilevelRows([&](int y) -> const uint8_t* { return source.ScanLine(y); }, 0, 0, sw - 1, sh - 1, dst.width,
                      dst.height, [&](int y, const uint8_t* grey) {
                        uint8_t* out = destination.ScanLine(y);
                        for (int x = 0; x < dst.width; ++x) out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = grey[x];
                      });
  } catch (const std::bad_alloc&) {
  }
}

void FastLinearMask(TIEMask& source, TIEMask& destination, void* Sender, const TIEProgressEvent& OnProgress) {
  // Format checks are left to the planes, which come back without channels for anything but an
  // 8-bit mask.
  FastLinearResize(SourcePlane(source), TargetPlane(destination), Sender, OnProgress);
}
