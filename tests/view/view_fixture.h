// Shared helpers of the image view tests: a shown host window with a view, test pictures and
// a plain per-pixel nearest renderer to compare the fast paths with.
#pragma once
#include <QApplication>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/bitmap.h"
#include "view/image_view.h"
#include "view/view_pixels.h"

struct ViewHost {
  QWidget host;
  std::unique_ptr<VOviroZuZadi> view;
  // A view of outer size w by h (a two-pixel sunken edge by default) on a shown window.
  ViewHost(int w, int h) {
    host.resize(std::max(w, 200) + 20, std::max(h, 200) + 20);
    view = std::make_unique<VOviroZuZadi>(&host);
    view->SetBounds(0, 0, w, h);
    host.show();
    QApplication::processEvents();
  }
  VOviroZuZadi& operator*() { return *view; }
  VOviroZuZadi* operator->() { return view.get(); }
};

// A 24-bit picture whose pixels all differ from their neighbours.
inline void FillPattern24(TBitmap& b, int w, int h) {
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      row[3 * x] = static_cast<uint8_t>(x * 7 + y * 3);
      row[3 * x + 1] = static_cast<uint8_t>(x ^ (y * 5));
      row[3 * x + 2] = static_cast<uint8_t>(x * 13 + y * 29 + 1);
    }
  }
}

// A 1-bit picture of pseudo-random bits.
inline void FillPattern1(TBitmap& b, int w, int h) {
  b.SetPixelFormat(pf1bit);
  b.SetSize(w, h);
  uint32_t s = 12345;
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < b.RowLen(); ++i) {
      s = s * 1103515245u + 12345u;
      b.ScanLine(y)[i] = static_cast<uint8_t>(s >> 16);
    }
}

struct Rgb {
  int b, g, r;
  bool operator==(const Rgb&) const = default;
};

inline Rgb PixelAt(const TBitmap& b, int x, int y) {
  const uint8_t* p = b.ScanLine(y) + 3 * x;
  return Rgb{p[0], p[1], p[2]};
}

inline Rgb Grey(int v) { return Rgb{v, v, v}; }

inline Rgb ColourOf(TColor c) {
  const TIEBGR v = IEColorToBGR(c);
  return Rgb{v.b, v.g, v.r};
}

// The plain computation the fast renderer replaces: each target pixel of the destination
// rectangle, one by one, from the 14-bit fixed-point mapping.
inline Rgb ReferencePixel(const TBitmap& src, int L, int T, int DW, int DH, int SX, int SY, int SW, int SH, int x,
                          int y) {
  const int64_t rs = static_cast<int64_t>(static_cast<double>(SH) / DH * 16384);
  const int64_t cs = static_cast<int64_t>(static_cast<double>(SW) / DW * 16384);
  const int sy = static_cast<int>(((rs * (y - T)) >> 14) + SY);
  const int sx = static_cast<int>(((cs * (x - L)) >> 14) + SX);
  if (src.PixelFormat() == pf1bit) {
    const bool set = (src.ScanLine(sy)[sx >> 3] >> (7 - (sx & 7))) & 1;
    return set ? Grey(255) : Grey(0);
  }
  return PixelAt(src, sx, sy);
}

// A 24-bit bitmap with its row table, as the renderers draw on.
struct Canvas24 {
  TBitmap bmp;
  std::vector<uint8_t*> rows;
  Canvas24(int w, int h, uint8_t fill = 0) {
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(w, h);
    rows = IERowTable(bmp);
    for (int y = 0; y < h; ++y) std::fill(rows[y], rows[y] + 3 * w, fill);
  }
  TIEPixelTarget Target() { return IEPixelTarget(rows, bmp); }
};
