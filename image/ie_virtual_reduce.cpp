// Box reduction of 1-bit pixels to grey: each destination pixel is the share of set pixels in
// its box of source pixels.
#include "image/ie_virtual_reduce.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

struct TBox {
  int first, last;
};

// Source rows (relative to the rectangle) of each destination row.
std::vector<TBox> RowBoxes(int sh, int dh) {
  std::vector<TBox> boxes(static_cast<size_t>(dh));
  const double o = static_cast<double>(sh) / dh;
  const double half = static_cast<double>(static_cast<int64_t>(o)) / 2.0;
  for (int y = 0; y < dh; ++y) {
    const int64_t a = std::max<int64_t>(0, static_cast<int64_t>(o * y - o / 2.0));
    const int64_t b = std::max<int64_t>(0, static_cast<int64_t>(o * y + half));
    boxes[y] = {static_cast<int>(std::min<int64_t>(a, sh - 1)), static_cast<int>(std::min<int64_t>(b, sh - 1))};
  }
  return boxes;
}

// Source columns (relative to the rectangle) of each destination column.
std::vector<TBox> ColumnBoxes(int sw, int dw) {
  std::vector<TBox> boxes(static_cast<size_t>(dw));
  const double m = static_cast<double>(sw) / dw;
  for (int x = 0; x < dw; ++x) {
    const int64_t a = std::max<int64_t>(0, static_cast<int64_t>(m * x - m / 2.0));
    const int64_t b = std::max<int64_t>(0, static_cast<int64_t>(m * x + m / 2.0));
    boxes[x] = {static_cast<int>(std::min<int64_t>(a, sw - 1)), static_cast<int>(std::min<int64_t>(b, sw - 1))};
  }
  return boxes;
}

}  // namespace

void IEReduceBilevelRows(const std::function<const uint8_t*(int)>& row, int left, int top, int right, int bottom,
                       int dw, int dh, const std::function<void(int, const uint8_t*)>& emit) {
  const int sw = right - left + 1, sh = bottom - top + 1;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  const std::vector<TBox> rows = RowBoxes(sh, dh);
  const std::vector<TBox> cols = ColumnBoxes(sw, dw);
  // Set pixels per column of the current row box, as prefix sums over the rectangle's columns.
  std::vector<uint32_t> prefix(static_cast<size_t>(sw) + 1);
  std::vector<uint32_t> count(static_cast<size_t>(sw));
  std::vector<uint8_t> grey(static_cast<size_t>(dw));
  int haveFirst = 0, haveLast = -1;  // rows already summed into count
  for (int y = 0; y < dh; ++y) {
    const TBox rb = rows[y];
    if (rb.first != haveFirst || rb.last < haveLast) {
      std::fill(count.begin(), count.end(), 0u);
      haveFirst = rb.first;
      haveLast = rb.first - 1;
    }
    // Boxes only move down, so rows are added once per box start.
    for (int r = haveLast + 1; r <= rb.last; ++r) {
      const uint8_t* bits = row(top + r);
      for (int x = 0; x < sw; ++x) {
        const int sx = left + x;
        count[x] += (bits[sx >> 3] >> (7 - (sx & 7))) & 1;
      }
    }
    haveLast = rb.last;
    for (int x = 0; x < sw; ++x) prefix[x + 1] = prefix[x] + count[x];
    const uint64_t boxRows = static_cast<uint64_t>(rb.last - rb.first + 1);
    for (int x = 0; x < dw; ++x) {
      const TBox cb = cols[x];
      const uint64_t set = prefix[cb.last + 1] - prefix[cb.first];
      const uint64_t pixels = boxRows * static_cast<uint64_t>(cb.last - cb.first + 1);
      grey[x] = static_cast<uint8_t>(255 * set / pixels);
    }
    emit(y, grey.data());
  }
}

