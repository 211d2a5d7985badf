// The box reduction of 1-bit images to grey, shared by the resize family and the tiled
// store's drawing (which cannot depend on the resize library).
#pragma once
#include <cstdint>
#include <functional>

// Reduces the inclusive rectangle of a 1-bit image to dw by dh grey values: row(y) answers
// image row y (most significant bit first); emit(y, grey) receives destination row y's dw grey
// bytes. The rectangle must lie inside the image. Rows of destination row y run from
// max(0, Trunc(o y - o / 2)) to max(0, Trunc(o y + Trunc(o) / 2)) with o = sh / dh, columns from
// max(0, Trunc(m x - m / 2)) to max(0, Trunc(m x + m / 2)) with m = sw / dw, each capped at
// the rectangle's last; grey = 255 x set div pixels.
void IEReduceBilevelRows(const std::function<const uint8_t*(int)>& row, int left, int top, int right, int bottom,
                         int dw, int dh, const std::function<void(int, const uint8_t*)>& emit);
