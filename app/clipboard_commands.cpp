/*
 * Moves the view's picture to and from the system clipboard as a QImage. PictureImage copies the
 * bitmap out and, when a matching alpha mask exists, merges it into an ARGB32 image. ShowPicture
 * goes the other way: it copies rows into a new 24-bit bitmap and any alpha into an 8-bit mask,
 * then hands both to the view.
 */
#include "app/clipboard_commands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cstring>
#include <memory>

#include "image/ie_mask.h"
#include "io/image_io.h"
#include "platform/bitmap.h"
#include "platform/bitmap_qimage.h"
#include "view/image_view.h"

QImage PictureImage(const TBitmap& bitmap, const TIEMask* alpha) {
  // QImageView shares the rows; copy so the clipboard owns its pixels.
  QImage rgb = QImageView(const_cast<TBitmap&>(bitmap)).copy();
  // A mask whose size differs from the bitmap is ignored, which gives an opaque picture.
  if (alpha == nullptr || !alpha->HasBits() || alpha->Width() != bitmap.Width() ||
      alpha->Height() != bitmap.Height())
    return rgb;
  QImage out = rgb.convertToFormat(QImage::Format_ARGB32);
  const bool oneBit = alpha->BitCount() == 1;
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    const uint8_t* a = alpha->ScanLine(y);
    for (int x = 0; x < out.width(); ++x) {
      // A 1-bit mask is read most significant bit first and gives 0 or 255. An 8-bit mask is used
      // as is.
      const int v = oneBit ? ((a[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0) : a[x];
      row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), v);
    }
  }
  return out;
}

bool CopyPicture(VOviroZuZadi& view) {
  const TBitmap* bmp = view.GetBitmap();
  if (bmp == nullptr || view.IsEmpty()) return false;
  const QImage image = PictureImage(*bmp, view.HasAlphaChannel() ? view.AlphaChannel() : nullptr);
  if (image.isNull()) return false;
  QGuiApplication::clipboard()->setImage(image);
  return true;
}

bool ShowPicture(VOviroZuZadi& view, const QImage& image) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return false;
  // Converting to BGR888 lets each row be copied as width * 3 bytes.
  const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
  TBitmap bmp;
  bmp.SetPixelFormat(pf24bit);
  bmp.SetSize(bgr.width(), bgr.height());
  // A size that did not take leaves the view unchanged.
  if (bmp.Width() != bgr.width() || bmp.Height() != bgr.height()) return false;
  const size_t rowBytes = static_cast<size_t>(bgr.width()) * 3;
  for (int y = 0; y < bgr.height(); ++y) std::memcpy(bmp.ScanLine(y), bgr.constScanLine(y), rowBytes);

  std::unique_ptr<TIEMask> mask;
  if (image.hasAlphaChannel()) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    mask = std::make_unique<TIEMask>();
    mask->AllocateBits(argb.width(), argb.height(), 8);
    for (int y = 0; y < argb.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
      for (int x = 0; x < argb.width(); ++x) mask->SetPixel(x, y, qAlpha(row[x]));
    }
  }
  view.LockUpdate();
  // The old alpha channel is removed first so it cannot remain on a picture that has none.
  view.RemoveAlphaChannel();
  view.Assign(&bmp);
  if (mask) view.SetAlphaChannel(mask.release());  // the view takes ownership
  // A pasted picture has no file behind it.
  view.ImageIO().Params().FileName.clear();
  // Updates stay locked during the swap, and the view is told of the change once.
  view.UnlockUpdate();
  view.ImageChanged();
  return true;
}

bool PastePicture(VOviroZuZadi& view) { return ShowPicture(view, QGuiApplication::clipboard()->image()); }
