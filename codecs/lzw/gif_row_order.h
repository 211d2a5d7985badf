// Display rows in the order a GIF stores them: all rows, or the four interlace passes
// (every 8th from 0, every 8th from 4, every 4th from 2, every 2nd from 1).
#pragma once

class TGifRowOrder {
 public:
  TGifRowOrder(int height, bool interlaced) : height_(height), interlaced_(interlaced) {}
  // The next display row, or -1 after the last.
  int Next() {
    if (!interlaced_) return row_ < height_ ? row_++ : -1;
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    while (pass_ < 4) {
      if (row_ < 0) row_ = kStart[pass_];
      if (row_ < height_) {
        const int r = row_;
        row_ += kStep[pass_];
        return r;
      }
      ++pass_;
      row_ = -1;
    }
    return -1;
  }

 private:
  int height_;
  bool interlaced_;
  int pass_ = 0;
  int row_ = 0;
};
