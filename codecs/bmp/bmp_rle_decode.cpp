#include <algorithm>
#include <cstring>

#include "codecs/bmp/bmp_rle.h"
#include "codecs/common/byte_reader.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"

namespace {

// The codes of one image: a byte budget on top of the reader.
class TRleSource {
 public:
  TRleSource(TByteReader& in, int64_t bytes) : in_(in), left_(bytes) {}
  bool Next(uint8_t& b) {
    if (left_ <= 0) return false;
    --left_;
    b = in_.U8();
    return in_.Ok();
  }
  bool Take(uint8_t* dst, int n) {
    if (left_ < n) return false;
    left_ -= n;
    return in_.Read(dst, static_cast<size_t>(n));
  }

 private:
  TByteReader& in_;
  int64_t left_;
};

// Where the next pixel goes: a row pointer (valid until the next ScanLine) and a column that
// may run past the right edge, where pixels are dropped.
struct TRleCursor {
  TIEBitmap& bmp;
  const TIERGB* pal;
  int width;
  int row;
  int64_t x = 0;
  uint8_t* line = nullptr;

  void Put(uint8_t index) {
    if (x < width) std::memcpy(line + 3 * x, &pal[index], 3);
    ++x;
  }
  void Run(uint8_t index, int n) {
    const int64_t end = std::min<int64_t>(x + n, width);
    for (int64_t i = x; i < end; ++i) std::memcpy(line + 3 * i, &pal[index], 3);
    x += n;
  }
};

}  // namespace

void DecodeBmpRle(TByteReader& in, int64_t dataBytes, bool rle4, const TIERGB* palette, TIEBitmap& bitmap,
                  TProgressRec& progress) {
  const int height = bitmap.Height();
  TRleSource src(in, dataBytes);
  TRleCursor cur{bitmap, palette, bitmap.Width(), height - 1};
  cur.line = bitmap.ScanLine(cur.row);
  uint8_t lit[256];
  for (;;) {
    uint8_t n = 0, v = 0;
    if (!src.Next(n)) {
      if (cur.row > 0) SetAborting(progress, "run-length data ends early");
      return;
    }
    if (!src.Next(v)) break;
    if (n > 0) {
      if (!rle4) {
        cur.Run(v, n);
      } else {
        for (int i = 0; i < n; ++i) cur.Put((i & 1) ? (v & 15) : (v >> 4));
      }
      continue;
    }
    switch (v) {
      case 0:  // end of line
        if (cur.row == 0) return;
        --cur.row;
        cur.x = 0;
        cur.line = bitmap.ScanLine(cur.row);
        ReportProgress(progress, height - cur.row);
        if (Aborted(progress)) return;
        break;
      case 1:  // end of bitmap
        return;
      case 2: {  // move right and up from the current pixel
        uint8_t dx = 0, dy = 0;
        if (!src.Next(dx) || !src.Next(dy)) {
          SetAborting(progress, "run-length data ends inside a code");
          return;
        }
        if (dy > cur.row) return;  // nothing above the top row can be drawn
        cur.x += dx;
        if (dy > 0) {
          cur.row -= dy;
          cur.line = bitmap.ScanLine(cur.row);
        }
        break;
      }
      default: {  // v literal pixels, their bytes padded to an even count
        const int bytes = rle4 ? (v + 1) / 2 : v;
        if (!src.Take(lit, bytes + (bytes & 1))) {
          SetAborting(progress, "run-length data ends inside a code");
          return;
        }
        if (!rle4) {
          for (int i = 0; i < v; ++i) cur.Put(lit[i]);
        } else {
          for (int i = 0; i < v; ++i) cur.Put((i & 1) ? (lit[i >> 1] & 15) : (lit[i >> 1] >> 4));
        }
        break;
      }
    }
  }
  SetAborting(progress, "run-length data ends inside a code");
}
