// ZIzaraRuDO: printing. The layout is computed in inches; device pixels appear only when the
// image is drawn, tile by tile from a temporary tiled copy.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "image/ie_bitmap.h"
#include "image/ie_virtual_bitmap.h"
#include "io/image_io.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/printer.h"
#include "platform/rounding.h"
#include "platform/system_info.h"
#include "viewbase/ie_view.h"

namespace {

// Trunc of a device coordinate, bounded so that a coordinate plus a size still fits an int;
// not-a-number becomes 0.
int TruncDevice(double v) {
  constexpr double kLimit = 1 << 30;
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::trunc(std::clamp(v, -kLimit, kLimit)));
}

void GammaTable(double gamma, uint8_t table[256]) {
  for (int i = 0; i < 256; ++i)
    table[i] = static_cast<uint8_t>(std::clamp(IERoundEven(255.0 * std::pow(i / 255.0, 1.0 / gamma)), 0, 255));
}

// Fills a 24-bit store with the picture's pixels passed through the table, one tile at a time
// (a single pass: the plain copy followed by a correction would touch every tile twice more).
void CopyWithGamma(TIEBitmap& picture, TIEVirtualBitmap& store, const uint8_t table[256]) {
  const int w = static_cast<int>(store.Width()), h = static_cast<int>(store.Height());
  if (picture.PixelFormat() != ibf24RGB || store.BitCount() != 24 || picture.Width() < w || picture.Height() < h)
    return;
  for (int ty = 0; ty < store.TilesY(); ++ty)
    for (int tx = 0; tx < store.TilesX(); ++tx) {
      const int left = tx * store.TileWidth(), top = ty * store.TileHeight();
      const TRect r{left, top, std::min(w, left + store.TileWidth()), std::min(h, top + store.TileHeight())};
      TBitmap* tile = store.CheckOut(r);
      if (tile == nullptr) continue;
      if (tile->PixelFormat() != pf24bit || tile->Width() != r.Width() || tile->Height() != r.Height()) {
        store.CheckIn(tile);
        continue;
      }
      const size_t bytes = 3 * static_cast<size_t>(r.Width());
      for (int y = 0; y < tile->Height(); ++y) {
        const uint8_t* in = picture.ScanLine(r.Top + y) + 3 * static_cast<size_t>(r.Left);
        uint8_t* out = tile->ScanLine(y);
        for (size_t i = 0; i < bytes; ++i) out[i] = table[in[i]];
      }
      store.CheckIn(tile);
    }
}

// Limits drawing on a canvas to a rectangle (inside any clip it had) for one scope.
class TClipScope {
 public:
  TClipScope(TCanvas& canvas, const TRect& r)
      : canvas_(canvas), had_(canvas.Clipped()), old_(canvas.ClipRect()) {
    TRect c = r;
    if (had_) {
      c = TRect{std::max(r.Left, old_.Left), std::max(r.Top, old_.Top), std::min(r.Right, old_.Right),
                std::min(r.Bottom, old_.Bottom)};
    }
    canvas_.SetClipRect(c);
  }
  ~TClipScope() {
    if (had_) canvas_.SetClipRect(old_);
    else canvas_.RemoveClip();
  }
  TClipScope(const TClipScope&) = delete;
  TClipScope& operator=(const TClipScope&) = delete;

 private:
  TCanvas& canvas_;
  bool had_;
  TRect old_;
};

}  // namespace

void ZIzaraRuDO::PrintImageDpi(int& dpiX, int& dpiY) const {
  dpiX = view_ != nullptr ? view_->DpiX() : params_->DpiX;
  dpiY = view_ != nullptr ? view_->DpiY() : params_->DpiY;
  // A negative resolution is as meaningless as none.
  if (dpiX <= 0) dpiX = DefaultDpiX;
  if (dpiY <= 0) dpiY = DefaultDpiY;
}

void ZIzaraRuDO::PrintImage(TCanvas& PrtCanvas, double MarginLeft, double MarginTop, double MarginRight,
                            double MarginBottom, TPrintVertPos VerticalPos, TPrintHorzPos HorizontalPos,
                            TPrintSizeMode Size, double SpecWidth, double SpecHeight, double GammaCorrection) {
  const int dpiX = PrtCanvas.DeviceDpiX(), dpiY = PrtCanvas.DeviceDpiY();
  if (dpiX <= 0 || dpiY <= 0) return;
  const double pageW = static_cast<double>(PrtCanvas.DeviceWidth()) / dpiX;
  const double pageH = static_cast<double>(PrtCanvas.DeviceHeight()) / dpiY;
  PrintImageLayout(PrtCanvas, dpiX, dpiY, pageW, pageH, MarginLeft, MarginTop, MarginRight, MarginBottom,
                   VerticalPos, HorizontalPos, Size, SpecWidth, SpecHeight, GammaCorrection);
}

void ZIzaraRuDO::PrintImageLayout(TCanvas& PrtCanvas, int DpiX, int DpiY, double PageWidth, double PageHeight,
                                  double MarginLeft, double MarginTop, double MarginRight, double MarginBottom,
                                  TPrintVertPos VerticalPos, TPrintHorzPos HorizontalPos, TPrintSizeMode Size,
                                  double SpecWidth, double SpecHeight, double GammaCorrection) {
  RewrapAttached();
  if (iebitmap_ == nullptr || DpiX <= 0 || DpiY <= 0) return;
  const double imageW = iebitmap_->Width(), imageH = iebitmap_->Height();
  const double aw = PageWidth - (MarginLeft + MarginRight);
  const double ah = PageHeight - (MarginTop + MarginBottom);
  double w = 0, h = 0;
  switch (Size) {
    case psmNormal: {
      int imageDpiX = 0, imageDpiY = 0;
      PrintImageDpi(imageDpiX, imageDpiY);
      w = imageW / imageDpiX;
      h = imageH / imageDpiY;
      break;
    }
    case psmFitToPage: {
      // The proportions the image has in device pixels, filling the area in one direction.
      const double rx = imageW / DpiX, ry = imageH / DpiY;
      if (rx <= 0 || ry <= 0) break;
      const double s = std::min(aw / rx, ah / ry);
      w = rx * s;
      h = ry * s;
      break;
    }
    case psmStretchToPage:
      w = aw;
      h = ah;
      break;
    case psmSpecifiedSize:
      w = SpecWidth;
      h = SpecHeight;
      break;
  }
  double x = 0, y = 0;
  switch (HorizontalPos) {
    case phLeft: x = MarginLeft; break;
    case phCenter: x = MarginLeft + (aw - w) / 2; break;
    case phRight: x = MarginLeft + aw - w; break;
  }
  switch (VerticalPos) {
    case pvTop: y = MarginTop; break;
    case pvCenter: y = MarginTop + (ah - h) / 2; break;
    case pvBottom: y = MarginTop + ah - h; break;
  }
  DrawImageInches(PrtCanvas, DpiX, DpiY, x, y, w, h, GammaCorrection);
}

void ZIzaraRuDO::DrawImageInches(TCanvas& Canvas, int DpiX, int DpiY, double X, double Y, double Width,
                                 double Height, double GammaCorrection) {
  RewrapAttached();
  if (iebitmap_ == nullptr || !iebitmap_->HasStorage()) return;
  const TIEBitmapFormat format = iebitmap_->PixelFormat();
  if (format != ibf1Bit && format != ibf24RGB) return;
  const int imageW = iebitmap_->Width(), imageH = iebitmap_->Height();
  if (imageW <= 0 || imageH <= 0) return;
  const int dx = TruncDevice(DpiX * X), dy = TruncDevice(DpiY * Y);
  const int dw = TruncDevice(DpiX * Width), dh = TruncDevice(DpiY * Height);
  if (dw <= 0 || dh <= 0) return;  // margins beyond the page: nothing to draw

  // A tiled copy, so that a page of a huge image never needs a second full-size copy in memory.
  TIEVirtualBitmap store;
  store.Allocate(imageW, imageH, format == ibf1Bit ? 1 : 24);
  if (!store.HasFile()) return;
  if (format == ibf24RGB && GammaCorrection > 0 && GammaCorrection != 1) {
    uint8_t table[256];
    GammaTable(GammaCorrection, table);
    CopyWithGamma(*iebitmap_, store, table);
  } else {
    store.CopyFromBitmap(*iebitmap_, 0, 0, imageW, imageH);
  }
  // Tiles are stretched one pixel larger than their place so that neighbours meet without a
  // gap; the clip keeps the last column and row of tiles from spilling past the rectangle.
  const TRect dest{dx, dy, dx + dw, dy + dh};
  TClipScope clip(Canvas, dest);
  store.Draw(Canvas, nullptr, grey_bilevel_print_, TRect{0, 0, imageW, imageH}, dest);
}

void ZIzaraRuDO::DrawPrintPreview(TBitmap& Bitmap, int MaxWidth, int MaxHeight, TPrinter& Printer,
                                  double MarginLeft, double MarginTop, double MarginRight, double MarginBottom,
                                  TPrintVertPos VerticalPos, TPrintHorzPos HorizontalPos, TPrintSizeMode Size,
                                  double SpecWidth, double SpecHeight, double GammaCorrection) {
  RewrapAttached();
  const int pageW = Printer.PageWidth(), pageH = Printer.PageHeight();
  Bitmap.SetSize(0, 0);  // the old picture need not be converted
  Bitmap.SetPixelFormat(pf24bit);
  if (pageW <= 0 || pageH <= 0 || MaxWidth <= 5 || MaxHeight <= 5) return;
  const double zx = (MaxWidth - 5) / (pageW / 100.0), zy = (MaxHeight - 5) / (pageH / 100.0);
  const double f = std::min(zx, zy) / 100;
  const int pw = TruncDevice(pageW * f), ph = TruncDevice(pageH * f);
  const int px = TruncDevice(Printer.DpiX() * f), py = TruncDevice(Printer.DpiY() * f);
  Bitmap.SetSize(std::max(pw, 0), std::max(ph, 0));
  if (Bitmap.Empty()) return;
  std::memset(Bitmap.Bits(), 255, Bitmap.ByteSize());
  if (px <= 0 || py <= 0) return;  // too small a preview to place anything in

  TCanvas& canvas = Bitmap.Canvas();
  PrintImageLayout(canvas, px, py, static_cast<double>(pw) / px, static_cast<double>(ph) / py, MarginLeft,
                   MarginTop, MarginRight, MarginBottom, VerticalPos, HorizontalPos, Size, SpecWidth, SpecHeight,
                   GammaCorrection);
  // The margin frame inverts what is under it, so it shows on the page and on the picture.
  const TPen pen = canvas.Pen();
  const TBrush brush = canvas.Brush();
  canvas.Pen() = TPen{clBlack, 1, psDash, pmNot};
  canvas.Brush().Style = bsClear;
  canvas.Rectangle(TruncDevice(px * MarginLeft), TruncDevice(py * MarginTop), TruncDevice(pw - px * MarginRight),
                   TruncDevice(ph - py * MarginBottom));
  canvas.Pen() = pen;
  canvas.Brush() = brush;
}

bool ZIzaraRuDO::PrintImagePage(TPrinter& Printer, const std::string& Title, double MarginLeft, double MarginTop,
                                double MarginRight, double MarginBottom, TPrintVertPos VerticalPos,
                                TPrintHorzPos HorizontalPos, TPrintSizeMode Size, double SpecWidth,
                                double SpecHeight, double GammaCorrection) {
  if (!Printer.BeginDoc(Title)) return false;
  PrintImage(Printer.Canvas(), MarginLeft, MarginTop, MarginRight, MarginBottom, VerticalPos, HorizontalPos, Size,
             SpecWidth, SpecHeight, GammaCorrection);
  Printer.EndDoc();
  return true;
}
