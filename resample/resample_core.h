// The resize cores behind the public members, on planes.
#pragma once
#include <cstdint>
#include <functional>

#include "resample/resample.h"
#include "resample/resample_planes.h"

// Filtered two-pass resize with a kernel filter (rfTriangle..rfLinear). Answers false when
// nothing was written (a degenerate source, an invalid plane, or memory that cannot be had).
bool FilteredResize(const TSourcePlane& src, const TTargetPlane& dst, TResampleFilter filter, void* sender,
                    const TIEProgressEvent& progress);
// Fast linear resize; same answer.
bool FastLinearResize(const TSourcePlane& src, const TTargetPlane& dst, void* sender,
                      const TIEProgressEvent& progress);

// Box reduction of the inclusive rectangle of a 1-bit image to dw by dh grey values: row(y)
// answers image row y (top-down, most significant bit first); emit(y, grey) receives
// destination row y's dw grey bytes. The rectangle is already clipped to the image.
void ReduceBilevelRows(const std::function<const uint8_t*(int)>& row, int left, int top, int right, int bottom,
                       int dw, int dh, const std::function<void(int, const uint8_t*)>& emit);
