// The resize family keyed by TResampleFilter: filtered two-pass resampling, fast linear,
// nearest pixel, and the box reduction of 1-bit images to grey. Every member writes into a
// destination whose size the caller has already set.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "image/ie_progress.h"

class TBitmap;
class TIEBitmap;
class TIEMask;

enum TResampleFilter : uint8_t {
  rfNone,
  rfTriangle,
  rfHermite,
  rfBell,
  rfBSpline,
  rfLanczos3,
  rfMitchell,
  rfNearest,
  rfLinear,
  rfFastLinear
};


// Filtered resize (rfFastLinear goes to the fast-linear member). rfNone, or a source of
// 0 pixels or of fewer than 2 in both directions, leaves the destination untouched.
// source must be 24-bit; destination is made 24-bit.
void ResampleColor(TBitmap& source, TBitmap& destination, TResampleFilter filter, void* Sender = nullptr,
                   const TIEProgressEvent& OnProgress = {});
// The rectangle (sx, sy, sw, sh) of a 24-bit bitmap, resampled with a kernel filter into dw by
// dh pixels written at rows[y] + 3 * dx for y = 0 .. dh - 1: the result of ResampleColor on the
// rectangle copied out, without the copy. Answers false, writing nothing, for a rectangle not
// inside the bitmap, a filter without a kernel, or a source under 2 pixels both ways.
bool ResampleColorRect(const TBitmap& source, int sx, int sy, int sw, int sh, uint8_t* const* rows, int dx, int dw, int dh,
                       TResampleFilter filter);
// source must be ibf24RGB with storage; a destination in another format is reallocated as
// ibf24RGB at its own size.
void ResampleIEBitmap(TIEBitmap& source, TIEBitmap& destination, TResampleFilter filter, void* Sender = nullptr,
                      const TIEProgressEvent& OnProgress = {});
// 1-bit source (a set bit is 255) into a 24-bit grey destination.
void ResampleBilevel(TBitmap& source, TBitmap& destination, TResampleFilter filter);
// 8-bit masks only, source and destination.
void ResampleMask(TIEMask& source, TIEMask& destination, TResampleFilter filter);

void FastLinearColor(TBitmap& source, TBitmap& destination, void* Sender = nullptr,
                     const TIEProgressEvent& OnProgress = {});
void FastLinearIEBitmap(TIEBitmap& source, TIEBitmap& destination, void* Sender = nullptr,
                        const TIEProgressEvent& OnProgress = {});
void FastLinearBilevel(TBitmap& source, TBitmap& destination, void* Sender = nullptr,
                       const TIEProgressEvent& OnProgress = {});
void FastLinearMask(TIEMask& source, TIEMask& destination, void* Sender = nullptr,
                    const TIEProgressEvent& OnProgress = {});

// Nearest pixel, any format; a destination in another format is reallocated in the source's
// format at its own size (the palette is copied for ibf8Palette).
void ResizeNearest(TIEBitmap& source, TIEBitmap& destination);

// Box reduction of the inclusive rectangle (left, top, right, bottom) of a 1-bit image whose
// rows lie bottom-up in bits (rows padded to four bytes) into a new bottom-up 24-bit grey
// buffer of dw by dh pixels, rows padded to four bytes. Null for an empty rectangle, a
// non-positive destination size or a buffer that cannot be allocated.
std::unique_ptr<uint8_t[]> ReduceBilevelToGrey(const uint8_t* bits, int width, int height, int dw, int dh,
                                               int left, int top, int right, int bottom);

// Worker threads used by the resize members (1 = single-threaded; at most 2). Results do not
// depend on it. The default is the smaller of 2 and the hardware's thread count.
int ResampleThreadCount();
void SetResampleThreadCount(int count);
