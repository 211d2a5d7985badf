// TfIOPreviews: the preview of the active sheet. JPEG and JPEG 2000 are encoded into memory
// and decoded back, so the result shows the real loss; the other formats are lossless, so
// only their size is measured and the result shows the source reduced to the chosen colours.
#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <exception>
#include <vector>

#include "codecs/quantize/quantizer.h"
#include "dialogs/save_previews_form.h"
#include "image/ie_bitmap.h"
#include "image/nul_stream.h"
#include "io/image_io.h"
#include "io/io_params.h"
#include "platform/stream.h"
#include "view/image_view.h"

namespace {

// The copy reduced to n colours (n <= 256) by a palette of its own colours.
void Quantize(TIEBitmap& copy, int n, TIOParamsVals& params) {
  std::vector<TIERGB> palette(static_cast<size_t>(n));
  TIEQuantizer q(copy, n, palette.data());
  std::vector<uint8_t> index(static_cast<size_t>(copy.Width()));
  for (int y = 0; y < copy.Height(); ++y) {
    uint8_t* row = copy.ScanLine(y);
    q.IndexRow(row, copy.Width(), index.data());
    for (int x = 0; x < copy.Width(); ++x) {
      const TIERGB& c = palette[std::min<size_t>(index[static_cast<size_t>(x)], palette.size() - 1)];
      row[3 * x] = c.b;
      row[3 * x + 1] = c.g;
      row[3 * x + 2] = c.r;
    }
  }
  params.SetColorMap(palette.data(), n);
}

// What the chosen colours do to the picture.
void ReduceColors(TIEBitmap& copy, const TIOParamsVals& work, TPreviewSheet sheet, TIOParamsVals& previewParams) {
  const bool tiff = sheet == psTIFF1 || sheet == psTIFF2;
  const int bits = work.BitsPerSample * work.SamplesPerPixel;
  if (tiff && work.SamplesPerPixel == 1 && work.BitsPerSample == 8 &&
      (work.TiffPhotometric == ioTiffWhiteIsZero || work.TiffPhotometric == ioTiffBlackIsZero)) {
    copy.SetPixelFormat(ibf8Gray);
    copy.SetPixelFormat(ibf24RGB);
    previewParams.FreeColorMap();
  } else if (bits <= 1) {
    // Ordered dither to black and white: the bitmap's own 24 to 1 bit conversion.
    copy.SetPixelFormat(ibf1Bit);
    copy.SetPixelFormat(ibf24RGB);
    const TIERGB bw[2] = {CreateRGB(0, 0, 0), CreateRGB(255, 255, 255)};
    previewParams.SetColorMap(bw, 2);
  } else if (bits <= 8) {
    if (copy.PixelFormat() != ibf24RGB) copy.SetPixelFormat(ibf24RGB);
    Quantize(copy, 1 << bits, previewParams);
  } else {
    previewParams.FreeColorMap();
  }
}

}  // namespace

void TfIOPreviews::ComputePreview() {
  if (source_->Width() <= 0 || source_->Height() <= 0 || !source_->HasStorage()) return;
  const TPreviewSheet sheet = ActiveSheet();
  // A writer that cannot produce the preview (the JPEG and PNG writers raise) leaves the
  // result as it was.
  try {
    if (sheet == psJPEG1 || sheet == psJPEG2 || sheet == psJ20001)
      ComputeCompressed(sheet);
    else
      ComputeMeasured(sheet);
  } catch (const std::exception&) {
  }
  ProgressBar1->setValue(0);
  view2_->SetZoom(view1_->Zoom());
  view2_->SetViewOrigin(view1_->ViewOriginX(), view1_->ViewOriginY());
}

void TfIOPreviews::ComputeCompressed(TPreviewSheet sheet) {
  const bool jpeg = sheet != psJ20001;
  TIEBitmap image;
  image.Assign(source_.get());
  ZIzaraRuDO writer;
  writer.SetAttachedIEBitmap(&image);
  writer.Params().Assign(*work_);
  writer.OnProgress = [this](void*, int per) { ProgressBar1->setValue(per / 2); };
  TMemoryStream stream;
  if (jpeg)
    writer.SaveToStreamJPEG(stream);
  else
    writer.SaveToStreamJ2K(stream);
  if (writer.Aborting()) return;
  const QString size = BytesText(stream.Size());
  if (jpeg) {
    sheets_.Sizes[psJPEG1].CompValue->setText(size);
    sheets_.Sizes[psJPEG2].CompValue->setText(size);
  } else {
    sheets_.Sizes[psJ20001].CompValue->setText(size);
  }
  stream.Seek(0, soBeginning);
  ZIzaraRuDO reader;
  TIEBitmap decoded;
  reader.SetAttachedIEBitmap(&decoded);
  reader.OnProgress = [this](void*, int per) { ProgressBar1->setValue(50 + per / 2); };
  if (jpeg)
    reader.LoadFromStreamJPEG(stream);
  else
    reader.LoadFromStreamJ2K(stream);
  if (reader.Aborting() || !decoded.HasStorage()) return;
  TIEBitmap* shown = view2_->ImageIO().IEBitmap();
  if (shown == nullptr) return;
  shown->Assign(&decoded);
  view2_->ImageIO().Update();
}

void TfIOPreviews::ComputeMeasured(TPreviewSheet sheet) {
  TIEBitmap image;
  image.Assign(source_.get());
  ZIzaraRuDO writer;
  writer.SetAttachedIEBitmap(&image);
  writer.Params().Assign(*work_);
  writer.OnProgress = [this](void*, int per) { ProgressBar1->setValue(per); };
  TNulStream counter;
  switch (sheet) {
    case psTIFF1:
    case psTIFF2: writer.SaveToStreamTIFF(counter); break;
    case psGIF1:
    case psGIF2: writer.SaveToStreamGIF(counter); break;
    case psBMP1: writer.SaveToStreamBMP(counter); break;
    case psPCX1: writer.SaveToStreamPCX(counter); break;
    case psPNG1: writer.SaveToStreamPNG(counter); break;
    case psTGA1: writer.SaveToStreamTGA(counter); break;
    default: return;
  }
  if (writer.Aborting()) return;
  sheets_.Sizes[sheet].CompValue->setText(BytesText(counter.Size()));
  TIEBitmap copy;
  copy.Assign(source_.get());
  if (copy.PixelFormat() != ibf24RGB) copy.SetPixelFormat(ibf24RGB);
  ReduceColors(copy, *work_, sheet, view2_->ImageIO().Params());
  TIEBitmap* shown = view2_->ImageIO().IEBitmap();
  if (shown == nullptr) return;
  shown->Assign(&copy);
  view2_->ImageIO().Update();
}
